/*
 * Connects the waiting screen's buttons, alerts, push notices and network replies to its
 * WaitingOrder, which applies the order's rules while this code shows the outcome. makeOrder
 * builds the order with hooks that reach the application object through a guarded pointer and send
 * tip and cancel requests through the shared network engine, with this screen as delegate. Replies
 * come back through cnNetworkEngineDataReceivedTag and cnNetworkEngineErrorTag. For errors, the
 * order returns a FailureAction that failureAction carries out. Each user action first checks
 * terminated(), so nothing more is sent once the order has ended.
 */
#include "ride/WaitViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/View.h"
#include "ride/Logging.h"
#include "trip/ChatMainViewController.h"

namespace lantu {

// The order's rules reach the application object and the service through the screen; without an
// application object (a screen tried on its own) nothing is parked and nothing is polled.
void WaitViewController::makeOrder()
{
    AppDelegate* app = appDelegate();
    StoreOperations* store = app ? app->storeOperations() : nullptr;
    // A history row is created only when the screen was given none and a store exists; the order's
    // tip and cancel rules then work on that row.
    if (!m_row && store)
        m_row = store->addNewHistroyItemPassengerId(m_orderId, CnLoginInfo::instance()->uid());
    // Each hook tests the guarded pointer on every call, so a hook that outlives the application
    // object does nothing instead of reaching a destroyed one.
    QPointer<AppDelegate> application(app);
    WaitingOrder::Hooks hooks;
    hooks.application = app;
    hooks.hasUnHandledAcceptOrder = [application](const QString& orderId) -> std::optional<QVariantMap> {
        return application ? application->hasUnHandledAcceptOrder(orderId) : std::nullopt;
    };
    hooks.onDriverComing = [application](const QVariantMap& result) {
        if (application)
            application->onDriverComing(result);
    };
    hooks.getOrderStatusByHttp = [application](const QString& orderId) {
        if (application)
            application->getOrderStatusByHttp(orderId);
    };
    // The returned pointer is the request's tag: WaitingOrder keeps the SetPrice tag to recognise
    // that request's failure in failed(). Any other command sends nothing and answers nullptr.
    hooks.send = [this](ServiceCommand command, const QVariantMap& params) -> const void* {
        CnNetworkEngine* engine = CnNetworkEngine::sharedInstance();
        if (command == ServiceCommand::SetPrice)
            return engine->setPriceDelegate(params, this);
        if (command == ServiceCommand::CancelOrder)
            return engine->cancelOrderDelegate(params, this);
        return nullptr;
    };
    // Without a store the order gets no context and skips every save, working on the row in memory
    // only.
    m_order = std::make_unique<WaitingOrder>(
        m_orderId, m_row, store ? store->managedObjectContext() : nullptr, std::move(hooks));
}

void WaitViewController::showPrice()
{
    // Shows the order's confirmed tip, not the row's raised value, so after a refused or failed
    // raise the label falls back to what the service accepted.
    m_priceLabel->setText(QString::number(m_order->tips()));
}

void WaitViewController::post(const QString& name)
{
    NotificationCenter::defaultCenter()->postNotificationName(name, this);
}

void WaitViewController::onReceiveDriverCome(const QVariantMap& result)
{
    // acceptanceIsOurs also terminates the order and stops polling, so a repeated acceptance for
    // the same order is ignored here.
    if (!m_order || !m_order->acceptanceIsOurs(result))
        return;
    removeAlertView(true);
    handOver(result);
}

// The conversation goes on top of this screen, which stays beneath it until the application closes the
// presentation.
void WaitViewController::handOver(const QVariantMap& result)
{
    // The chat screen is deleted when there is no navigation controller to take it, since nothing
    // else would own it.
    auto* chat = new ChatMainViewController;
    chat->setHistroyListItem(m_row);
    chat->setOrderId(m_row->orderid());
    chat->setIsNewRoom(true);
    const QString advName = result.value(QStringLiteral("advname")).toString();
    chat->setAdvId(advName);
    chat->setAdvName(advName);
    chat->setShowTip(result.value(QStringLiteral("showtip")).toString());
    stopInfoAnimation();
    // The pending call in m_nearbyCall is cancelled along with the ticker, so neither keeps
    // running beneath the conversation.
    Scheduler::instance()->cancel(m_nearbyCall);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(chat, false);
    else
        delete chat;
}

void WaitViewController::onOrderExpired(const QVariantMap& result)
{
    // An expiry is acted on only for this order's non-empty id while the order still waits; the
    // notice is posted before the screen goes.
    if (!m_order || !m_order->expiryIsOurs(result))
        return;
    removeAlertView(false);
    post(AppNotifications::kOrderExpired);
    dismissSelf(true);
}

void WaitViewController::add5Pressed()
{
    Analytics::instance()->event(QStringLiteral("AddTipsWating"));
    if (m_order->terminated())
        return;
    // raiseTip refuses only at the top tip or without a row. For example, with step 5 and a
    // confirmed tip of 45, the press sends the raise and the row shows 50. After confirmation, the
    // next press is refused and answered by the toast.
    if (!m_order->raiseTip()) {
        showPrice();
        CnToastView::toastInViewWithText(this, Localization::text("小费最高只能加到50元"));
        return;
    }
    // The HUD is hidden in tipConfirmed on success or in cnNetworkEngineErrorTag on any failure.
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在加价..."), true);
}

void WaitViewController::tipConfirmed(const QVariantMap& result)
{
    ProgressHud::hideHUDForViewAnimated(this, true);
    m_order->tipConfirmed(result);
    showPrice();
}

void WaitViewController::cancelOrder()
{
    if (m_order->terminated())
        return;
    removeAlertView();
    // For a booked order the question becomes the title and the booking advice the message;
    // otherwise a plain title carries the question.
    const bool booked = m_row && m_row->isdated();
    const QString question = Localization::text("您确定要取消打车吗？");
    auto* alert = new AlertView(booked ? question : Localization::text("提示"),
        booked ? Localization::text("长途用车适合提前预约，短途用车建议用车前10分钟发布哦") : question, this,
        Localization::text("不取消"), { Localization::text("取消打车") });
    alert->setTag(kCancelAlertTag);
    showAlert(alert);
}

void WaitViewController::hangDateOrder()
{
    // m_hanged lets the hang prompt appear only once per screen.
    if (m_hanged || m_order->terminated())
        return;
    removeAlertView(true);
    auto* alert = new AlertView(Localization::text("提示"),
        Localization::text("预约打车将放入「历史」中,且在用车时间之前都有效。如有司机抢单，我们会及时通知您"), this,
        Localization::text("好的"));
    alert->setTag(kHangAlertTag);
    m_hanged = true;
    showAlert(alert);
}

void WaitViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Forgets the alert before dispatch, so the screen no longer treats the alert being dismissed
    // as its open one.
    if (alertView == m_activeAlert)
        m_activeAlert = nullptr;
    if (alertView->tag() == kCancelAlertTag)
        cancelAlertClicked(buttonIndex);
    else if (alertView->tag() == kHangAlertTag && buttonIndex == 0)
        hangAlertClicked();
}

