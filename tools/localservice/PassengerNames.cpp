/*
 * Keeps nicknames in an INI file under the app root, one "names/<pid>" key each. Every call opens
 * its own QSettings on that file.
 */
#include "tools/localservice/PassengerNames.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace lantu {

namespace {

QString key(const QString& pid)
{
    return QStringLiteral("names/") + pid;
}

} // namespace

QString PassengerNames::file()
{
    return AppPaths::root() + QStringLiteral("/LocalService/passengers.ini");
}

QString PassengerNames::stored(const QString& pid)
{
    return QSettings(file(), QSettings::IniFormat).value(key(pid)).toString();
}

void PassengerNames::store(const QString& pid, const QString& name)
{
    // Creates the folder before writing, so the first store works on a fresh machine.
    QDir().mkpath(QFileInfo(file()).absolutePath());
    // The temporary QSettings writes its change when it is destroyed at the end of the statement.
    QSettings(file(), QSettings::IniFormat).setValue(key(pid), name);
}

} // namespace lantu
