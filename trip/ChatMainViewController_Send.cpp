/*
 * Turns the passenger's own text, photo and voice input into stored chat messages and hands them
 * to the sender service. Each message is first written to the store by storeOwnMessage, then send
 * passes it to m_services.sender with params built from commonParams. msgCallback reports the
 * outcome. clickForResend sends a failed message again, and onReceivePushData raises the chat list
 * when a push belongs to this order.
 */
#include "trip/ChatMainViewController.h"

#include "app/CnMsgSendCenter.h"
#include "app/MessageRinger.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "trip/ChatControlView.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatSendRules.h"
#include "trip/ChatTableHeadView.h"
#include "trip/ConversationVoice.h"
#include <QListView>
#include <QPushButton>

namespace lantu {

// Dereferences m_histroyListItem, so every caller checks it first.
QVariantMap ChatMainViewController::commonParams() const
{
    return ChatSendRules::commonParams(CnLoginInfo::instance()->uid(), *m_histroyListItem, m_orderId);
}

std::shared_ptr<ChatMessage> ChatMainViewController::storeOwnMessage(
    const QString& content, int type, const QString& path, const QVariant& additionalInfo)
{
    // Returns null without a store or an order; send then skips the null message, so nothing goes
    // out.
    if (!m_services.store || !m_histroyListItem)
        return nullptr;
    return m_services.store->addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
        { .content = content,
            .side = ChatMessage::SidePassenger,
            .type = type,
            .mediaPath = path,
            .additionalInfo = additionalInfo,
            .upTime = Scheduler::instance()->nowSeconds(),
            .item = m_histroyListItem,
            .isReceive = false });
}

void ChatMainViewController::send(
    const QVariantMap& params, const QString& file, const std::shared_ptr<ChatMessage>& message)
{
    if (m_services.sender && message)
        m_services.sender->sendMessageParamFileUserData(this, params, file, message);
}

void ChatMainViewController::toastInView(const char* text)
{
    CnToastView::toastInViewWithText(this, Localization::text(text));
}

void ChatMainViewController::chatControlPannelSendMessage(ChatControlView*, const QString& text)
{
    if (text.isEmpty() || !m_histroyListItem)
        return;
    // Stored before sending, so the message is in the list even if sending fails.
    const std::shared_ptr<ChatMessage> message = storeOwnMessage(text, ChatMessage::TypeText, QString(), 0.0);
    send(ChatSendRules::textParams(commonParams(), text), QString(), message);
    Analytics::instance()->event(QStringLiteral("SendText"));
}

void ChatMainViewController::chatControlPannelTakePhoto(ChatControlView*, const QString& path, bool landscape)
{
    if (!m_histroyListItem)
        return;
    const std::shared_ptr<ChatMessage> message
        = storeOwnMessage(path, ChatMessage::TypePicture, path, landscape ? 2 : 1);
    send(ChatSendRules::photoParams(commonParams()), path, message);
}

void ChatMainViewController::chatControlPannelPhotoUnreadable(ChatControlView*)
{
    toastInView(kPictureUnreadableText);
}

void ChatMainViewController::msgCallback(int outcome)
{
    // Any result other than sent is reported as a closed conversation.
    if (outcome != CnMsgSendCenter::OutcomeSent) {
        toastInView(kClosedConversationText);
        return;
    }
    if (!MessageRinger::isMuted())
        SystemSound::instance()->playSystemSound(m_msgSentId);
}

// Only an own message that failed and is not already on its way goes again.
void ChatMainViewController::clickForResend(int row)
{
    const std::shared_ptr<ChatMessage> message = m_model ? m_model->messageAt(row) : nullptr;
    if (!message || !m_histroyListItem || !m_services.store)
        return;
    const bool sending = m_services.sender && m_services.sender->isSending(message);
    if (!ChatSendRules::canResend(*message, sending))
        return;
    const ChatSendRules::Request request = ChatSendRules::resendRequest(*message, commonParams());
    // Marked pending and saved before sending, so the list shows it as going again.
    message->setState(ChatMessage::StatePending);
    m_services.store->managedObjectContext()->save();
    send(request.params, request.file, message);
}

void ChatMainViewController::onReceivePushData(const QVariantMap& result)
{
    refreshBackButton();
    if (!m_histroyListItem)
        return;
    QString orderId = result.value(QStringLiteral("oid")).toString();
    // A push without an order id belongs to the assistant conversation.
    if (orderId.isEmpty())
        orderId = HistroyList::kAssistantOrderId;
    // A push for another order only refreshes the back button.
    if (orderId != m_histroyListItem->orderid())
        return;
    // The list rises over the payment bar: the amount field gives up the keyboard first.
    if (m_infoHeader)
        m_infoHeader->hidePayKeyBoard();
    showChatTable(true, true);
}

void ChatMainViewController::refreshBackButton()
{
    if (m_isAssistant || m_isNewRoom || !m_services.store)
        return;
    // Unread messages on other orders give the back button its history image; otherwise it shows
    // plain text.
    if (m_services.store->totalUnreadMsgCount(StoreOperations::UnreadOrders) != 0)
        setBackButtonItemImg_normalImg_downImg_tip(
            Localization::text("返回"), QString(), QString(), QStringLiteral("history.png"));
    else
        setBackButtonItem(Localization::text("返回"));
}

} // namespace lantu
