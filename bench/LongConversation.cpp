/*
 * Writes conversations into the store for the benchmarks. create() inserts a conversation row,
 * adds count messages through add() and saves once, while add() alone leaves saving to its caller.
 * Each message's fields follow from its index alone; only the sort date comes from a counter kept
 * across all of this object's conversations.
 */
#include "bench/LongConversation.h"

#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "platform/Json.h"

#include <QStringList>
#include <QVariantMap>

namespace lantu {

namespace {

QString systemText(int i)
{
    QVariantList actions;
    // Index 5 gives one action, index 3 gives three, and a multiple of 4 gives none.
    for (int a = 0; a < i % 4; ++a)
        actions.append(QVariantMap { { "type", a % 3 }, { "aid", "10086" }, { "title", QStringLiteral("按钮") } });
    return QString::fromUtf8(Json::serialize(
        QVariantMap { { "msg", QStringLiteral("司机已到达上车地点，请尽快上车。") }, { "action", actions } }));
}

} // namespace

LongConversation::LongConversation(StoreOperations* store, QString photoPath)
    : m_store(store)
    , m_photoPath(std::move(photoPath))
{
}

QString LongConversation::textOf(int i)
{
    static const QStringList lines { QStringLiteral("好的"), QStringLiteral("我在路口等您，穿红色外套"),
        QStringLiteral("师傅您好，我这边有两个大箱子，麻烦您到了以后帮忙放一下后备箱，谢谢！"),
        QStringLiteral("马上到") };
    // The index is appended, so no two indices give the same text: index 5 gives the second line
    // followed by 5.
    return lines.at(i % lines.size()) + QString::number(i);
}

std::shared_ptr<HistroyList> LongConversation::create(const QString& orderId, const QString& userId, int count)
{
    LocalStore* context = m_store->managedObjectContext();
    auto row = context->insertNewObject<HistroyList>();
    row->setOrderid(orderId);
    row->setUserid(userId);
    row->setDriverid(QStringLiteral("d1"));
    for (int i = 0; i < count; ++i)
        add(row, i);
    context->save();
    return row;
}

std::shared_ptr<ChatMessage> LongConversation::add(const std::shared_ptr<HistroyList>& row, int i)
{
    auto message = m_store->managedObjectContext()->insertNewObject<ChatMessage>();
    // Kinds 0 to 2 are type 1 (kind 2 with hasgps). Kinds 3 and 4 are type 2 with i % 60 as
    // additional info, kinds 5 and 6 are type 3 with the photo, and kind 7 is type 0 on side 0.
    // The others alternate sides 1 and 2 with i.
    const int kind = i % 8;
    message->setMsgside(kind == 7 ? 0 : 1 + i % 2);
    message->setMsgtype(kind == 7 ? 0 : kind < 3 ? 1 : kind < 5 ? 2 : 3);
    message->setMsgcontent(kind == 7 ? systemText(i) : textOf(i));
    message->setHasgps(kind == 2);
    message->setMsglocalpath(kind == 5 || kind == 6 ? m_photoPath : QString());
    message->setAdditionalinfo(kind == 3 || kind == 4 ? double(i % 60) : kind == 5 ? 2.0 : 1.0);
    message->setDate(1'700'000'000.0 + i * 50.0);
    // The sort date rises with each message across all conversations, so each added message comes
    // after every earlier one.
    message->setSortdate(++m_sortdate);
    message->setState(1);
    message->setIsread(true);
    message->setHistroyitem(row);
    return message;
}

} // namespace lantu
