/*
 * Keeps the signed-in passenger's orders (HistroyList rows) and their conversation messages in a
 * local store that is opened on first use. Adding a message stamps it with the current time and
 * moves its order's last-modified date. An incoming message on an order that is not on screen also
 * adds one to that order's unread count, and totalUnreadMsgCount sums those counts. The order on
 * screen is shared state: setting it clears the relaunch keys, and saveCurrentActiveOrder writes
 * them. checkUnHandledOrder reads those keys at the next start, sets waitingForPresent and
 * schedules presentWaitingView, which clears the flag and emits waitingForPresentEnded.
 */
#include "app/StoreOperations.h"

#include "app/Logging.h"
#include "app/WaitingScreenPresenter.h"
#include "app/store/ChatMessage.h"
#include "app/store/FetchRequest.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/OrderInfo.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

namespace lantu {

namespace {

// The time of storing is on the passenger's clock; the service's times come in milliseconds.
double nowSeconds()
{
    return Scheduler::instance()->nowSeconds();
}

double activityTime(const QString& orderId, double seconds)
{
    // Only the assistant's row gets kAssistantTimeBoost added; every other order keeps the plain
    // seconds.
    return orderId == HistroyList::kAssistantOrderId ? seconds + HistroyList::kAssistantTimeBoost : seconds;
}

FetchRequest orderRequest(const QString& orderId, const QString& userId)
{
    // The owner is part of the match, so another user's row for the same order id is never found;
    // limit 1 gives at most one row.
    return FetchRequest(HistroyList::entityDescription())
        .equal(HistroyList::Orderid, orderId)
        .equal(HistroyList::Userid, userId)
        .limit(1);
}

QString textOrEmpty(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    // A missing key or a value that is not text gives an empty, non-null text.
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("");
}

} // namespace

StoreOperations::StoreOperations(const QString& storePath, QObject* parent)
    : QObject(parent)
    , m_storePath(storePath)
{
}

StoreOperations::~StoreOperations() = default;

LocalStore* StoreOperations::managedObjectContext()
{
    // The path is chosen at the first call only; an empty m_storePath falls back to CnHelper's
    // default file.
    if (!m_store)
        m_store = std::make_unique<LocalStore>(m_storePath.isEmpty() ? CnHelper::getCoreDataFilePath() : m_storePath);
    return m_store.get();
}

std::shared_ptr<HistroyList> StoreOperations::histroyItemForOrderId(const QString& orderId)
{
    if (CnHelper::isEmpty(orderId))
        return {};
    // value(0) on an empty result gives a null pointer, so an unknown order answers null.
    return managedObjectContext()->fetch<HistroyList>(orderRequest(orderId, CnLoginInfo::instance()->uid())).value(0);
}

QList<std::shared_ptr<HistroyList>> StoreOperations::getUnfinishOrder(const QString& userId)
{
    if (CnHelper::isEmpty(userId))
        return {};
    // A null Driverid marks an order no driver has taken yet.
    return managedObjectContext()->fetch<HistroyList>(FetchRequest(HistroyList::entityDescription())
                                                          .isNull(HistroyList::Driverid)
                                                          .equal(HistroyList::Userid, userId));
}

std::shared_ptr<HistroyList> StoreOperations::addNewHistroyItemPassengerId(
    const QString& orderId, const QString& passengerId)
{
    // Only a null id is refused; an empty but non-null id still gets a row.
    if (orderId.isNull())
        return {};
    LocalStore* store = managedObjectContext();
    const auto row = store->insertNewObject<HistroyList>();
    if (!row)
        return {};
    const QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    const double now = nowSeconds();
    row->setOrderid(orderId);
    row->setUserid(passengerId);
    row->setFrom(textOrEmpty(record, OrderInfo::kFrom));
    row->setTo(textOrEmpty(record, OrderInfo::kTo));
    row->setOrderdate(now);
    row->setLastmodifydate(activityTime(orderId, now));
    if (orderId != HistroyList::kAssistantOrderId) {
        const bool immediate = OrderInfo::isNormalOrder(record);
        // The record holds milliseconds. An immediate order treats them as an offset from now, a
        // booked one as an absolute time: 5000 gives now + 5 for an immediate order and 5 for a
        // booked one.
        const double stime = OrderInfo::real(record, OrderInfo::kStime) / 1000.0;
        row->setStime(immediate ? now + stime : stime);
        row->setIsdated(!immediate);
        row->setValue(HistroyList::Pininfo, record.value(OrderInfo::kCarpool));
        row->setValue(HistroyList::Tips, record.value(OrderInfo::kPrice));
    }
    row->setPaytype(0);
    // Coordinates are written only when the record has them, so the row keeps its own values
    // otherwise.
    if (record.contains(OrderInfo::kFlat))
        row->setValue(HistroyList::Lat, record.value(OrderInfo::kFlat));
    if (record.contains(OrderInfo::kFlng))
        row->setValue(HistroyList::Lng, record.value(OrderInfo::kFlng));
    row->setEcp(record.value(OrderInfo::kEcp));
    row->setOrderState(2);
    store->save();
    return row;
}

void StoreOperations::updateHistroyItemUseridCommentEvaluateReamrkOrderState(const QString& orderId,
    const QString& userId, const QVariant& comment, const QString& evaluateReamrk, const QVariant& orderState)
{
    // An empty user id means the signed-in passenger.
    const QString owner = CnHelper::isEmpty(userId) ? CnLoginInfo::instance()->uid() : userId;
    if (orderId.isNull())
        return;
    LocalStore* store = managedObjectContext();
    const auto row = store->fetch<HistroyList>(orderRequest(orderId, owner)).value(0);
    if (!row)
        return;
    if (comment.isValid())
        row->setComment(comment);
    if (!evaluateReamrk.isNull())
        row->setEvaluateReamrk(evaluateReamrk);
    if (orderState.isValid())
        row->setOrderState(orderState);
    store->save();
}

std::shared_ptr<ChatMessage>
StoreOperations::addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
    const QString& content, int side, int type, const QString& mediaPath, const QVariant& additionalInfo,
    const std::optional<Coordinate>& gpsInfo, double upTime, const std::shared_ptr<HistroyList>& item, bool isReceive)
{
    // Packs the arguments into a NewChatMessage and hands it to the other overload.
    return addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive({
        .content = content,
        .side = side,
        .type = type,
        .mediaPath = mediaPath,
        .additionalInfo = additionalInfo,
        .gpsInfo = gpsInfo,
        .upTime = upTime,
        .item = item,
        .isReceive = isReceive,
    });
}

