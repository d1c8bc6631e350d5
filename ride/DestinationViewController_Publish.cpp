/*
 * Publishes a ride request and handles what the network engine answers. gotoNext trims and checks
 * the addresses, then writes the publish keys into the shared order record. pulishOrder then picks
 * one of four engine calls by command and by voice mode. The returned request, m_publishing,
 * blocks a second send and also marks which reply belongs to it; both the reply handler and the
 * error handler clear it only when the tag matches. An accepted publication saves and uploads the
 * addresses and presents the waiting screen. Errors become toasts, an alert or a notification.
 */
#include "ride/DestinationViewController.h"

#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "ride/Logging.h"
#include "ride/MagicFromAddr.h"
#include "ride/PinHelper.h"
#include "ride/PublishOptions.h"
#include "ride/PublishRequest.h"
#include "ride/WaitViewController.h"

namespace lantu {

namespace {

// The key under which each history entry holds its address text.
const QString kAddr = QStringLiteral("addr");

} // namespace

// Publishes the request from what the screen holds; a publication already on its way is not sent twice.
void DestinationViewController::gotoNext(QObject*)
{
    if (m_publishing)
        return;
    const QString from = PublishRequest::removeBlanks(m_startTextField->text());
    const QString to = PublishRequest::removeBlanks(m_destTextField->text());
    // The fields are set back to the trimmed text, so what is sent is also what the passenger
    // sees.
    m_startTextField->setText(from);
    m_destTextField->setText(to);
    // A voice request skips the text checks, so its addresses may be empty.
    if (m_type != PublishRequest::ModeVoice) {
        m_destTextField->clearFocus();
        endListEditing();
        // A refusal message stops the publication, and the toast shows the passenger why.
        if (const std::optional<QString> refusal = PublishRequest::textModeRefusal(from, to)) {
            CnToastView::showToastText(this, *refusal);
            return;
        }
    }
    const AppContext app = context();
    PublishRequest::Inputs inputs;
    inputs.type = m_type;
    inputs.from = from;
    inputs.to = to;
    inputs.timeAfter = m_timeAfter;
    // Two moments are recorded: the scheduler's clock now, and m_now, the time the picker last
    // measured from.
    inputs.publishingMs = Scheduler::instance()->now();
    inputs.pickerMs = m_now.toMSecsSinceEpoch();
    inputs.price = PublishOptions::price(m_tips, app.clientConfig);
    inputs.carpoolEnabled = m_isCarpoolEnable != 0;
    // This is a reference, so the assignment below replaces the shared order record itself.
    QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    record = PublishRequest::withPublishKeys(record, inputs);
    // Whether the request is immediate comes from the record as it stands after the publish keys
    // are written.
    pulishOrder(record.value(QStringLiteral("isnormalorder")).toBool());
}

void DestinationViewController::pulishOrder(bool immediate)
{
    // The HUD goes up first, so every exit below has to hide it.
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在发布打车"), true);
    const std::optional<ServiceCommand> command = PublishRequest::command(m_type, immediate);
    // No command exists for this mode and timing, so nothing is sent.
    if (!command) {
        CnToastView::toastInViewWithText(this, Localization::text("发单错误"));
        hidePublishingHud();
        return;
    }
    const QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    CnNetworkEngine* engine = CnNetworkEngine::sharedInstance();
    const QString audioFile = CnLoginInfo::instance()->audioFile();
    const bool voice = m_type == PublishRequest::ModeVoice;
    // A publish-now command takes the order endpoints and any other command takes the booking
    // ones; voice mode adds the recorded audio file.
    if (*command == ServiceCommand::PublishOrder)
        m_publishing = voice ? engine->publishAudioOrderFileDelegate(record, audioFile, this)
                             : engine->publishOrderDelegate(record, this);
    else
        m_publishing = voice ? engine->publishAudioDateOrderFileDelegate(record, audioFile, this)
                             : engine->publishDateOrderDelegate(record, this);
    // A null result means no request went out, so the HUD is taken down and gotoNext can run
    // again.
    if (!m_publishing)
        hidePublishingHud();
}

void DestinationViewController::hidePublishingHud()
{
    ProgressHud::hideHUDForViewAnimated(this, true);
}

// The pick-up entries worth keeping go up with the remembered destinations; the placeholder row leaves
// the shared list.
void DestinationViewController::uploadFromTo()
{
    // The pick-ups are taken before the placeholder row is removed from the shared list.
    const QVariantList pickUps = PublishRequest::uploadablePickUps(*m_historyList);
    // The list is changed only when a placeholder row is present.
    const bool hadPlaceholder = std::any_of(m_historyList->cbegin(), m_historyList->cend(), [](const QVariant& entry) {
        return entry.toMap().value(kAddr).toString() == PublishRequest::kHistoryPlaceholder;
    });
    if (hadPlaceholder) {
        m_historyList->removeIf([](const QVariant& entry) {
            return entry.toMap().value(kAddr).toString() == PublishRequest::kHistoryPlaceholder;
        });
    }
    // The reply comes back to this controller through cnNetworkEngineDataReceivedTag.
    CnNetworkEngine::sharedInstance()->uploadMyFromToWithToArrayDelegate(pickUps, PinHelper::getToArray(), this);
}

// While a publication is on its way only its own answer ends the progress HUD, so no other answer can
// open the way to a second order.
void DestinationViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine*, const QVariantMap& data, CnAPIRequest* tag)
{
    // A finished destination-list request is forgotten, so no stale tag matches later.
    if (tag == m_destListRequest)
        m_destListRequest = nullptr;
    // The first check keeps a null tag from matching when no publication is pending.
    const bool ownPublication = m_publishing && tag == m_publishing;
    if (ownPublication)
        m_publishing = nullptr;
    // Any other reply hides the HUD only when no publication is still pending.
    if (!m_publishing)
        hidePublishingHud();
    // Popular destinations are handled from any reply. A publish answer is handled only when it
    // answers this screen's own request.
    const ServiceCommand cmd = commandOf(data);
    if (cmd == ServiceCommand::GetDestList)
        popularDestinationsReceived(data);
    else if (ownPublication && (cmd == ServiceCommand::PublishOrder || cmd == ServiceCommand::PublishDateOrder))
        published(data);
}

