#include "app/UpdateNotice.h"

#include "app/SignInStore.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace lantu {

std::optional<UpdateNotice::Version> UpdateNotice::versionOf(const QVariant& result)
{
    const QVariantMap offered = result.toMap();
    if (!offered.contains(QStringLiteral("ver")))
        return std::nullopt;
    return Version { SignInStore::textOf(offered.value(QStringLiteral("ver"))),
        SignInStore::textOf(offered.value(QStringLiteral("url"))),
        SignInStore::textOf(offered.value(QStringLiteral("desc"))) };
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
    if (CnHelper::isEmpty(CnLoginInfo::instance()->uid()))
        return;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(Scheduler::instance()->now() / 1000, kCheckUpdateIntervalKey);
    defaults->synchronize();
}

std::optional<QUrl> UpdateNotice::upgradeAddress(const QString& versionUrl)
{
    if (versionUrl.isEmpty())
        return std::nullopt;
    const QUrl url(versionUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

} // namespace lantu
