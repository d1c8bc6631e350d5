#include "app/CnMsgSendCenter.h"

#include "app/Logging.h"
#include "app/store/ChatMessage.h"
#include "app/store/LocalStore.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"

#include <algorithm>

namespace lantu {

namespace {

// The caller info of a send: the number under which the sender keeps the screen and the row.
const QString kUserData = QStringLiteral("userdata");

} // namespace

CnMsgSendCenter::CnMsgSendCenter(QObject* parent)
    : QObject(parent)
{
}

CnMsgSendCenter::~CnMsgSendCenter() = default;

const MsgCallbackObject* CnMsgSendCenter::registrationOf(QObject* target)
{
    // Registrations of screens that are gone are dropped first, so their addresses name nobody.
    std::erase_if(m_cbObjectCollection, [](const MsgCallbackObject& entry) { return entry.target.isNull(); });
    if (!target)
        return nullptr;
    const auto found = std::find_if(m_cbObjectCollection.cbegin(), m_cbObjectCollection.cend(),
        [target](const MsgCallbackObject& entry) { return entry.target == target; });
    return found == m_cbObjectCollection.cend() ? nullptr : &*found;
}

bool CnMsgSendCenter::isRegistered(QObject* target) const
{
    return target
        && std::any_of(m_cbObjectCollection.cbegin(), m_cbObjectCollection.cend(),
            [target](const MsgCallbackObject& entry) { return entry.target == target; });
}

bool CnMsgSendCenter::isSending(const std::shared_ptr<ChatMessage>& message) const
{
    return message
        && std::any_of(m_pending.cbegin(), m_pending.cend(), [&message](const PendingSend& send) { return send.row == message; });
}

void CnMsgSendCenter::addCallbackCallback(QObject* target, MsgCallbackObject::Callback callback)
{
    if (m_unInit || !target)
        return;
    removeCallback(target);
    m_cbObjectCollection.push_back(MsgCallbackObject { target, std::move(callback) });
}

void CnMsgSendCenter::removeCallback(QObject* target)
{
    std::erase_if(m_cbObjectCollection,
        [target](const MsgCallbackObject& entry) { return entry.target.isNull() || entry.target == target; });
}

void CnMsgSendCenter::unInit()
{
    m_unInit = true;
    m_cbObjectCollection.clear();
}

void CnMsgSendCenter::sendMessageParamFileUserData(
    QObject* target, const QVariantMap& param, const QString& file, const std::shared_ptr<ChatMessage>& userData)
{
    if (!registrationOf(target))
        return;
    const qint64 sendId = m_nextSendId++;
    m_pending.insert(sendId, PendingSend { target, userData });
    CnNetworkEngine::sharedInstance()->sendMessageFileDelegateWithInfo(
        param, file, this, QVariantMap { { kUserData, sendId } });
}

std::optional<CnMsgSendCenter::PendingSend> CnMsgSendCenter::takePending(const QVariantMap& userInfo)
{
    const auto found = m_pending.constFind(userInfo.value(kUserData).toLongLong());
    if (found == m_pending.cend())
        return std::nullopt;
    PendingSend send = *found;
    m_pending.erase(found);
    return send;
}

void CnMsgSendCenter::cnNetworkEngineDataReceivedTagUserInfo(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    const std::optional<PendingSend> send = takePending(userInfo);
    if (!send)
        return;
    // The engine hands over only code 0 here; an answer that is not about this command cannot confirm the
    // message, and leaving it pending would show it as sending for ever.
    if (commandOf(data) != ServiceCommand::SendMessage) {
        finish(*send, ChatMessage::StateFailed, std::nullopt);
        return;
    }
    finish(*send, ChatMessage::StateDone, OutcomeSent);
}

void CnMsgSendCenter::cnNetworkEngineErrorTagUserInfo(
    CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag, const QVariantMap& userInfo)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    const std::optional<PendingSend> send = takePending(userInfo);
    if (!send)
        return;
    const bool closed = error.domain == ServiceError::kApiDomain && error.code == kClosedConversationCode;
    finish(*send, ChatMessage::StateFailed, closed ? std::optional<Outcome>(OutcomeClosed) : std::nullopt);
}

void CnMsgSendCenter::finish(const PendingSend& send, qint64 state, std::optional<Outcome> outcome)
{
    if (send.row) {
        send.row->setState(state);
        // A failed save keeps the change in memory for the store's next save; the screen already sees it.
        if (LocalStore* store = send.row->store()) {
            const Error saved = store->save();
            if (!saved.isNull())
                qCWarning(lcChat) << "message state not saved:" << saved.description();
        }
    }
    if (!outcome)
        return;
    const MsgCallbackObject* registration = registrationOf(send.target);
    if (!registration || !registration->callback)
        return;
    // A copy, since the screen may unregister from inside its call-back.
    const MsgCallbackObject::Callback callback = registration->callback;
    callback(*outcome);
}

} // namespace lantu
