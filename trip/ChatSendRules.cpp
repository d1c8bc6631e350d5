/*
 * Builds the parameter maps sent for each message kind and decides which stored messages may go
 * again. commonParams gives the shared fields. textParams, voiceParams and photoParams take that
 * map by value and add the kind's fields to their own copy. resendRequest rebuilds a failed
 * message's request the same way from its stored content and local file. markUnsentFailed turns
 * own pending messages the sender is not holding into failed ones, which canResend then accepts.
 */
#include "trip/ChatSendRules.h"

#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "foundation/CnHelper.h"
#include "trip/ChatCellGeometry.h"

namespace lantu {

QVariantMap ChatSendRules::commonParams(const QString& uid, const HistroyList& order, const QString& orderId)
{
    QVariantMap params { { QStringLiteral("pid"), uid } };
    // The assistant's conversation is recognised by its fixed order id and carries only the
    // passenger id.
    if (order.orderid() == HistroyList::kAssistantOrderId)
        return params;
    // The screen's order id is sent; the order's own id only tells the assistant's conversation
    // apart.
    params.insert(QStringLiteral("oid"), orderId);
    // When CnHelper reports the driver id empty, the key is left out rather than sent blank.
    if (!CnHelper::isEmpty(order.driverid()))
        params.insert(QStringLiteral("did"), order.driverid());
    return params;
}

QVariantMap ChatSendRules::textParams(QVariantMap common, const QString& text)
{
    common.insert(QStringLiteral("type"), int(ChatMessage::TypeText));
    common.insert(QStringLiteral("txt"), text);
    return common;
}

QVariantMap ChatSendRules::voiceParams(QVariantMap common, double lengthSeconds)
{
    common.insert(QStringLiteral("type"), int(ChatMessage::TypeVoice));
    // The length is rounded by ChatCellGeometry::voiceSeconds, the same figure the voice bubble
    // shows.
    common.insert(QStringLiteral("length"), ChatCellGeometry::voiceSeconds(lengthSeconds));
    return common;
}

QVariantMap ChatSendRules::photoParams(QVariantMap common)
{
    common.insert(QStringLiteral("type"), int(ChatMessage::TypePicture));
    return common;
}

bool ChatSendRules::canResend(const ChatMessage& message, bool sending)
{
    return message.msgside() == ChatMessage::SidePassenger && message.state() == ChatMessage::StateFailed && !sending;
}

ChatSendRules::Request ChatSendRules::resendRequest(const ChatMessage& message, const QVariantMap& common)
{
    switch (message.msgtype()) {
    case ChatMessage::TypeText:
        return { textParams(common, message.msgcontent()), QString() };
    case ChatMessage::TypeVoice:
        // The message's additionalinfo is taken as the clip length in seconds, and its local file
        // goes back with the request.
        return { voiceParams(common, message.additionalinfo()), message.msglocalpath() };
    case ChatMessage::TypePicture:
        return { photoParams(common), message.msglocalpath() };
    default:
        // An unknown type resends the common fields alone.
        return { common, QString() };
    }
}

QList<std::shared_ptr<ChatMessage>> ChatSendRules::markUnsentFailed(
    const QList<std::shared_ptr<ChatMessage>>& messages, const IsSending& isSending)
{
    QList<std::shared_ptr<ChatMessage>> changed;
    for (const std::shared_ptr<ChatMessage>& message : messages) {
        // isSending is asked last, so it is called only for own pending messages.
        if (message->msgside() != ChatMessage::SidePassenger || message->state() != ChatMessage::StatePending
            || isSending(message))
            continue;
        // The state changes in place on the shared message, so every holder of the pointer sees
        // it. The returned list is what still needs saving.
        message->setState(ChatMessage::StateFailed);
        changed.append(message);
    }
    return changed;
}

} // namespace lantu
