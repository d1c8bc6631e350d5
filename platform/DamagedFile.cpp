#include "platform/DamagedFile.h"

#include "platform/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace lantu {

namespace {

bool isTaken(const QString& target, const QStringList& companionSuffixes)
{
    return QFileInfo::exists(target)
        || std::any_of(companionSuffixes.cbegin(), companionSuffixes.cend(),
            [&target](const QString& suffix) { return QFileInfo::exists(target + suffix); });
}

// A copy's place in time: copies named by the local time, which an earlier version made, before those named by
// UTC; then its stamp, then its number (the first of a stamp has none and counts as 1). The local names' zone
// is not known, so of them only their order among themselves is kept.
struct Copy
{
    QString name;
    bool utc = false;
    QString stamp;
    int number = 1;

    bool operator<(const Copy& other) const
    {
        if (utc != other.utc)
            return !utc;
        return stamp != other.stamp ? stamp < other.stamp : number < other.number;
    }
};

// The copies of the file in its folder, newest first; the companions' names do not match.
QList<Copy> copiesOf(const QFileInfo& file)
{
    const QRegularExpression copyName(QStringLiteral("^%1\\.corrupt-(\\d{8}-\\d{6})(Z?)(?:-(\\d+))?$")
                                          .arg(QRegularExpression::escape(file.fileName())));
    QList<Copy> copies;
    for (const QString& name : file.dir().entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = copyName.match(name);
        if (match.hasMatch()) {
            copies.append(Copy { name, !match.captured(2).isEmpty(), match.captured(1),
                match.hasCaptured(3) ? match.captured(3).toInt() : 1 });
        }
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return b < a; });
    return copies;
}

// The copy's path, stamped with the UTC time, which a fall-back hour or a change of zone does not turn back:
// numbered after every copy of the same second, so that the names keep the copies' order also once older ones
// are removed.
QString copyPath(const QString& path, const QStringList& companionSuffixes)
{
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Scheduler::instance()->now(), Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int number = 1;
    for (const Copy& copy : copiesOf(QFileInfo(path))) {
        if (copy.utc && copy.stamp == stamp)
            number = std::max(number, copy.number + 1);
    }
    const auto named = [&path, &stamp](int n) -> QString {
        if (n == 1)
            return path + QStringLiteral(".corrupt-%1Z").arg(stamp);
        return path + QStringLiteral(".corrupt-%1Z-%2").arg(stamp).arg(n);
    };
    QString target = named(number);
    while (isTaken(target, companionSuffixes))
        target = named(++number);
    return target;
}

} // namespace

QString DamagedFile::moveAside(const QString& path, const QStringList& companionSuffixes)
{
    const QString target = copyPath(path, companionSuffixes);
    if (!QFile::rename(path, target))
        return QString();
    // The companions belong to the damaged file; they go with it, never to the new one.
    for (const QString& suffix : companionSuffixes) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, target + suffix);
    }
    removeOlderCopies(path, target, companionSuffixes);
    return target;
}

// A clock set back gives the copy just made an older stamp than earlier ones: it stays all the same, as the
// latest look at the file.
void DamagedFile::removeOlderCopies(const QString& path, const QString& kept, const QStringList& companionSuffixes)
{
    const QFileInfo file(path);
    const QString keptName = QFileInfo(kept).fileName();
    int left = kKeptCopies - 1;
    for (const Copy& copy : copiesOf(file)) {
        if (copy.name == keptName)
            continue;
        if (left > 0) {
            --left;
            continue;
        }
        const QString copyPath = file.dir().filePath(copy.name);
        QFile::remove(copyPath);
        for (const QString& suffix : companionSuffixes)
            QFile::remove(copyPath + suffix);
    }
}

} // namespace lantu
