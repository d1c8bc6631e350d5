#include "platform/AppPaths.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace lantu {

namespace {

QMutex rootMutex;
QString overriddenRoot;

QString ensured(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

QString AppPaths::root()
{
    QMutexLocker lock(&rootMutex);
    if (!overriddenRoot.isEmpty())
        return overriddenRoot;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void AppPaths::setRoot(const QString& root)
{
    QMutexLocker lock(&rootMutex);
    overriddenRoot = root;
}

QString AppPaths::documents()
{
    return ensured(root() + QStringLiteral("/Documents"));
}

QString AppPaths::preferencesFile()
{
    return ensured(root() + QStringLiteral("/Preferences")) + QStringLiteral("/preferences.plist");
}

} // namespace lantu
