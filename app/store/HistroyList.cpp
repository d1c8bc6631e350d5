/*
 * Maps an order row to its stored columns and runs the order's conversation queries through
 * LocalStore. The entity description lists the stored columns in the same order as the Attribute
 * enum, and its create function is the only route to a new row object, guarded by Key. Each
 * message helper builds a ChatMessage request narrowed to this order with belongsTo, then counts,
 * fetches or deletes through the given store. historyRequest only builds a request; running it is
 * left to the caller.
 */
#include "app/store/HistroyList.h"

#include "app/Logging.h"
#include "app/store/ChatMessage.h"
#include "app/store/FetchRequest.h"
#include "app/store/LocalStore.h"

namespace lantu {

// StoreObject keeps the values in m_attributes, one slot for each Attribute.
HistroyList::HistroyList(Key)
    : StoreObject(entityDescription(), m_attributes)
{
}

// The factory the entity description hands to the store, which makes every HistroyList object
// through it.
std::shared_ptr<StoreObject> HistroyList::create()
{
    return std::make_shared<HistroyList>(Key());
}

// Made on the first set; the getters check m_unstored for null instead, so reading never
// allocates.
HistroyList::Unstored& HistroyList::unstored()
{
    if (!m_unstored)
        m_unstored = std::make_unique<Unstored>();
    return *m_unstored;
}

const Entity& HistroyList::entityDescription()
{
    using Kind = Entity::Kind;
    // Built once, on the first call. The names follow the Attribute enum one to one: "orderid" is
    // slot Orderid (0) and "evaluateReamrk" is slot EvaluateReamrk (25). Adding or moving a column
    // means changing both lists together.
    static const Entity entity {
        0,
        QStringLiteral("HistroyList"),
        {
            { QStringLiteral("orderid"), Kind::Text },
            { QStringLiteral("userid"), Kind::Text },
            { QStringLiteral("from"), Kind::Text },
            { QStringLiteral("to"), Kind::Text },
            { QStringLiteral("orderdate"), Kind::Real },
            { QStringLiteral("lastmodifydate"), Kind::Real },
            { QStringLiteral("stime"), Kind::Real },
            { QStringLiteral("isdated"), Kind::Boolean },
            { QStringLiteral("pininfo"), Kind::Integer },
            { QStringLiteral("tips"), Kind::Integer },
            { QStringLiteral("lat"), Kind::Real },
            { QStringLiteral("lng"), Kind::Real },
            { QStringLiteral("paytype"), Kind::Integer },
            { QStringLiteral("driverid"), Kind::Text },
            { QStringLiteral("drivermobile"), Kind::Text },
            { QStringLiteral("drivername"), Kind::Text },
            { QStringLiteral("taxino"), Kind::Text },
            { QStringLiteral("driverlevel"), Kind::Real },
            { QStringLiteral("driverlevelup"), Kind::Real },
            { QStringLiteral("integrity"), Kind::Real },
            { QStringLiteral("acceptNum"), Kind::Integer },
            { QStringLiteral("goodNum"), Kind::Integer },
            { QStringLiteral("promInfo"), Kind::Text },
            { QStringLiteral("unread"), Kind::Integer },
            { QStringLiteral("comment"), Kind::Integer },
            { QStringLiteral("evaluateReamrk"), Kind::Text },
        },
        QString(),
        &HistroyList::create,
    };
    return entity;
}

qint64 HistroyList::unreadMessageCount(LocalStore* context) const
{
    // No store means no count, the same 0 as a failed count.
    if (!context)
        return 0;
    // shared_from_this() is const inside a const method, and the request needs the row as its
    // owner, so the const is cast away; nothing is written through it.
    const auto self = std::const_pointer_cast<StoreObject>(shared_from_this());
    Error error;
    const qint64 count = context->count(
        FetchRequest(ChatMessage::entityDescription()).belongsTo(self).equal(ChatMessage::Isread, false), &error);
    // The count is returned even after the warning; the log carries the error's description and
    // its "message" entry.
    if (!error.isNull())
        qCWarning(lcStore).noquote() << QStringLiteral("Error getting unread count: %1, %2")
                                            .arg(error.description(),
                                                error.userInfo.value(QStringLiteral("message")).toString());
    return count;
}

void HistroyList::setReadExceptAudio(LocalStore* context)
{
    if (!context)
        return;
    // Only messages that are still unread and are not voice are fetched, so already-read rows are
    // not marked again.
    const auto messages = context->fetch<ChatMessage>(FetchRequest(ChatMessage::entityDescription())
                                                          .belongsTo(shared_from_this())
                                                          .notEqual(ChatMessage::Msgtype, ChatMessage::TypeVoice)
                                                          .equal(ChatMessage::Isread, false));
    for (const std::shared_ptr<ChatMessage>& message : messages)
        message->setIsread(true);
    // A single save writes every change in one transaction.
    context->save();
}

void HistroyList::removeAllSystemMsg(LocalStore* context)
{
    if (!context)
        return;
    // Every system-side message of this order, read or not.
    const auto messages = context->fetchObjects(FetchRequest(ChatMessage::entityDescription())
                                                    .belongsTo(shared_from_this())
                                                    .equal(ChatMessage::Msgside, ChatMessage::SideSystem));
    for (const std::shared_ptr<StoreObject>& message : messages)
        context->deleteObject(message);
    context->save();
}

QList<std::shared_ptr<ChatMessage>> HistroyList::messages(LocalStore* context) const
{
    if (!context)
        return {};
    auto self = std::static_pointer_cast<HistroyList>(std::const_pointer_cast<StoreObject>(shared_from_this()));
    // The order of the conversation comes from conversationRequest.
    return context->fetch<ChatMessage>(ChatMessage::conversationRequest(self));
}

FetchRequest HistroyList::historyRequest(const QString& userId)
{
    // Keeps the passenger's own orders that have a driver or are booked, leaving out the
    // assistant. For example, an unbooked order with no driver is left out. The list is sorted by
    // lastmodifydate with the latest first, and a following list reads it ten rows at a time.
    return FetchRequest(entityDescription())
        .equal(Userid, userId)
        .notEqual(Orderid, kAssistantOrderId)
        .anyOf({ FetchRequest(entityDescription()).isNotNull(Driverid),
            FetchRequest(entityDescription()).equal(Isdated, true) })
        .sortBy(Lastmodifydate, false)
        .batchSize(10);
}

} // namespace lantu