// An accepted request: the addresses are remembered and uploaded, and the waiting screen takes over. A
// reply without an order is no publication.
void DestinationViewController::published(const QVariantMap& data)
{
    // This is empty when the reply carries no order id.
    const std::optional<PublishRequest::Published> order = PublishRequest::published(data);
    if (!order) {
        qCWarning(lcPublish) << "publication accepted without an order id";
        CnToastView::toastInViewWithText(this, Localization::text("发布打车失败，请重试"));
        return;
    }
    const QVariantMap record = CnLoginInfo::instance()->orderInfo();
    const QString editedKey = QStringLiteral("isEditFromLocation");
    // The pick-up counts as edited if the record has the flag set to 1 or the screen set
    // m_isEditFromLocation. Its address and coordinates are then remembered.
    if ((record.contains(editedKey) && record.value(editedKey).toInt() == 1) || m_isEditFromLocation) {
        MagicFromAddr::defaultInstance()->addMagicAddrWithLatWithLngSetPin(
            record.value(QStringLiteral("from")).toString(), record.value(QStringLiteral("flat")).toDouble(),
            record.value(QStringLiteral("flng")).toDouble(), false);
    }
    PinHelper::saveFromLocationWithLatWithLngSrcArrayChangeItem(m_startTextField->text(),
        record.value(QStringLiteral("flat")), record.value(QStringLiteral("flng")), m_historyList.get(),
        m_chooseFromDic);
    // The destination is saved before the upload, so the uploaded destinations can include it.
    saveDestination();
    uploadFromTo();
    PinHelper::saveLastOrderCityUid(m_city, CnLoginInfo::instance()->uid());
    // The order id goes in both at construction and through setOrderId.
    auto* wait = new WaitViewController(order->orderId);
    wait->setOrderId(order->orderId);
    wait->setPollingDuration(order->pollingSeconds);
    // The waiting screen comes up in its own navigation controller, presented over this one.
    presentViewControllerAnimatedCompletion(new NavigationController(wait), true);
}

void DestinationViewController::cnNetworkEngineErrorTag(CnNetworkEngine*, const Error& error, CnAPIRequest* tag)
{
    if (tag == m_destListRequest)
        m_destListRequest = nullptr;
    if (m_publishing && tag == m_publishing)
        m_publishing = nullptr;
    if (!m_publishing)
        hidePublishingHud();
    // Every error, including a failed destination-list request, is mapped by publishFailed.
    publishFailed(error);
}

void DestinationViewController::publishFailed(const Error& error)
{
    using Failure = PublishRequest::Failure;
    switch (PublishRequest::failure(error)) {
    // Errors that need no message show nothing.
    case Failure::None:
        break;
    case Failure::NetworkToast:
        CnToastView::toastInViewWithText(this, Localization::text("网络异常，请检查"));
        break;
    case Failure::InvalidToken:
        // The invalid-token notification is posted for the rest of the app to act on.
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        break;
    case Failure::ServiceMessage:
        // The alert shows the service's own text from the error's msg entry.
        showAlert(new AlertView(Localization::text("提示"), error.userInfo.value(QStringLiteral("msg")).toString(),
            nullptr, Localization::text("确定")));
        break;
    case Failure::BookingTimeToast:
        CnToastView::toastInViewWithText(this, Localization::text("您的预约时间不对哦，请检查您的本地时间"));
        break;
    case Failure::VoiceCityToast:
        CnToastView::toastInViewWithText(this, Localization::text("您所在的城市目前不允许发语音单"));
        break;
    case Failure::PublishFailedToast:
        CnToastView::toastInViewWithText(this, Localization::text("发布打车失败，请重试"));
        break;
    case Failure::PopularDestinations:
        popularDestinationsFailed();
        break;
    }
}

// A booked request that found no driver is not offered again: a booking should be made earlier.
void DestinationViewController::orderDidExpired()
{
    const bool immediate = CnLoginInfo::instance()->orderInfo().value(QStringLiteral("isnormalorder")).toBool();
    const QString title = Localization::text("暂时没有司机接单");
    // An immediate request offers a resend button at index 1. A booked one gets only an
    // acknowledgement button at index 0.
    AlertView* alert = immediate
        ? new AlertView(title, Localization::text("是否要重新发布打车?"), this, Localization::text("取消"),
            { Localization::text("重新发布") })
        : new AlertView(title, Localization::text("长途用车适合提前预约，短途用车建议用车前10分钟发布哦"), this,
            Localization::text("知道了"));
    // Both alerts share the tag, but only the immediate one has an index 1, so a booked request
    // can never be resent from here.
    alert->setTag(kResendAlertTag);
    showAlert(alert);
}

void DestinationViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    const int tag = alertView->tag();
    // The screen forgets the alert it holds once that alert is answered.
    if (alertView == m_alert)
        m_alert = nullptr;
    // A resend runs gotoNext again, which reads the address fields afresh.
    if (tag == kResendAlertTag && buttonIndex == 1)
        gotoNext(nullptr);
    else if (tag == kSkipTextOrderAlertTag && buttonIndex == 0)
        skipTextOrder();
}

} // namespace lantu