std::shared_ptr<ChatMessage>
StoreOperations::addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
    const NewChatMessage& added)
{
    const std::shared_ptr<HistroyList>& item = added.item;
    // A message without its order could never be listed or counted; nothing is stored for it.
    if (!item || item->isDeleted())
        return {};
    LocalStore* store = managedObjectContext();
    const auto message = store->insertNewObject<ChatMessage>();
    if (!message)
        return {};
    message->setMsgside(added.side);
    message->setMsgtype(added.type);
    // Null content and a null media path are stored as empty text.
    message->setMsgcontent(added.content.isNull() ? QStringLiteral("") : added.content);
    message->setMsglocalpath(added.mediaPath.isNull() ? QStringLiteral("") : added.mediaPath);
    message->setAdditionalinfo(added.additionalInfo);
    bool countsAsUnread = false;
    if (added.isReceive) {
        // An incoming text is done at once; incoming media starts pending.
        message->setState(added.type == ChatMessage::TypeText ? ChatMessage::StateDone : ChatMessage::StatePending);
        // Read only when an order is on screen and it is this one; with order "A" on screen, a
        // message for "B" is unread and adds one to B's count.
        const bool onScreen = !CnHelper::isEmpty(m_currentActiveOrderId) && m_currentActiveOrderId == item->orderid();
        message->setIsread(onScreen);
        countsAsUnread = !onScreen;
    } else {
        // Sent messages start pending and are always read.
        message->setState(ChatMessage::StatePending);
        message->setIsread(true);
    }
    message->setDate(added.upTime);
    message->setHasgps(added.gpsInfo.has_value());
    // Without a position, latitude and longitude are 0 and hasgps tells them apart from a real
    // position at 0,0.
    message->setLat(added.gpsInfo ? added.gpsInfo->latitude : 0);
    message->setLon(added.gpsInfo ? added.gpsInfo->longitude : 0);
    const double now = nowSeconds();
    // The sort date is the local clock at storing, while the date is the given upTime.
    message->setSortdate(now);
    message->setHistroyitem(item);
    item->setLastmodifydate(activityTime(item->orderid(), now));
    if (countsAsUnread)
        item->setUnread(item->unread() + 1);
    // Only a failed save is logged: a line for every message saved would bury the failures.
    if (const Error error = store->save(); !error.isNull())
        qCWarning(lcStore).noquote() << QStringLiteral("save chatmessage, error=%1").arg(error.description());
    return message;
}

