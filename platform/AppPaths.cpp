/*
 * Builds the app's folder paths from a root, which a test may override and which is otherwise the
 * platform's writable app data location. Each folder is created before its path is returned.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace lantu {

namespace {

QString overriddenRoot;

QString ensured(const QString& path)
{
    // The result of mkpath is ignored: the path comes back even when the folder could not be made.
    QDir().mkpath(path);
    return path;
}

} // namespace

QString AppPaths::root()
{
    if (!overriddenRoot.isEmpty())
        return overriddenRoot;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void AppPaths::setRoot(const QString& root)
{
    overriddenRoot = root;
}

QString AppPaths::documents()
{
    return ensured(root() + QStringLiteral("/Documents"));
}

QString AppPaths::caches()
{
    // Only an overridden root holds Caches; otherwise the platform's cache location is used, not a
    // folder under root().
    if (!overriddenRoot.isEmpty())
        return ensured(overriddenRoot + QStringLiteral("/Caches"));
    return ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString AppPaths::recordings()
{
    constexpr QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString path = ensured(root()) + QStringLiteral("/Recordings");
    // Made with the user's rights only from the start; one left by an older build gets them too.
    if (!QDir().mkdir(path, userOnly))
        QFile::setPermissions(path, userOnly);
    return path;
}

QString AppPaths::preferencesFile()
{
    return ensured(root() + QStringLiteral("/Preferences")) + QStringLiteral("/preferences.plist");
}

QStringList AppPaths::moduleCandidates(const QString& fileName, const QString& builtPath)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The second candidate climbs up from the program's folder: a program in /opt/lantu/bin gives
    // /opt/lantu/bin/../lib/lantu/ followed by the file name.
    return { programFolder + QLatin1Char('/') + fileName, programFolder + QStringLiteral("/../lib/lantu/") + fileName,
        builtPath };
}

} // namespace lantu
