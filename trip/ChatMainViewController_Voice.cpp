/*
 * Connects the chat control's record and play events to the ConversationVoice helper and shows
 * what it reports. The control's start and finish go to m_voice. m_voice calls back to show or
 * hide the recording overlay and its peak image, to toast, and to mark the message that is
 * playing. A finished clip is stored and sent like any other own message.
 */
#include "trip/ChatMainViewController.h"

#include "app/store/ChatMessage.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/views/ImageView.h"
#include "trip/ChatControlView.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatSendRules.h"
#include "trip/ConversationVoice.h"
#include <QFile>
#include <QListView>
#include <QPushButton>

namespace lantu {

void ChatMainViewController::chatControlPannelRecordDidStart(ChatControlView*)
{
    m_voice->recordDidStart();
}

void ChatMainViewController::chatControlPannelRecordDidFinished(ChatControlView*)
{
    m_voice->recordDidFinish();
}

void ChatMainViewController::clickForAudioPlayAtIndex(int row)
{
    m_voice->clickForAudioPlay(m_model->messageAt(row));
}

void ChatMainViewController::voiceRecordingDidStart()
{
    // The peak image is cleared so the previous recording's last level is not shown.
    m_speakPeakView->setImage(Image());
    m_speakBgView->show();
    // Recording raises the chat list.
    showChatTable(true, true);
}

void ChatMainViewController::voicePeakDidChange(const QString& imageName)
{
    // An empty name shows no peak image.
    m_speakPeakView->setImage(imageName.isEmpty() ? Image() : Image::named(imageName));
}

void ChatMainViewController::voiceRecordingDidEnd()
{
    m_speakBgView->hide();
}

void ChatMainViewController::voiceToast(const QString& text, ToastPlace place)
{
    // Toasts over this screen or over the whole window, as the voice helper asks.
    if (place == ToastPlace::View)
        CnToastView::toastInViewWithText(this, text);
    else
        CnToastView::showToastText(window(), text);
}

// Without its order row the conversation has nowhere to keep the clip, so its file goes too.
void ChatMainViewController::voiceClipDidFinish(const QString& amrPath, double seconds)
{
    if (!m_histroyListItem) {
        QFile::remove(amrPath);
        return;
    }
    // The clip's length in seconds is stored with the message and also sent in its params.
    const std::shared_ptr<ChatMessage> message = storeOwnMessage(amrPath, ChatMessage::TypeVoice, amrPath, seconds);
    send(ChatSendRules::voiceParams(commonParams(), seconds), amrPath, message);
    Analytics::instance()->event(QStringLiteral("SendVoice"));
}

void ChatMainViewController::voicePlayingDidChange(const std::shared_ptr<ChatMessage>& message)
{
    // The model marks the playing row, then the pulse clock is updated.
    m_model->setPlayingMessage(message);
    updatePulseClock();
}

} // namespace lantu
