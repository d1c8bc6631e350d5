/*
 * Loads named images from the resource folder, trying an SVG rendered at the screen's scale first,
 * then a PNG, then the name as given. Each named image is cached per name and scale. A cap-inset
 * image is a copy with insets set, and drawing it splits both source and target into a
 * three-by-three grid.
 */
#include "platform/views/Image.h"

#include "platform/views/Screen.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QSvgRenderer>

namespace lantu {

namespace {

const QString kResourceFolder = QStringLiteral(":/images/");

// Strips a known extension so that "x.png" and "x" find the same files; each listed suffix is four
// characters long, hence chopped(4).
QString baseName(const QString& name)
{
    for (const char* suffix : { ".png", ".jpg", ".svg" }) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return name.chopped(4);
    }
    return name;
}

QImage renderSvg(const QString& path, qreal scale)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSizeF points = renderer.defaultSize();
    // The pixel size is the SVG's default size times the scale, so 24×24 at scale 2 gives 48×48;
    // the ratio set below makes size() report 24×24 again.
    QImage bitmap((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    renderer.render(&painter);
    painter.end();
    bitmap.setDevicePixelRatio(scale);
    return bitmap;
}

QImage loadNamed(const QString& name, qreal scale)
{
    const QString base = kResourceFolder + baseName(name);
    if (QFile::exists(base + QStringLiteral(".svg")))
        return renderSvg(base + QStringLiteral(".svg"), scale);
    // Without an SVG, the PNG of the base name is tried, then the name exactly as given, which is
    // how ".jpg" names are found.
    for (const QString& path : QStringList { base + QStringLiteral(".png"), kResourceFolder + name }) {
        QImage bitmap(path);
        if (!bitmap.isNull())
            return bitmap;
    }
    return {};
}

} // namespace

Image::Image(QImage bitmap)
    : m_bitmap(std::move(bitmap))
{
}

Image Image::named(const QString& name)
{
    if (name.isEmpty())
        return {};
    // The key includes the scale, so the same name at another display scale is loaded afresh; a
    // miss is cached as a null image as well.
    static QHash<QString, QImage> cache;
    const qreal scale = Screen::scale();
    const QString key = name + QLatin1Char('@') + QString::number(scale);
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, loadNamed(name, scale));
    return Image(*it);
}

QSizeF Image::size() const
{
    return m_bitmap.deviceIndependentSize();
}

Image Image::resizableImageWithCapInsets(const QMarginsF& capInsets) const
{
    Image resized(*this);
    resized.m_capInsets = capInsets;
    resized.m_resizable = true;
    return resized;
}

Image Image::stretchableImageWithLeftCapWidthTopCapHeight(int leftCapWidth, int topCapHeight) const
{
    const QSizeF points = size();
    // The right cap is what remains after the left cap and one stretching point: a 20-point-wide
    // image with left cap 9 gets right cap 10, and a zero left cap leaves the right cap 0.
    const qreal right = leftCapWidth > 0 ? qMax<qreal>(points.width() - leftCapWidth - 1, 0) : 0;
    const qreal bottom = topCapHeight > 0 ? qMax<qreal>(points.height() - topCapHeight - 1, 0) : 0;
    return resizableImageWithCapInsets(QMarginsF(leftCapWidth, topCapHeight, right, bottom));
}

void Image::drawInRect(QPainter* painter, const QRectF& rect) const
{
    if (isNull() || rect.isEmpty())
        return;
    if (!m_resizable || m_capInsets.isNull()) {
        painter->drawImage(rect, m_bitmap);
        return;
    }
    const qreal ratio = m_bitmap.devicePixelRatio();
    const QSizeF points = size();
    // Caps wider than the target shrink evenly so that they never overlap.
    const qreal shrinkX = qMin<qreal>(1.0, rect.width() / qMax<qreal>(m_capInsets.left() + m_capInsets.right(), 1e-9));
    const qreal shrinkY = qMin<qreal>(1.0, rect.height() / qMax<qreal>(m_capInsets.top() + m_capInsets.bottom(), 1e-9));
    // Edges are in points here and are multiplied by the pixel ratio below, since drawImage's
    // source rectangle is in the bitmap's pixels.
    const qreal sourceX[4] = { 0, m_capInsets.left(), points.width() - m_capInsets.right(), points.width() };
    const qreal sourceY[4] = { 0, m_capInsets.top(), points.height() - m_capInsets.bottom(), points.height() };
    // With caps of 10 and 10 in a 15-point-wide rect, shrinkX is 0.75, so each cap draws 7.5 wide
    // and the middle column has no width.
    const qreal targetX[4] = { rect.left(), rect.left() + m_capInsets.left() * shrinkX,
        rect.right() - m_capInsets.right() * shrinkX, rect.right() };
    const qreal targetY[4] = { rect.top(), rect.top() + m_capInsets.top() * shrinkY,
        rect.bottom() - m_capInsets.bottom() * shrinkY, rect.bottom() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF source(
                QPointF(sourceX[column], sourceY[row]) * ratio, QPointF(sourceX[column + 1], sourceY[row + 1]) * ratio);
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            // Empty cells, such as a zero cap or a middle squeezed to nothing, are skipped.
            if (source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0)
                painter->drawImage(target, m_bitmap, source);
        }
    }
}

QBrush Image::patternBrush() const
{
    return isNull() ? QBrush() : QBrush(QPixmap::fromImage(m_bitmap));
}

} // namespace lantu
