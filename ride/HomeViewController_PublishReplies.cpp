#include "ride/HomeViewController.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "ride/Logging.h"
#include "ride/MagicFromAddr.h"
#include "ride/PinHelper.h"
#include "ride/PublishRequest.h"
#include "ride/WaitViewController.h"

#include <QUrl>

namespace lantu {

void HomeViewController::showPublishingHud()
{
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(window(), Localization::text("正在发布打车"), true);
}

// An accepted publication: a new request remembers its pick-up (a re-publication did so the first time),
// and the waiting screen takes over. A reply without an order is no publication.
void HomeViewController::published(const QVariantMap& data)
{
    const std::optional<PublishRequest::Published> order = PublishRequest::published(data);
    if (!order) {
        qCWarning(lcHome) << "publication accepted without an order id";
        CnToastView::toastInViewWithText(this, Localization::text("发布打车失败，请重试"));
        return;
    }
    const QVariantMap record = CnLoginInfo::instance()->orderInfo();
    if (record.value(QStringLiteral("isresend")).toInt() != 1) {
        const QString editedKey = QStringLiteral("isEditFromLocation");
        if (record.contains(editedKey) && record.value(editedKey).toInt() == 1) {
            MagicFromAddr::defaultInstance()->addMagicAddrWithLatWithLngSetPin(
                record.value(QStringLiteral("from")).toString(), record.value(QStringLiteral("flat")).toDouble(),
                record.value(QStringLiteral("flng")).toDouble(), false);
        }
        QVariantList fromArray = PinHelper::getFromArray().value_or(QVariantList());
        PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem(m_ctfFrom->text(),
            record.value(QStringLiteral("flat")), record.value(QStringLiteral("flng")), &fromArray, m_chooseFromDic);
        m_historyList.clear();
        uploadFromTo();
    }
    auto* wait = new WaitViewController(order->orderId);
    wait->setOrderId(order->orderId);
    wait->setPollingDuration(order->pollingSeconds);
    auto* navigation = new NavigationController(wait);
    presentViewControllerAnimatedCompletion(navigation, true);
    if (!navigation->presentingViewController())
        delete navigation;
}

// Only the lists stored here go up: an empty list in place of a missing one would wipe the service's copy,
// which the passenger may not have downloaded yet.
void HomeViewController::uploadFromTo()
{
    CnNetworkEngine::sharedInstance()->uploadMyFromToWithToArrayDelegate(
        PinHelper::getFromArray(), PinHelper::getToArray(), this);
}

void HomeViewController::publishFailed(HomeReplyRules::Failure failure, const Error& error)
{
    switch (failure) {
    case HomeReplyRules::Failure::ServiceMessage:
        showAlert(new AlertView(Localization::text("提示"), error.userInfo.value(QStringLiteral("msg")).toString(),
            nullptr, Localization::text("确定")));
        return;
    case HomeReplyRules::Failure::BookingTime:
        CnToastView::toastInViewWithText(this, Localization::text("您的预约时间不对哦，请检查您的本地时间"));
        return;
    default:
        CnToastView::toastInViewWithText(this, Localization::text("发布打车失败，请重试"));
        return;
    }
}

// A new alert of the screen replaces the one still open, which then answers nothing.
void HomeViewController::showAlert(AlertView* alert)
{
    if (m_alert && m_alert != alert) {
        m_alert->setDelegate(nullptr);
        m_alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }
    m_alert = alert;
    alert->show();
}

// A driver took an order while the passenger speaks a new one: the recording ends unused.
void HomeViewController::onDriverComing()
{
    if (m_voiceRequest)
        m_voiceRequest->dropRecording();
}

void HomeViewController::orderDidExpired()
{
    const bool immediate = CnLoginInfo::instance()->orderInfo().value(QStringLiteral("isnormalorder")).toBool();
    const QString title = Localization::text("暂时没有司机接单");
    AlertView* alert = immediate
        ? new AlertView(title, Localization::text("是否要重新发布打车?"), this, Localization::text("取消"),
            { Localization::text("重新发布") })
        : new AlertView(title, Localization::text("长途用车适合提前预约，短途用车建议用车前10分钟发布哦"), this,
            Localization::text("知道了"));
    if (immediate)
        alert->setTag(kReSendAlertTag);
    showAlert(alert);
}

// A finished ride reports the position at the next good fix; a ride not taken offers to call the driver
// (the passenger left early) or to publish the request again.
void HomeViewController::commentFinished(const QVariantMap& details)
{
    switch (HomeReplyRules::afterRide(details)) {
    case HomeReplyRules::AfterRide::ReportPosition:
        m_position.setUploadCoodinate2ServerAfterCommenting(details);
        CnToastView::toastInViewWithText(this, details.value(QStringLiteral("showmsg")).toString());
        return;
    case HomeReplyRules::AfterRide::OfferCall: {
        m_driverCountryCode = details.value(QStringLiteral("driver_countrycode")).toString();
        m_driverPhone = details.value(QStringLiteral("driver_phone")).toString();
        auto* alert = new AlertView(Localization::text("温馨提示"),
            Localization::text("如果您要取消叫车，请及时和司机确认，否则可能让司机白跑一趟哦～"), this,
            Localization::text("知道了"), { Localization::text("电话告知司机") });
        alert->setTag(kCallDriverAlertTag);
        showAlert(alert);
        return;
    }
    case HomeReplyRules::AfterRide::OfferReSend: {
        auto* alert
            = new AlertView(Localization::text("没有上车？"), Localization::text("是否需要重新发送本次打车信息？"),
                this, Localization::text("不了"), { Localization::text("重新打车") });
        alert->setTag(kReSendAlertTag);
        showAlert(alert);
        return;
    }
    }
}

void HomeViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    const int tag = alertView->tag();
    if (alertView == m_alert)
        m_alert = nullptr;
    if (tag == kReSendAlertTag) {
        alertView->setDelegate(nullptr);
        if (buttonIndex == 1)
            reSendOrder();
    } else if (tag == kCallDriverAlertTag && buttonIndex == 1) {
        callDriver();
    }
}

// Only web addresses open on this system, so a call is refused and the passenger reads the number.
void HomeViewController::callDriver()
{
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    std::optional<QString> passengerCode;
    if (person && person->contains(QStringLiteral("countrycode")))
        passengerCode = person->value(QStringLiteral("countrycode")).toString();
    if (CnHelper::isEmpty(m_driverCountryCode))
        m_driverCountryCode = QStringLiteral("86");
    const HomeReplyRules::Call call = HomeReplyRules::callDriver(passengerCode, m_driverCountryCode, m_driverPhone);
    if (Application::sharedApplication()->openURL(QUrl(call.url)))
        return;
    showAlert(new AlertView(Localization::text("您的设备不支持电话功能，司机师傅的电话是") + call.shown
            + Localization::text("，请及时联系师傅"),
        QString(), nullptr, Localization::text("知道了")));
}

} // namespace lantu
