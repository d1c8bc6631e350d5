/*
 * Measures text, makes named images resizable, and paints pictures for sharing: the app's windows
 * or a given bitmap, with a second image drawn 64 points below the given rectangle. Both pictures
 * are painted on an opaque black canvas sized in pixels from points and the screen scale.
 */
#include "foundation/ui/CnHelperViews.h"

#include "foundation/CnHelper.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <QFontMetricsF>
#include <QPainter>

namespace lantu {

namespace {

// The phone put pictures taken for sharing this far below the top of the screen.
constexpr qreal kCoverOffset = 64;

QImage opaqueCanvas(const QSizeF& points, qreal scale)
{
    // Pixels are points times scale, and the device pixel ratio lets painting stay in points: 320
    // × 568 points at scale 2 makes 640 × 1136 pixels.
    QImage canvas((points * scale).toSize(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::black);
    return canvas;
}

} // namespace

QSizeF CnHelperViews::getAutoSizeFont(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    // Width is the one-line advance, height the font's line height.
    return { metrics.horizontalAdvance(text), metrics.height() };
}

QSizeF CnHelperViews::getAutoSizeConstraintFont(const QString& text, const QSizeF& constraint, const QFont& font)
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(QPointF(0, 0), constraint), Qt::TextWordWrap, text).size();
}

Image CnHelperViews::resizeSourceWithImageNameWithInsets(const QString& name, const QMarginsF& insets)
{
    return resizeSourceWithImageWithInsets(Image::named(name), insets);
}

Image CnHelperViews::resizeSourceWithImageWithInsets(const Image& image, const QMarginsF& insets)
{
    // When the system version number is 5.0 or higher, the insets cap all four sides; otherwise
    // only the left and top caps count, truncated to whole points.
    if (CnHelper::systemVersionNumber() >= 5.0)
        return image.resizableImageWithCapInsets(insets);
    return image.stretchableImageWithLeftCapWidthTopCapHeight(int(insets.left()), int(insets.top()));
}

Image CnHelperViews::screenShotWithRect(const Image& image, const QRectF& rect)
{
    const QRect screen = Screen::bounds();
    QImage canvas = opaqueCanvas(screen.size(), Screen::scale());
    QPainter painter(&canvas);
    const QList<Window*> windows = Window::windows();
    // Windows are drawn relative to the first one, which lands at the canvas origin.
    const QPoint origin = windows.isEmpty() ? QPoint() : windows.first()->pos();
    for (Window* window : windows) {
        // save and restore give each window's render the same painter state.
        painter.save();
        window->render(
            &painter, window->pos() - origin, QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.restore();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image.drawInRect(&painter, rect.translated(0, kCoverOffset));
    painter.end();
    return Image(canvas);
}

Image CnHelperViews::coverBitmapCoverImgCoverFrame(const Image& bitmap, const Image& cover, const QRectF& frame)
{
    const QRectF bounds(QPointF(0, 0), bitmap.size());
    // A frame that is not wholly inside the bitmap's bounds returns the bitmap untouched.
    if (!bounds.contains(frame))
        return bitmap;
    QImage canvas = opaqueCanvas(bitmap.size(), Screen::scale());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    bitmap.drawInRect(&painter, bounds);
    cover.drawInRect(&painter, frame.translated(0, kCoverOffset));
    painter.end();
    return Image(canvas);
}

} // namespace lantu
