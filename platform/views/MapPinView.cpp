/*
 * Holds how one annotation is drawn and passes every change to the map it sits on. Each setter
 * stores its value and asks that map to repaint, and frame and bringToFront defer to MapView's
 * frameOf and raise. While m_map is null, these do nothing or give an empty rect.
 */
#include "platform/views/MapPinView.h"

#include "platform/views/MapView.h"

#include <QPainter>

namespace lantu {

MapPinView::MapPinView(MapAnnotation* annotation, const Image& image)
    : m_annotation(annotation)
    , m_image(image)
{
}

void MapPinView::setImage(const Image& image)
{
    m_image = image;
    changed();
}

void MapPinView::setCenterOffset(const QPointF& offset)
{
    m_centerOffset = offset;
    changed();
}

void MapPinView::setHidden(bool hidden)
{
    m_hidden = hidden;
    changed();
}

QRectF MapPinView::frame() const
{
    return m_map ? m_map->frameOf(*this) : QRectF();
}

void MapPinView::bringToFront()
{
    if (m_map)
        m_map->raise(this);
}

Image MapPinView::defaultImage()
{
    // Built once on first use: a red dot with a white rim, painted at twice the pixels of its
    // 16-point size and tagged with pixel ratio 2.
    static const Image marker = [] {
        constexpr int kScale = 2;
        QImage bitmap(16 * kScale, 16 * kScale, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kScale, kScale);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0xe0, 0x40, 0x40));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.end();
        bitmap.setDevicePixelRatio(kScale);
        return Image(bitmap);
    }();
    return marker;
}

void MapPinView::changed()
{
    if (m_map)
        m_map->update();
}

} // namespace lantu
