#pragma once

#include "app/MsgCallbackObject.h"
#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace lantu {

class ChatMessage;

// Sends the passenger's chat messages (ServiceCommand::SendMessage, a form request on the service client's
// one-at-a-time queue) on behalf of the conversation screens, and records each message's outcome on its stored row:
// state 1 when the service took it, 3 when it did not, saved at once. A screen registers itself with a
// call-back and sends only while it is registered; the call-back hears of a sent message (0) and of the
// refusal 3015 (1). A message keeps its row alive until its outcome is recorded, whatever happens to the
// screen meanwhile. Owned by the application object for the whole run; main thread only.
class CnMsgSendCenter final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT

public:
    static constexpr qint64 kClosedConversationCode = 3015;
    enum Outcome { OutcomeSent = 0, OutcomeClosed = 1 };

    explicit CnMsgSendCenter(QObject* parent = nullptr);
    ~CnMsgSendCenter() override;
    Q_DISABLE_COPY_MOVE(CnMsgSendCenter)

    // Registers the screen, replacing an earlier registration of the same screen.
    void addCallbackCallback(QObject* target, MsgCallbackObject::Callback callback);
    void removeCallback(QObject* target);
    // Sends the parameters (and the file, when one is given) for a registered screen; for a screen that is
    // not registered nothing is sent and the row keeps its state.
    void sendMessageParamFileUserData(
        QObject* target, const QVariantMap& param, const QString& file, const std::shared_ptr<ChatMessage>& userData);
    // Removes every registration for good: later registrations and sends do nothing. Messages in flight
    // still get their outcome recorded.
    void unInit();

    bool isRegistered(QObject* target) const;
    // Whether the row's message is on its way: sent and its outcome not recorded yet.
    bool isSending(const std::shared_ptr<ChatMessage>& message) const;

    void cnNetworkEngineDataReceivedTagUserInfo(
        CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo) override;
    void cnNetworkEngineErrorTagUserInfo(
        CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag, const QVariantMap& userInfo) override;

private:
    struct PendingSend
    {
        QPointer<QObject> target;
        std::shared_ptr<ChatMessage> row;
    };

    const MsgCallbackObject* registrationOf(QObject* target);
    std::optional<PendingSend> takePending(const QVariantMap& userInfo);
    void finish(const PendingSend& send, qint64 state, std::optional<Outcome> outcome);

    std::vector<MsgCallbackObject> m_cbObjectCollection;
    bool m_unInit = false;
    QHash<qint64, PendingSend> m_pending;
    qint64 m_nextSendId = 1;
};

} // namespace lantu
