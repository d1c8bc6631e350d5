/*
 * Turns an update reply into a Version, offers it when its number differs from the app's, builds
 * the alert's title and message, records a decline time for a signed-in passenger and lets only
 * web addresses through for the upgrade.
 */
#include "app/UpdateNotice.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/WebLinkRule.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace lantu {

namespace {

QString textOf(const QVariant& value)
{
    // Numbers of every kind become their text, e.g. a double 2.1 gives "2.1"; a flag, a list, a
    // map or null gives an empty text.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toString();
    default:
        return {};
    }
}

} // namespace

UpdateNotice::Version UpdateNotice::fieldsOf(const QVariant& result)
{
    // A result that is not a map gives empty fields, which versionOf then turns down.
    const QVariantMap fields = result.toMap();
    return Version { textOf(fields.value(QStringLiteral("ver"))), textOf(fields.value(QStringLiteral("url"))),
        textOf(fields.value(QStringLiteral("desc"))) };
}

std::optional<UpdateNotice::Version> UpdateNotice::versionOf(const QVariant& result, const QString& bundleVersion)
{
    Version offered = fieldsOf(result);
    // An empty number or the app's own number offers nothing.
    if (offered.number.isEmpty() || offered.number == bundleVersion)
        return std::nullopt;
    return offered;
}

QString UpdateNotice::alertTitle(const Version& version)
{
    return QStringLiteral("%1 %2").arg(Localization::text("检测到新版本"), version.number);
}

QString UpdateNotice::alertMessage(const Version& version)
{
    return QStringLiteral("%1\n%2").arg(version.description, Localization::text("马上更新？"));
}

void UpdateNotice::rememberDeclined()
{
    // Signed out, no decline is remembered.
    if (CnHelper::isEmpty(CnLoginInfo::instance()->uid()))
        return;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // The scheduler's now() divided by 1000 is stored, as seconds.
    defaults->setObjectForKey(Scheduler::instance()->now() / 1000, kCheckUpdateIntervalKey);
    defaults->synchronize();
}

std::optional<QUrl> UpdateNotice::upgradeAddress(const QString& versionUrl)
{
    return WebLinkRule::webAddress(versionUrl);
}

} // namespace lantu
