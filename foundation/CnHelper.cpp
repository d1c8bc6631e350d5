/*
 * Static helpers over the app's documents folder, the device information, the user defaults and
 * the reachability service. Some keep one-time values in the defaults: the installation's
 * identifier, and flags keyed by the build version. The others derive values from the system's
 * version and language texts or test QVariants for emptiness.
 */
#include "foundation/CnHelper.h"

#include "foundation/CnLoginInfo.h"
#include "platform/AppPaths.h"
#include "platform/DeviceInfo.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QRegularExpression>
#include <QUuid>

#include <limits>

namespace lantu {

namespace {

const QString kUuidKey = QStringLiteral("StandardUd");
const QString kLastIdxKey = QStringLiteral("idx");
// Systems below this version use the hardware address as the installation's identifier.
constexpr int kFirstVersionWithoutMac = 7;

} // namespace

QString CnHelper::documentPath()
{
    return AppPaths::documents();
}

QString CnHelper::folderInDocuments(const QString& relative)
{
    const QString path = documentPath() + QLatin1Char('/') + relative;
    // mkpath also makes the parents; the path is returned whether or not creating it worked.
    QDir().mkpath(path);
    return path;
}

QString CnHelper::getRecorderFolder()
{
    return folderInDocuments(QStringLiteral("Send/Audio"));
}

QString CnHelper::getRecorderOrderFolder()
{
    return folderInDocuments(QStringLiteral("Send/Order"));
}

QString CnHelper::getTakePhotoFolder()
{
    return folderInDocuments(QStringLiteral("Send/Photo"));
}

QString CnHelper::getReceivedAudioFolder()
{
    return folderInDocuments(QStringLiteral("Receive/Audio"));
}

QString CnHelper::getReceivedImageFolder()
{
    return folderInDocuments(QStringLiteral("Receive/Photo"));
}

void CnHelper::clearRcorderOrderFolder()
{
    QDir folder(documentPath() + QStringLiteral("/Send/Order"));
    // Only removed, not made again; the next getRecorderOrderFolder() call makes it again.
    if (folder.exists())
        folder.removeRecursively();
}

QString CnHelper::getCoreDataFilePath()
{
    return folderInDocuments(QStringLiteral("CoreData")) + QStringLiteral("/data.sqlite");
}

QString CnHelper::stringWithUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap CnHelper::deviceInfo()
{
    const DeviceInfo* device = DeviceInfo::instance();
    QVariantMap info;
    info.insert(QStringLiteral("os"), QStringLiteral("IOS"));
    info.insert(QStringLiteral("osver"), device->systemVersion());
    info.insert(QStringLiteral("hw"), device->model());
    info.insert(QStringLiteral("cliver"), device->bundleVersion());
    // May create and store the identifier on the first call.
    info.insert(QStringLiteral("uuid"), getUserUUID());
    info.insert(QStringLiteral("cmid"), QStringLiteral("0"));
    const QString deviceToken = CnLoginInfo::instance()->deviceToken();
    if (!deviceToken.isEmpty())
        info.insert(QStringLiteral("apple"), deviceToken);
    return info;
}

QString CnHelper::getUserUUID()
{
    const QString stored = UserDefaults::standardUserDefaults()->stringForKey(kUuidKey);
    // A stored identifier always wins, so the first one made stays for the installation.
    if (!stored.isEmpty())
        return stored;
    QString uuid;
    if (getDeviceSystemVersion() < kFirstVersionWithoutMac)
        uuid = DeviceInfo::instance()->macAddress();
    // A hardware address that comes back empty falls back to a random UUID.
    if (uuid.isEmpty())
        uuid = stringWithUUID();
    // Written and synchronized at once, so the identifier survives a crash.
    setUserUUID(uuid);
    return uuid;
}

void CnHelper::setUserUUID(const QString& uuid)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(uuid, kUuidKey);
    defaults->synchronize();
}

QString CnHelper::versionedFlagKey(const QString& prefix)
{
    // The key for "closeguides_" under version 2.3 is "closeguides_2.3"; a new build looks up a
    // key it has never set, so the guide shows again.
    return prefix + DeviceInfo::instance()->bundleVersion();
}

bool CnHelper::needShowGuides()
{
    return !UserDefaults::standardUserDefaults()->boolForKey(versionedFlagKey(QStringLiteral("closeguides_")));
}

void CnHelper::closeGuides()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(true, versionedFlagKey(QStringLiteral("closeguides_")));
    defaults->synchronize();
}

bool CnHelper::tuitionForKey(const QString& key)
{
    // The key is the hint's name with "_" and the build version appended, so each hint has its own
    // flag per build.
    return !UserDefaults::standardUserDefaults()->boolForKey(versionedFlagKey(key + QLatin1Char('_')));
}

void CnHelper::closeTuitionForKey(const QString& key)
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(true, versionedFlagKey(key + QLatin1Char('_')));
    defaults->synchronize();
}

int CnHelper::lastestIdx()
{
    return static_cast<int>(UserDefaults::standardUserDefaults()->integerForKey(kLastIdxKey));
}

bool CnHelper::isNetworkReachable()
{
    return Reachability::instance()->isReachable();
}

int CnHelper::getDeviceSystemVersion()
{
    // The version is clamped to the int range before the cast, so a huge leading number cannot
    // overflow; 12.1 becomes 12.
    return static_cast<int>(qMin(systemVersionNumber(), double(std::numeric_limits<int>::max())));
}

double CnHelper::systemVersionNumber()
{
    // Optional leading spaces, digits and at most one fraction, so "12.1.0" captures "12.1" and
    // "unknown" fails the match.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([0-9]+(\\.[0-9]+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(DeviceInfo::instance()->systemVersion());
    return match.hasMatch() ? match.captured(1).toDouble() : kCurrentSystemVersion;
}

int CnHelper::getNavigationBarHeight()
{
    return getDeviceSystemVersion() < 7 ? 44 : 64;
}

int CnHelper::getSystemLanguage()
{
    const QStringList languages = DeviceInfo::instance()->preferredLanguages();
    // "zh-Hant-TW" gives 2; an empty list gives 1.
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("zh-Hant")) ? 2 : 1;
}

bool CnHelper::isEmpty(const QVariant& value)
{
    // Only a QString of length 1 or more passes, so a number or a byte array is empty.
    return value.typeId() != QMetaType::QString || value.toString().isEmpty();
}

bool CnHelper::isNull(const QVariant& value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool CnHelper::isBlank(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Line breaks are not space separators, so "\n" is not blank; the two scans meet at once for
    // an empty text.
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return start == end;
}

} // namespace lantu
