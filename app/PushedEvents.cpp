/*
 * Hands each pushed event, chosen by its command, to a handler that updates the stored order
 * history through StoreOperations, rings or vibrates, and posts notifications under the configured
 * sender. Acceptances go through onDriverComing. It either parks them in
 * m_unHandledAcceptOrderArray or fills the stored row, saves the store and picks an alert from the
 * delegate's ScreensOnTop. Parked acceptances come back through hasUnHandledAcceptOrder or
 * waitingForPresentEnded. The HTTP order-state poll answers through cnNetworkEngineErrorTag, whose
 * reply code carries the state, and an answered state 3 takes the same path as a pushed
 * acceptance.
 */
#include "app/PushedEvents.h"

#include "app/AppLifecycle.h"
#include "app/AppNotifications.h"
#include "app/Logging.h"
#include "app/MediaFetcher.h"
#include "app/MessageRinger.h"
#include "app/PushMessages.h"
#include "app/PushedEventsDelegate.h"
#include "app/ReplyFailureRule.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "platform/Json.h"
#include "platform/LocalNotifications.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/Vibration.h"

namespace lantu {

namespace {

const QString kOid = QStringLiteral("oid");

QString orderIdOf(const QVariantMap& result)
{
    return result.value(kOid).toString();
}

// Messages without an order belong to the assistant's conversation.
QString conversationIdOf(const QVariantMap& result)
{
    const QString orderId = orderIdOf(result);
    // A message with no "oid", or an empty one, lands in the assistant's conversation row.
    return orderId.isEmpty() ? HistroyList::kAssistantOrderId : orderId;
}

double nowSeconds()
{
    return Scheduler::instance()->nowSeconds();
}

// The service's times are milliseconds since 1970; stored times are seconds.
double messageTime(const QVariantMap& result)
{
    // Example: an "upt" of 1500000000000 gives 1500000000.0 seconds; a missing "upt" gives 0.
    return result.value(QStringLiteral("upt")).toDouble() / 1000.0;
}

// Builds an alert with only a cancel button and tag 0, used where acceptanceAlert points the
// passenger to the history.
AppAlert congratulation(const char* message)
{
    return AppAlert { .title = Localization::text("恭喜您"),
        .message = Localization::text(message),
        .cancelButtonTitle = Localization::text("知道了") };
}

} // namespace

PushedEvents::PushedEvents(
    StoreOperations& store, const AppLifecycle& lifecycle, MessageRinger& ringer, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lifecycle(lifecycle)
    , m_ringer(ringer)
{
    // The store signals when a kept waiting order has been shown (or not), and that releases the
    // parked acceptances.
    connect(&m_store, &StoreOperations::waitingForPresentEnded, this, &PushedEvents::waitingForPresentEnded);
}

PushedEvents::~PushedEvents()
{
    // Detaches this object from the shared network engine, which has it as delegate of the
    // order-state requests sent by getOrderStatusByHttp.
    CnNetworkEngine::sharedInstance()->clearDelegate(this);
}

void PushedEvents::pushSessionDidReceiveEvent(PushCommand cmd, const QVariant& result)
{
    // Commands without a case here are dropped after their acknowledgement.
    switch (cmd) {
    case PushCommand::OrderAccepted:
        onDriverComing(result.toMap());
        break;
    case PushCommand::DriverMessage:
        onReceiveTcpData(result.toMap());
        break;
    case PushCommand::SystemMessage:
        // A system message whose result is not a map, such as a plain string, is dropped.
        if (result.typeId() == QMetaType::QVariantMap)
            onSystemMsg(result.toMap());
        break;
    case PushCommand::OrderClosed:
        orderClosedPushed(result.toMap());
        break;
    case PushCommand::DriverNearby:
        driverNearby(result.toMap());
        break;
    case PushCommand::AccountStatus:
        accountStatusChanged(result.toMap());
        break;
    default:
        break;
    }
}

void PushedEvents::checkUnHandledOrder()
{
    m_store.checkUnHandledOrder();
}

void PushedEvents::onDriverComing(const QVariantMap& result)
{
    const std::shared_ptr<HistroyList> row = m_store.histroyItemForOrderId(orderIdOf(result));
    // No row means the order is not stored yet, and waitingForPresent means a kept order is about
    // to be shown again. Either way the acceptance is parked as it came, with no check for
    // duplicates.
    if (!row || m_store.waitingForPresent()) {
        qCInfo(lcPush) << "acceptance parked for order" << orderIdOf(result);
        m_unHandledAcceptOrderArray.append(result);
        return;
    }
    // The poll's state 3 and the push can both deliver the same acceptance. The second finds the
    // driver already set and stops here.
    if (!CnHelper::isEmpty(row->driverid())) {
        qCInfo(lcPush) << "acceptance ignored: order" << row->orderid() << "already has its driver";
        return;
    }
    qCInfo(lcPush) << "driver accepted order" << row->orderid();
    fillFromAcceptance(*row, result);
    // The row is saved before the notification and alert, so anyone reacting to them reads the
    // stored driver.
    m_lastAcceptedDateOrder = row;
    m_store.managedObjectContext()->save();
    announceAcceptance(result);
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // When the accepted order is the one kept for showing again at launch, its kept id, info and
    // audio are removed together.
    const QString kept = defaults->stringForKey(StoreOperations::kOrderIdForLaunch);
    if (!kept.isEmpty() && kept == orderIdOf(result)) {
        defaults->removeObjectForKey(StoreOperations::kOrderIdForLaunch);
        defaults->removeObjectForKey(StoreOperations::kOrderInfoForLaunch);
        defaults->removeObjectForKey(StoreOperations::kOrderAudioForLaunch);
        defaults->synchronize();
    }
    // An alert appears only if acceptanceAlert chose one and a delegate is set.
    if (const std::optional<AppAlert> alert = acceptanceAlert(*row); alert && m_delegate)
        m_delegate->showAlert(*alert);
}

void PushedEvents::fillFromAcceptance(HistroyList& row, const QVariantMap& result) const
{
    const auto integer = [&result](const char* key) { return PushMessages::integerValue(result.value(key)); };
    row.setValue(HistroyList::Driverid, result.value("did"));
    row.setValue(HistroyList::Drivermobile, result.value("mob"));
    row.setValue(HistroyList::Drivername, result.value("name"));
    row.setValue(HistroyList::Taxino, result.value("carno"));
    row.setValue(HistroyList::Driverlevel, result.value("level"));
    row.setValue(HistroyList::Driverlevelup, result.value("nextexp"));
    row.setValue(HistroyList::Integrity, result.value("integrity"));
    row.setPininfo(integer("carpool"));
    row.setTips(integer("price"));
    row.setAcceptNum(integer("acpn"));
    row.setGoodNum(integer("goodn"));
    row.setValue(HistroyList::PromInfo, result.value("proinfo"));
    const QVariant countryCode = result.value("countrycode");
    // A missing or empty "countrycode" falls back to kDefaultCountryCode.
    row.setDriverCountryCode(CnHelper::isEmpty(countryCode) ? kDefaultCountryCode : countryCode.toString());
    // The pay type is copied only when "dpchannel" is present and "pay" is a non-empty list. With
    // "pay": [] the row keeps its own pay type.
    if (result.contains("dpchannel") && !result.value("pay").toList().isEmpty())
        row.setValue(HistroyList::Paytype, result.value("dpchannel"));
    // Both dates take the local time of handling, not the service's. State 3 is the same state the
    // poll reports for an accepted order.
    const double now = nowSeconds();
    row.setOrderdate(now);
    row.setLastmodifydate(now);
    row.setOrderState(3);
}

void PushedEvents::announceAcceptance(const QVariantMap& result)
{
    // Vibration and the notification happen in every case. In the foreground a sound follows
    // unless muted; in the background a local notification takes its place.
    Vibration::instance()->vibrate();
    post(AppNotifications::kReceiveDriverCome, result);
    if (!m_lifecycle.isInBackground()) {
        if (!MessageRinger::isMuted())
            SystemSound::instance()->playSystemSound(m_orderAcceptId);
        return;
    }
    LocalNotifications::instance()->presentLocalNotificationNow({ .alertBody = Localization::text("您已被抢单"),
        .soundName = QStringLiteral("order_accepted.wav"),
        .alertAction = Localization::text("确定") });
}

// By what the passenger sees: the order's own waiting or conversation screen needs no alert; another order's
// screen, presented or not, points to the history; any other screen offers to go and see.
std::optional<AppAlert> PushedEvents::acceptanceAlert(const HistroyList& row) const
{
    // Without a delegate the empty ScreensOnTop (not modal, kind Other) leads to the full "go and
    // see" alert.
    const ScreensOnTop screens = m_delegate ? m_delegate->screensOnTop() : ScreensOnTop {};
    const bool showsThisOrder = screens.showsAnOrder() && screens.orderId == row.orderid();
    // Worked cases: a presented screen that is not a navigation gives no alert; a presented
    // navigation on another order gives the first history alert; another order's screen in the
    // main navigation gives the second; a home screen gives the tagged alert, which closes one
    // already open.
    if (showsThisOrder || (screens.presentsModally && !screens.presentedIsNavigation))
        return std::nullopt;
    if (screens.presentsModally)
        return congratulation("您的预约打车已被抢，可以去「历史」中查看详情哦");
    if (screens.showsAnOrder())
        return congratulation("您的预约打车已被抢单，可以去「历史」中查看详情哦");
    return AppAlert { .title = Localization::text("恭喜您"),
        .message = Localization::text("您的预约打车已被抢，快去和司机师傅联系吧"),
        .cancelButtonTitle = Localization::text("返回"),
        .otherButtonTitles = { Localization::text("去看看") },
        .tag = kAcceptedAlertTag,
        .closesOpenAlert = true };
}

void PushedEvents::onReceiveTcpData(const QVariantMap& result)
{
    // A message for a conversation that is not stored is dropped before any banner.
    const std::shared_ptr<HistroyList> row = m_store.histroyItemForOrderId(conversationIdOf(result));
    if (!row)
        return;
    const QString active = m_store.currentActiveOrderId();
    // The banner shows only when a different order is active. The count is the stored unread count
    // plus this message, taken before it is stored: 2 unread gives 3.
    if (!CnHelper::isEmpty(active) && active != row->orderid() && m_delegate) {
        const qint64 unread = row->unreadMessageCount(m_store.managedObjectContext());
        m_delegate->showStatusBarNoticeCount(row->drivername(), quint32(unread + 1));
    }
    // Text is stored at once. Voice and pictures are handed to the media fetcher with their row,
    // and are dropped if no fetcher is set. Other types are ignored.
    switch (PushMessages::integerValue(result.value(QStringLiteral("type")))) {
    case ChatMessage::TypeText:
        storeReceived(result.value(QStringLiteral("txt")).toString(), ChatMessage::TypeText, result, row);
        break;
    case ChatMessage::TypeVoice:
    case ChatMessage::TypePicture:
        if (m_mediaFetcher)
            m_mediaFetcher->downloadMedia(result, row);
        break;
    default:
        break;
    }
}

void PushedEvents::onSystemMsg(const QVariantMap& result)
{
    const std::shared_ptr<HistroyList> row = m_store.histroyItemForOrderId(conversationIdOf(result));
    // System messages are kept only for an order that has its driver; the whole message is stored
    // as its JSON text.
    if (!row || CnHelper::isEmpty(row->driverid()))
        return;
    storeReceived(QString::fromUtf8(Json::serialize(result)), ChatMessage::TypeSystem, result, row);
}

void PushedEvents::storeReceived(
    const QString& content, int type, const QVariantMap& result, const std::shared_ptr<HistroyList>& row)
{
    // The side follows the type: system messages are on the system side, everything else on the
    // driver's.
    m_store.addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive({
        .content = content,
        .side = type == ChatMessage::TypeSystem ? ChatMessage::SideSystem : ChatMessage::SideDriver,
        .type = type,
        .additionalInfo = 0,
        .upTime = messageTime(result),
        .item = row,
        .isReceive = true,
    });
    // The notification and ring come after storing, so listeners find the message already stored.
    post(AppNotifications::kTCPDataReceived, result);
    m_ringer.ringForMessageIn();
}

void PushedEvents::orderClosedPushed(const QVariantMap& result)
{
    m_store.setWaitingForPresent(false);
    // The result is captured by value and handled kOrderClosedDelayMs (1000 ms) later.
    Scheduler::instance()->singleShot(kOrderClosedDelayMs, this, [this, result] { onOrderCanelled(result); });
}

// An order the service closed goes, unless it is booked and its screen may still be wanted. An order that
// has its driver keeps its conversation whatever the service says.
void PushedEvents::onOrderCanelled(const QVariantMap& result)
{
    // The expiry notification goes out even when the row is missing or is kept.
    post(AppNotifications::kReceiveOrderExpire, result);
    const std::shared_ptr<HistroyList> row = m_store.histroyItemForOrderId(orderIdOf(result));
    if (!row || !CnHelper::isEmpty(row->driverid()))
        return;
    // A booked order is deleted only while a navigation of its own is presented modally; otherwise
    // its row stays.
    if (row->isdated()) {
        const ScreensOnTop screens = m_delegate ? m_delegate->screensOnTop() : ScreensOnTop {};
        if (!screens.presentsModally || !screens.presentedIsNavigation)
            return;
    }
    qCInfo(lcPush) << "order" << row->orderid() << "closed by the service";
    LocalStore* store = m_store.managedObjectContext();
    store->deleteObject(row);
    store->save();
}

void PushedEvents::driverNearby(const QVariantMap& result)
{
    const std::shared_ptr<HistroyList> row = m_store.histroyItemForOrderId(orderIdOf(result));
    // With no row, stime is 0, so the window ended long ago and no sound plays. Example: stime
    // 1000 and now 2500 gives 1000 + 1800 = 2800 > 2500, so the sound plays.
    const double stime = row ? row->stime() : 0;
    if (stime + kNearbyWindowSeconds > nowSeconds() && !MessageRinger::isMuted())
        SystemSound::instance()->playSystemSound(m_driverNearById);
}

void PushedEvents::accountStatusChanged(const QVariantMap& result)
{
    // Any status other than kFrozenAccountStatus is ignored.
    if (PushMessages::integerValue(result.value(QStringLiteral("status"))) == kFrozenAccountStatus)
        post(AppNotifications::kAccountFreeze);
}

void PushedEvents::getOrderStatusByHttp()
{
    const double now = nowSeconds();
    for (const std::shared_ptr<HistroyList>& row : m_store.getUnfinishOrder(CnLoginInfo::instance()->uid())) {
        const qint64 state = PushMessages::integerValue(row->orderState());
        // Orders whose time has passed, and orders whose state is neither 0 nor 2, are skipped.
        // Each order that remains gets its own request, naming the row's user as pid.
        if (row->stime() <= now || (state != 0 && state != 2))
            continue;
        CnNetworkEngine::sharedInstance()->getOrderInfoDelegateWithInfo(
            { { kOid, row->orderid() }, { QStringLiteral("pid"), row->userid() } }, this);
    }
}

void PushedEvents::getOrderStatusByHttp(const QString& orderId)
{
    // Unlike the sweep above, this names the signed-in passenger as pid.
    CnNetworkEngine::sharedInstance()->getOrderInfoDelegateWithInfo(
        { { kOid, orderId }, { QStringLiteral("pid"), CnLoginInfo::instance()->uid() } }, this);
}

void PushedEvents::forgetPassenger()
{
    m_unHandledAcceptOrderArray.clear();
    m_lastAcceptedDateOrder.reset();
    if (m_mediaFetcher)
        m_mediaFetcher->forgetPassenger();
}

std::optional<QVariantMap> PushedEvents::hasUnHandledAcceptOrder(const QString& orderId)
{
    // Only the first match is removed and returned; later duplicates of the same order stay
    // parked.
    for (qsizetype i = 0; i < m_unHandledAcceptOrderArray.size(); ++i) {
        if (orderIdOf(m_unHandledAcceptOrderArray.at(i)) == orderId)
            return m_unHandledAcceptOrderArray.takeAt(i);
    }
    return std::nullopt;
}

void PushedEvents::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    switch (ReplyFailureRule::handlingOf(error)) {
    case ReplyFailureRule::Handling::Silent:
        return;
    case ReplyFailureRule::Handling::RejectedSession:
        post(AppNotifications::kInvalidToken);
        return;
    case ReplyFailureRule::Handling::ForCommand:
        break;
    }
    // Only order-state answers whose "result" is a map are acted on.
    if (ServiceError::replyCommand(error) != ServiceCommand::GetOrderInfo)
        return;
    const QVariant result = error.userInfo.value(QStringLiteral("result"));
    if (result.typeId() == QMetaType::QVariantMap)
        orderStateAnswered(error.code, result.toMap());
}

void PushedEvents::orderStateAnswered(qint64 state, const QVariantMap& result)
{
    // Only states 1, 2, 3, 4 and -1 are stored; a code of 0 or 5, for example, changes nothing.
    switch (state) {
    case 1:
    case 2:
    case 3:
    case 4:
    case -1:
        break;
    default:
        return;
    }
    m_store.updateHistroyItemUseridCommentEvaluateReamrkOrderState(
        orderIdOf(result), QString(), QVariant(), QString(), QVariant(state));
    // State 3 goes through the full acceptance path and may be parked there; state 4 only posts
    // kOrderHang.
    if (state == 3)
        onDriverComing(result);
    else if (state == 4)
        post(AppNotifications::kOrderHang);
}

// The acceptances that waited only for a kept order to be shown again are handled now; those of the order
// that is shown stay for its waiting screen.
void PushedEvents::waitingForPresentEnded(const QString& presentedOrderId)
{
    // Due acceptances are taken out first and handled afterwards, because onDriverComing may
    // append to this same list again. An empty presentedOrderId releases every parked acceptance.
    QList<QVariantMap> due;
    for (qsizetype i = 0; i < m_unHandledAcceptOrderArray.size();) {
        if (!presentedOrderId.isEmpty() && orderIdOf(m_unHandledAcceptOrderArray.at(i)) == presentedOrderId)
            ++i;
        else
            due.append(m_unHandledAcceptOrderArray.takeAt(i));
    }
    for (const QVariantMap& result : due)
        onDriverComing(result);
}

void PushedEvents::post(const QString& name, const QVariantMap& userInfo)
{
    // The sender is a QPointer, so it is null once that object is destroyed.
    NotificationCenter::defaultCenter()->postNotificationName(name, m_sender, userInfo);
}

} // namespace lantu
