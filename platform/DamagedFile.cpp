#include "platform/DamagedFile.h"

#include "platform/Scheduler.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lantu {

namespace {

bool isTaken(const QString& target, const QStringList& companionSuffixes)
{
    return QFileInfo::exists(target)
        || std::any_of(companionSuffixes.cbegin(), companionSuffixes.cend(),
            [&target](const QString& suffix) { return QFileInfo::exists(target + suffix); });
}

} // namespace

QString DamagedFile::moveAside(const QString& path, const QStringList& companionSuffixes)
{
    const QString stamp
        = QDateTime::fromMSecsSinceEpoch(Scheduler::instance()->now()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; isTaken(target, companionSuffixes); ++n)
        target = path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, target))
        return QString();
    // The companions belong to the damaged file; they go with it, never to the new one.
    for (const QString& suffix : companionSuffixes) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, target + suffix);
    }
    return target;
}

} // namespace lantu
