#include "trip/ChatPhotoPreview.h"

#include <QMouseEvent>
#include <QPainter>

namespace lantu {

ChatPhotoPreview::ChatPhotoPreview(QWidget* window)
    : QWidget(window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (window)
        setGeometry(window->rect());
}

void ChatPhotoPreview::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ChatPhotoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF frame(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(frame, m_image);
}

void ChatPhotoPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace lantu
