#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace lantu {

class ChatMessage;
class HistroyList;

// What the conversation sends for a message (ServiceCommand::SendMessage through the chat-message sender):
// "pid" always; "oid" (the screen's order id) and "did" (when the order has a driver) in a driver's order,
// never in the assistant's; then the kind's fields: "type" 1 and "txt", "type" 2 and "length" in whole
// seconds with the clip, "type" 3 with the picture. Also which stored messages may go again, and the sweep
// that turns messages left "sending" by an earlier run into failed ones. Stateless; main thread.
class ChatSendRules final
{
public:
    struct Request
    {
        QVariantMap params;
        QString file;
    };
    using IsSending = std::function<bool(const std::shared_ptr<ChatMessage>&)>;

    static QVariantMap commonParams(const QString& uid, const HistroyList& order, const QString& orderId);
    static QVariantMap textParams(QVariantMap common, const QString& text);
    static QVariantMap voiceParams(QVariantMap common, double lengthSeconds);
    static QVariantMap photoParams(QVariantMap common);

    // Only an own message that failed and is not on its way may go again; a received one that failed (its
    // file never came) never goes out.
    static bool canResend(const ChatMessage& message, bool sending);
    // The message's request again, by its type; one of no known type carries no "type" and no file.
    static Request resendRequest(const ChatMessage& message, const QVariantMap& common);

    // Own messages still marked sending that the sender is not sending: an earlier run ended before their
    // outcome came. They become failed, so they can go again; the rows changed (the caller saves).
    static QList<std::shared_ptr<ChatMessage>> markUnsentFailed(
        const QList<std::shared_ptr<ChatMessage>>& messages, const IsSending& isSending);

private:
    ChatSendRules() = delete;
};

} // namespace lantu
