// Replies to the delegate's own requests, dispatched on their command; its alerts' buttons; the messenger's
// call-backs. Failures of these requests follow ReplyFailureRule: network trouble shows nothing (a crash
// record that was not accepted stays for the next start), a rejected session signs out. The wallet sign-in
// (10044) is answered in AppDelegate_Urls.cpp; its failures go there first, found by the command that failed
// ("cmd", or "rcmd" for a transport or HTTP failure), so that network trouble too takes its HUD away.

#include "app/AppDelegate.h"

#include "app/AppNotifications.h"
#include "app/PushedEvents.h"
#include "app/ReplyFailureRule.h"
#include "app/TripServices.h"
#include "app/UpdateNotice.h"
#include "app/store/HistroyList.h"
#include "foundation/CityConfigHelper.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/Analytics.h"
#include "platform/DeviceInfo.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"

namespace lantu {

void AppDelegate::cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    const QVariant result = data.value(QStringLiteral("result"));
    switch (commandOf(data)) {
    case ServiceCommand::CheckUpdate:
        updateChecked(result);
        break;
    case ServiceCommand::UploadCrashLog:
        m_crashLog.uploadAccepted();
        break;
    case ServiceCommand::GetCityConfig:
        CityConfigHelper::setCityConfigArray(result.toMap().value(QStringLiteral("cityinfo")));
        break;
    case ServiceCommand::AliWalletCallbackLogin:
        aliWalletCallbackLoginReceived(result.toMap());
        break;
    default:
        break;
    }
}

void AppDelegate::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    if (ServiceError::failedCommand(error) == ServiceCommand::AliWalletCallbackLogin) {
        aliWalletCallbackLoginFailed(error);
        return;
    }
    if (ReplyFailureRule::handlingOf(error) == ReplyFailureRule::Handling::RejectedSession)
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
}

void AppDelegate::updateChecked(const QVariant& result)
{
    const std::optional<UpdateNotice::Version> version
        = UpdateNotice::versionOf(result, DeviceInfo::instance()->bundleVersion());
    m_versionString = version ? version->number : QString();
    m_versionUrl = version ? version->url : QString();
    m_versionDescription = version ? version->description : QString();
    if (!version)
        return;
    NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kHasUpdate);
    showUpdateAlert();
}

// One update alert at a time: one that is up already comes to the front again.
void AppDelegate::showUpdateAlert()
{
    for (AlertView* alert : AlertView::visibleAlerts()) {
        if (alert->tag() == UpdateNotice::kAlertTag) {
            alert->raise();
            return;
        }
    }
    const UpdateNotice::Version version { m_versionString, m_versionUrl, m_versionDescription };
    auto* alert = new AlertView(UpdateNotice::alertTitle(version), UpdateNotice::alertMessage(version), this,
        Localization::text("取消"), { Localization::text("升级") });
    alert->setTag(UpdateNotice::kAlertTag);
    alert->show();
}

void AppDelegate::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    switch (alertView->tag()) {
    case UpdateNotice::kAlertTag:
        updateAlertClicked(buttonIndex);
        break;
    case PushedEvents::kAcceptedAlertTag:
        if (buttonIndex == 1)
            goAndSeeAcceptedOrder();
        break;
    default:
        break;
    }
}

void AppDelegate::updateAlertClicked(int buttonIndex)
{
    if (buttonIndex == UpdateNotice::kCancelButton) {
        UpdateNotice::rememberDeclined();
    } else if (buttonIndex == UpdateNotice::kUpgradeButton) {
        if (const std::optional<QUrl> address = UpdateNotice::upgradeAddress(m_versionUrl))
            Application::sharedApplication()->openURL(*address);
        Analytics::instance()->event(UpdateNotice::kUpdateEvent);
    }
}

// "去看看": the conversation of the booking accepted last, unless a waiting screen is up over the home screen.
// Any other screen presented over the home navigation goes first: the conversation is pushed on the home
// navigation, where it would open out of sight under it.
void AppDelegate::goAndSeeAcceptedOrder()
{
    if (screensOnTop().presentsWaitingNavigation()) {
        auto* alert = new AlertView(Localization::text("提示"),
            Localization::text("正在等待司机接单，无法查看，请稍后到历史中查看。"), this, Localization::text("知道了"));
        alert->show();
        return;
    }
    const std::shared_ptr<HistroyList> row = lastAcceptedDateOrder();
    auto* home = dynamic_cast<BaseViewController*>(m_homeViewController.data());
    if (!row || !home || !m_tripServices)
        return;
    BaseViewController* chat = m_tripServices->makeChatMainViewController(row, row->orderid(), false);
    if (!chat)
        return;
    m_rootNaviViewController->dismissViewControllerAnimatedCompletion(false);
    home->pushViewControllerCustom(chat);
}

void AppDelegate::messengerRequestReceived(const MessengerRequest& request)
{
    Q_UNUSED(request)
}

void AppDelegate::messengerResponseReceived(const MessengerResponse& response)
{
    if (response.kind != MessengerResponse::Kind::SendMessage)
        return;
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kWeixinShare, this, { { AppNotifications::kShareResultKey, response.errorCode } });
}

} // namespace lantu
