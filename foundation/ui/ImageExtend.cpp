/*
 * Draws an image's bitmap onto a new clear canvas of the given size, rounded up to whole pixels,
 * scaled by one factor so it fits inside and centred.
 */
#include "foundation/ui/ImageExtend.h"

#include <QPainter>
#include <QtMath>

namespace lantu {

Image ImageExtend::imageScaledToSize(const Image& image, const QSizeF& size)
{
    QImage canvas(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage& bitmap = image.bitmap();
    if (bitmap.isNull() || canvas.isNull())
        return Image(canvas);
    const qreal w = bitmap.width();
    const qreal h = bitmap.height();
    // The smaller ratio keeps the aspect: a 200×100 bitmap in 50×50 gives scale 0.25, drawn 50×25
    // at offset (0, 12).
    const qreal scale = qMin(size.width() / w, size.height() / h);
    const QRectF target(
        int((size.width() - w * scale) / 2), int((size.height() - h * scale) / 2), w * scale, h * scale);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, bitmap, QRectF(bitmap.rect()));
    painter.end();
    return Image(canvas);
}

} // namespace lantu
