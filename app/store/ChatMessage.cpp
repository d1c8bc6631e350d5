/*
 * Describes the ChatMessage entity to the store and links each message to its HistroyList owner.
 * The owner is held both as a row id, which the store sets on load through setOwnerFromStore, and
 * as a pointer, which is resolved from that id on first access. Setting the owner updates both and
 * marks the owner changed, so the store writes the owner column.
 */
#include "app/store/ChatMessage.h"

#include "app/store/FetchRequest.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"

namespace lantu {

ChatMessage::ChatMessage(Key)
    : StoreObject(entityDescription(), m_attributes)
{
}

std::shared_ptr<StoreObject> ChatMessage::create()
{
    return std::make_shared<ChatMessage>(Key());
}

const Entity& ChatMessage::entityDescription()
{
    using Kind = Entity::Kind;
    // Slot 1 in the store's tables; the attribute list must follow the Attribute enum order,
    // because values are indexed by those enum numbers; "histroyitem" is the owner column.
    static const Entity entity {
        1,
        QStringLiteral("ChatMessage"),
        {
            { QStringLiteral("msgside"), Kind::Integer },
            { QStringLiteral("msgtype"), Kind::Integer },
            { QStringLiteral("msgcontent"), Kind::Text },
            { QStringLiteral("msglocalpath"), Kind::Text },
            { QStringLiteral("additionalinfo"), Kind::Real },
            { QStringLiteral("date"), Kind::Real },
            { QStringLiteral("sortdate"), Kind::Real },
            { QStringLiteral("state"), Kind::Integer },
            { QStringLiteral("isread"), Kind::Boolean },
            { QStringLiteral("hasgps"), Kind::Boolean },
            { QStringLiteral("lat"), Kind::Real },
            { QStringLiteral("lon"), Kind::Real },
        },
        QStringLiteral("histroyitem"),
        &ChatMessage::create,
    };
    return entity;
}

std::shared_ptr<HistroyList> ChatMessage::histroyitem() const
{
    // Resolves only when an id is known and the message is attached to a store; the result is
    // cached in the mutable pointer.
    if (!m_histroyitem && m_histroyitemId != 0 && store())
        m_histroyitem = std::static_pointer_cast<HistroyList>(
            store()->objectWithId(HistroyList::entityDescription(), m_histroyitemId));
    return m_histroyitem;
}

void ChatMessage::setHistroyitem(const std::shared_ptr<HistroyList>& order)
{
    // Nothing changes on a deleted row or when the same owner is already set: the same non-null
    // pointer, or null with no id. Null while only an id is known still clears that id.
    if (isDeleted() || (order == m_histroyitem && (order || m_histroyitemId == 0)))
        return;
    m_histroyitem = order;
    // An owner with object id 0 leaves the id at 0; ownerId then reads the id from the pointer
    // once the owner has one.
    m_histroyitemId = order ? order->objectId() : 0;
    markChanged(kOwner);
}

std::shared_ptr<StoreObject> ChatMessage::owner() const
{
    // Returns only the pointer already loaded, without loading; FetchRequest falls back to ownerId
    // when it is null.
    return m_histroyitem;
}

qint64 ChatMessage::ownerId() const
{
    return m_histroyitem ? m_histroyitem->objectId() : m_histroyitemId;
}

FetchRequest ChatMessage::conversationRequest(const std::shared_ptr<HistroyList>& order)
{
    // Ties in sortdate fall to the request's row-id order.
    return FetchRequest(entityDescription()).belongsTo(order).sortBy(Sortdate);
}

} // namespace lantu