void WaitViewController::cancelAlertClicked(int buttonIndex)
{
    // Only button index 1 asks for the cancel; any other index leaves the order waiting.
    if (buttonIndex != 1 || m_order->terminated())
        return;
    m_order->askCancel();
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在取消订单，请稍后"), true);
}

void WaitViewController::hangAlertClicked()
{
    if (m_order->terminated())
        return;
    if (AppDelegate* app = appDelegate()) {
        // Files the order in the history under the row's id, or the screen's own id when there is
        // no row.
        app->storeOperations()->updateHistroyItemUseridCommentEvaluateReamrkOrderState(
            m_row ? m_row->orderid() : m_orderId, QString(), QVariant(), QString(), 4);
    }
    // The screen is dismissed before the hang notification is posted.
    dismissSelf(false);
    post(AppNotifications::kOrderHang);
}

void WaitViewController::cancelled()
{
    ProgressHud::hideHUDForViewAnimated(this, true);
    // cancelled() deletes the row and picks the notification by age. For example, with an order
    // dated 700 seconds ago, 700 ≥ 600 and kOrderExpired is posted; otherwise kOrderCanceled is
    // posted.
    post(m_order->cancelled());
    dismissSelf(true);
}

// A driver has the order, and the conversation has not opened (yet): the passenger is told so, "完成" closes
// the screen, and the tip, the cancel and the filing in the history, which no longer apply, are off. The
// message is the window's: the conversation that follows within moments must not take it out of sight.
void WaitViewController::cancelTooLate()
{
    CnToastView::toastInViewWithText(window(), Localization::text("取消失败，已有司机应答"));
    setLeftButtomItemAction(Localization::text("完成"), [this] { finish(); });
    // All three order actions are disabled and dimmed, so no tip, cancel or hang can follow the
    // refusal.
    for (Button* action : { m_setPriceButton, m_cancelButton, m_hangButton }) {
        action->setEnabled(false);
        View::setAlpha(action, kActionOffAlpha);
    }
}

void WaitViewController::cnNetworkEngineDataReceivedTag(CnNetworkEngine*, const QVariantMap& data, CnAPIRequest*)
{
    switch (commandOf(data)) {
    case ServiceCommand::SetPrice:
        tipConfirmed(data.value(QStringLiteral("result")).toMap());
        break;
    case ServiceCommand::CancelOrder:
        // A cancel reply after the order ended, for example after a hand-over, must not delete the
        // row or close the screen again.
        if (!m_order->terminated())
            cancelled();
        break;
    case ServiceCommand::GetNearbyDrivers:
        driversReceived(data);
        break;
    default:
        break;
    }
}

void WaitViewController::cnNetworkEngineErrorTag(CnNetworkEngine*, const Error& error, CnAPIRequest* tag)
{
    // The HUD is hidden for any failure, whichever request it belonged to.
    ProgressHud::hideHUDForViewAnimated(this, true);
    const WaitingOrder::FailureAction action = m_order->failed(error, tag);
    // A network toast leaves the open alert in place so the user can try again; every other action
    // closes it first.
    if (action != WaitingOrder::FailureAction::NetworkToast)
        removeAlertView();
    failureAction(action);
}

void WaitViewController::failureAction(WaitingOrder::FailureAction action)
{
    using Action = WaitingOrder::FailureAction;
    switch (action) {
    case Action::NetworkToast:
        CnToastView::toastInViewWithText(this, Localization::text("网络异常，请检查"));
        break;
    case Action::InvalidToken:
        stopInfoAnimation();
        post(AppNotifications::kInvalidToken);
        break;
    case Action::TipShown:
        showPrice();
        break;
    case Action::TipFailed:
        CnToastView::showToastText(this, Localization::text("加小费失败"));
        break;
    case Action::NearbyFailed:
        CnToastView::toastInViewWithText(this, Localization::text("获取周边司机失败"));
        break;
    case Action::CancelTooLate:
        cancelTooLate();
        break;
    case Action::Close:
        // The row is kept; only the screen closes.
        qCInfo(lcWait) << "cancel refused; the waiting screen closes";
        dismissSelf(true);
        break;
    case Action::Nothing:
        break;
    }
}

} // namespace lantu