qint64 StoreOperations::totalUnreadMsgCount(int kind)
{
    FetchRequest request(HistroyList::entityDescription());
    // Only rows that a driver has taken and that belong to the signed-in passenger count.
    request.isNotNull(HistroyList::Driverid).equal(HistroyList::Userid, CnLoginInfo::instance()->uid());
    // UnreadOrders leaves out the assistant, UnreadAssistant keeps only it, and any other kind
    // sums every row.
    if (kind == UnreadOrders)
        request.notEqual(HistroyList::Orderid, HistroyList::kAssistantOrderId);
    else if (kind == UnreadAssistant)
        request.equal(HistroyList::Orderid, HistroyList::kAssistantOrderId);
    return qint64(managedObjectContext()->sum(HistroyList::Unread, request));
}

void StoreOperations::setCurrentActiveOrderId(const QString& orderId)
{
    // An empty id is stored too, meaning no order on screen, and it leaves the relaunch keys as
    // they are.
    m_currentActiveOrderId = orderId;
    if (CnHelper::isEmpty(orderId))
        return;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // An order on screen needs no relaunch, so the kept keys go.
    defaults->removeObjectForKey(kOrderIdForLaunch);
    defaults->removeObjectForKey(kOrderInfoForLaunch);
    defaults->removeObjectForKey(kOrderAudioForLaunch);
    defaults->synchronize();
}

bool StoreOperations::saveCurrentActiveOrder()
{
    if (CnHelper::isEmpty(m_currentActiveOrderId))
        return false;
    const auto row = histroyItemForOrderId(m_currentActiveOrderId);
    // No row at all still counts as untaken, and the order is kept.
    if (row && !CnHelper::isEmpty(row->driverid()))
        return false;
    const CnLoginInfo* account = CnLoginInfo::instance();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(m_currentActiveOrderId, kOrderIdForLaunch);
    if (!CnHelper::isEmpty(account->audioFile()))
        defaults->setObjectForKey(account->audioFile(), kOrderAudioForLaunch);
    defaults->setObjectForKey(account->orderInfo(), kOrderInfoForLaunch);
    defaults->synchronize();
    return true;
}

void StoreOperations::setWaitingForPresent(bool waiting)
{
    // The signal fires only on a change from set to clear; clearing an already clear flag emits
    // nothing.
    const bool ended = m_waitingForPresent && !waiting;
    m_waitingForPresent = waiting;
    if (ended)
        Q_EMIT waitingForPresentEnded(QString());
}

void StoreOperations::checkUnHandledOrder()
{
    const CnLoginInfo* account = CnLoginInfo::instance();
    // Only a signed-in passenger, with both uid and token, has a kept order brought back.
    if (CnHelper::isEmpty(account->uid()) || CnHelper::isEmpty(account->token()))
        return;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString orderId = defaults->stringForKey(kOrderIdForLaunch);
    if (CnHelper::isEmpty(orderId))
        return;
    const auto row = histroyItemForOrderId(orderId);
    // An unknown or taken order leaves the keys in place and nothing is scheduled.
    if (!row || !CnHelper::isEmpty(row->driverid()))
        return;
    // The flag and the restored record are set before the timer can fire, since both run on the
    // main thread; the present comes kPresentDelayMs (1000 ms) later.
    Scheduler::instance()->singleShot(kPresentDelayMs, this, [this, orderId] { presentWaitingView(orderId); });
    m_waitingForPresent = true;
    if (defaults->contains(kOrderInfoForLaunch))
        CnLoginInfo::instance()->setOrderInfo(defaults->dictionaryForKey(kOrderInfoForLaunch));
    if (defaults->contains(kOrderAudioForLaunch))
        CnLoginInfo::instance()->setAudioFile(defaults->stringForKey(kOrderAudioForLaunch));
}

void StoreOperations::presentWaitingView(const QString& orderId)
{
    // A flag cleared before the timer fires drops the present.
    if (!m_waitingForPresent)
        return;
    const CnLoginInfo* account = CnLoginInfo::instance();
    const auto row = histroyItemForOrderId(orderId);
    // Shown only for a row owned by the signed-in passenger, with a presenter installed.
    const bool presentable = row && !CnHelper::isEmpty(account->uid()) && !CnHelper::isEmpty(account->token())
        && row->userid() == account->uid() && m_presenter;
    // Whether shown or not, the order is no longer about to be shown: a flag left set would park every
    // later acceptance, the waiting screen's own included.
    m_waitingForPresent = false;
    if (presentable)
        m_presenter->presentWaitingScreen(row);
    // The order id goes out only when the screen was shown; otherwise the text is empty.
    Q_EMIT waitingForPresentEnded(presentable ? orderId : QString());
}

} // namespace lantu
