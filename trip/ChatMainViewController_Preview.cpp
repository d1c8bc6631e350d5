/*
 * Shows a chat picture full-window and fades it in and out. clickForPhotoAtIndex reads the
 * message's local file sized for the window. It then creates the preview once, on the top-level
 * window, and calls showPreViewImage. A tap on the preview calls hidePreViewImage. The status bar
 * is turned off while the preview shows and on again once the fade-out ends.
 */
#include "trip/ChatMainViewController.h"

#include "app/store/ChatMessage.h"
#include "platform/views/View.h"
#include "trip/ChatControlView.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatPhotoPreview.h"
#include "trip/ChatPicture.h"
#include "trip/ConversationVoice.h"
#include <QListView>
#include <QPushButton>

namespace lantu {

QWidget* ChatMainViewController::photoPreview() const
{
    return m_preview;
}

// A picture that cannot be read opens no preview.
void ChatMainViewController::clickForPhotoAtIndex(int row)
{
    const std::shared_ptr<ChatMessage> message = m_model->messageAt(row);
    QWidget* top = window();
    if (!message || !top)
        return;
    // The picture is read for the window's size in device pixels; for example, a 375×667 window at
    // ratio 2 asks for 750×1334.
    const QImage image = ChatPicture::readForDrawing(message->msglocalpath(), top->size() * top->devicePixelRatio());
    if (image.isNull())
        return;
    if (!m_preview) {
        // Parented to the top-level window rather than this screen, so it covers everything. The
        // tap connection is made only this once.
        m_preview = new ChatPhotoPreview(top);
        connect(m_preview, &ChatPhotoPreview::tapped, this, &ChatMainViewController::hidePreViewImage);
    }
    m_preview->setImage(image);
    showPreViewImage();
}

void ChatMainViewController::showPreViewImage()
{
    if (!m_preview)
        return;
    if (m_services.enableStatusBar)
        m_services.enableStatusBar(false);
    // Fills its parent on every show, in case the window was resized since the last one.
    m_preview->setGeometry(m_preview->parentWidget()->rect());
    View::setAlpha(m_preview, 0);
    m_preview->show();
    m_preview->raise();
    // Each call replaces the stored animation. The lambda captures the pointer rather than this
    // screen.
    m_previewFade = Animation::run(m_preview, kPreviewFadeMs, QEasingCurve::InOutQuad,
        [preview = m_preview](qreal p) { View::setAlpha(preview, p); });
}

void ChatMainViewController::hidePreViewImage()
{
    if (!m_preview)
        return;
    // Fades the other way and only hides the preview once the fade ends.
    m_previewFade = Animation::run(
        m_preview, kPreviewFadeMs, QEasingCurve::InOutQuad,
        [preview = m_preview](qreal p) { View::setAlpha(preview, 1 - p); },
        [preview = m_preview, enableStatusBar = m_services.enableStatusBar] {
            preview->hide();
            // Drops the held picture so it is not kept in memory between previews.
            preview->setImage(QImage());
            // The callback captured when the fade started is the one used to turn the status bar
            // back on.
            if (enableStatusBar)
                enableStatusBar(true);
        });
}

} // namespace lantu
