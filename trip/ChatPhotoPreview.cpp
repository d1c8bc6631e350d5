/*
 * Shows one picture over its parent window. The constructor covers the window's area. setImage
 * resets the zoom. The wheel and a pinch both go through setZoom, which bounds the factor and
 * repaints. paintEvent draws the fitted picture scaled by the zoom about the widget's centre, and
 * a mouse release inside the widget emits tapped.
 */
#include "trip/ChatPhotoPreview.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace lantu {

ChatPhotoPreview::ChatPhotoPreview(QWidget* window)
    : QWidget(window)
{
    // Each paint fills the whole rect black first, so Qt need not erase the background before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (window)
        setGeometry(window->rect());
}

void ChatPhotoPreview::setImage(const QImage& image)
{
    m_image = image;
    m_zoom = 1;
    update();
}

void ChatPhotoPreview::setZoom(qreal zoom)
{
    // The bound keeps the picture from shrinking below fitted: 1.9 × 1.1 = 2.09 becomes 2.0, and
    // 0.95 becomes 1.
    m_zoom = qBound(1.0, zoom, kMaximumZoom);
    update();
}

void ChatPhotoPreview::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units, and each whole notch multiplies the zoom by 1.1. Deltas under a
    // notch truncate to zero and are ignored.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setZoom(m_zoom * std::pow(1.1, steps));
    event->accept();
}

bool ChatPhotoPreview::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change, so 0.1 grows the zoom by 10%. Returning
            // true keeps the gesture from the base class.
            setZoom(m_zoom * (1 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

void ChatPhotoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 1000×500 picture in a 400×400 widget fits as 400×200, and at zoom 2 it becomes 800×400.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio) * m_zoom;
    // When the zoomed picture is larger than the widget, the origin goes negative, so the overflow
    // is cut equally on both sides.
    const QRectF frame(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(frame, m_image);
}

void ChatPhotoPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace lantu
