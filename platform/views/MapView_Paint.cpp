/*
 * Draws the map: a background fill, then the tiles of the level nearest the camera zoom, then the
 * user-location marker, the pins and a callout for a selected pin. paintEvent and snapshot share
 * drawMap; snapshot renders at the device pixel ratio. visibleTiles works out which tile keys
 * cover the viewport and where each one lands. drawTiles, isLoadingTiles and requestVisibleTiles
 * all walk that list. A missing tile is requested and drawn meanwhile from a cached parent or
 * children, while a failed tile stays background.
 */
#include "platform/views/MapView.h"

#include "platform/map/WebMercator.h"
#include "platform/views/Font.h"
#include "platform/views/MapAnnotation.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lantu {

namespace {

// Drawn wherever no tile is (yet) to be had.
const QColor kBackground(0xee, 0xea, 0xe2);
// Tile requests stop at level 20. Deeper camera zooms stretch level-20 tiles.
constexpr int kMaxTileZoom = 20;
constexpr double kCalloutPadding = 8;
constexpr double kCalloutArrow = 6;

} // namespace

void MapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawMap(painter);
}

QImage MapView::snapshot()
{
    const qreal ratio = devicePixelRatioF();
    // A 400×300 view at ratio 2 gives an 800×600 image. Setting the ratio lets the painter keep
    // working in points.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kBackground);
    QPainter painter(&image);
    drawMap(painter);
    return image;
}

// Returns true while any visible tile is neither loaded nor failed.
bool MapView::isLoadingTiles() const
{
    if (!m_tiles)
        return false;
    for (const auto& [key, target] : visibleTiles()) {
        if (!m_tiles->hasFailed(key) && m_tiles->tile(key).isNull())
            return true;
    }
    return false;
}

void MapView::drawMap(QPainter& painter)
{
    painter.fillRect(rect(), kBackground);
    drawTiles(painter);
    drawAnnotations(painter);
}

void MapView::drawTiles(QPainter& painter)
{
    if (!m_tiles)
        return;
    const double level = m_camera.zoomLevel();
    // At a whole zoom level tiles are drawn at their own size. Only a fractional level scales
    // them, and only then is smoothing turned on.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, level != std::round(level));
    for (const auto& [key, target] : visibleTiles()) {
        const QImage image = m_tiles->tile(key);
        if (!image.isNull()) {
            painter.drawImage(target, image);
            continue;
        }
        // A tile that failed stays plain background; one on its way borrows from a neighbouring level.
        if (m_tiles->hasFailed(key))
            continue;
        drawStandIn(painter, key, target);
        m_tiles->request(key);
    }
}

void MapView::drawStandIn(QPainter& painter, const MapTileKey& key, const QRectF& target)
{
    // A tile of scale s holds kTileSize*s image pixels per side, so half is one quadrant's edge in
    // image pixels.
    const double half = WebMercator::kTileSize / 2 * key.scale;
    // Integer halving finds the parent. For example, x=5, y=2 gives parent x=2, y=1.
    const QImage parent = key.z > 0 ? m_tiles->tile({ key.z - 1, key.x / 2, key.y / 2, key.scale }) : QImage();
    if (!parent.isNull()) {
        // x%2 and y%2 pick the quadrant. For x=5, y=2 that is the upper-right quarter of the
        // parent.
        painter.drawImage(target, parent, QRectF((key.x % 2) * half, (key.y % 2) * half, half, half));
        return;
    }
    // Children are looked up only below kMaxTileZoom. Each found child fills its quarter of the
    // target, and missing children leave background showing.
    for (int dy = 0; dy < 2 && key.z < kMaxTileZoom; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const QImage child = m_tiles->tile({ key.z + 1, key.x * 2 + dx, key.y * 2 + dy, key.scale });
            if (child.isNull())
                continue;
            const QSizeF quarter = target.size() / 2;
            painter.drawImage(
                QRectF(target.topLeft() + QPointF(dx * quarter.width(), dy * quarter.height()), quarter), child);
        }
    }
}

void MapView::requestVisibleTiles()
{
    if (!m_tiles)
        return;
    for (const auto& [key, target] : visibleTiles())
        m_tiles->request(key);
}

QList<QPair<MapTileKey, QRectF>> MapView::visibleTiles() const
{
    const double level = m_camera.zoomLevel();
    // z is the rounded zoom level and factor is the on-screen scale of a tile. At level 10.3, z=10
    // and factor≈1.23; at 10.6, z=11 and factor≈0.76.
    const int z = std::clamp(static_cast<int>(std::lround(level)), 0, kMaxTileZoom);
    const double factor = std::exp2(level - z);
    const double tileSize = WebMercator::kTileSize;
    const QSizeF view = viewport();
    // topLeft is the viewport's top-left corner in level-z world pixels: the centre in world
    // pixels minus half the viewport, converted back through factor.
    const QPointF topLeft
        = m_camera.centerUnit() * WebMercator::worldSize(z) - QPointF(view.width(), view.height()) / (2 * factor);
    // Tile indexes are clamped to 0..2^z−1, so nothing wraps across the world edge.
    const int last = (1 << z) - 1;
    const int x0 = std::clamp(static_cast<int>(std::floor(topLeft.x() / tileSize)), 0, last);
    const int y0 = std::clamp(static_cast<int>(std::floor(topLeft.y() / tileSize)), 0, last);
    const int x1 = std::clamp(static_cast<int>(std::floor((topLeft.x() + view.width() / factor) / tileSize)), 0, last);
    const int y1 = std::clamp(static_cast<int>(std::floor((topLeft.y() + view.height() / factor) / tileSize)), 0, last);
    const int scale = tileScale();
    QList<QPair<MapTileKey, QRectF>> tiles;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Both edges from the same formula, so that neighbours meet without a seam.
            const QPointF from = (QPointF(x, y) * tileSize - topLeft) * factor;
            const QPointF to = (QPointF(x + 1, y + 1) * tileSize - topLeft) * factor;
            tiles.append({ MapTileKey { z, x, y, scale }, QRectF(from, to) });
        }
    }
    return tiles;
}

int MapView::tileScale() const
{
    // Device ratios above 1 all use 2: 1.5 gives 2 and 3 gives 2.
    return std::clamp(static_cast<int>(std::ceil(devicePixelRatioF())), 1, 2);
}

void MapView::drawAnnotations(QPainter& painter)
{
    // The user-location marker is drawn before the pins, so pins cover it.
    if (m_showsUserLocation && m_userLocation.isValid()) {
        const Image marker = Image::named(QStringLiteral("icon_center_point"));
        const QSizeF size = marker.size();
        const QPointF center = convertCoordinateToPoint(m_userLocation);
        marker.drawInRect(&painter, QRectF(center - QPointF(size.width() / 2, size.height() / 2), size));
    }
    // The 8-point margin keeps pins that are partly on screen drawn.
    const QRectF bounds = QRectF(rect()).adjusted(-8, -8, 8, 8);
    const MapPinView* selected = nullptr;
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        const MapPinView& view = *entry->view;
        // Entries whose annotation is gone are skipped.
        if (view.isHidden() || !entry->annotation)
            continue;
        const QRectF frame = frameOf(view);
        if (frame.intersects(bounds))
            view.image().drawInRect(&painter, frame);
        if (view.isSelected())
            selected = &view;
    }
    // The callout is drawn after every pin so it lies above them. If several pins are selected,
    // the last one gets it.
    if (selected)
        drawCallout(painter, *selected);
}

void MapView::drawCallout(QPainter& painter, const MapPinView& view)
{
    const QString title = view.annotation() ? view.annotation()->title() : QString();
    // A pin with an empty title gets no bubble.
    if (title.isEmpty())
        return;
    const QFont font = Font::systemFontOfSize(13);
    const QFontMetricsF metrics(font);
    // The text wraps to the view width minus padding on both sides of the bubble and of the text,
    // with a floor of 60 points.
    const double maxWidth = std::max(60.0, width() - 2 * kCalloutPadding);
    const QRectF textBox = metrics.boundingRect(
        QRectF(0, 0, maxWidth - 2 * kCalloutPadding, 1000), Qt::AlignCenter | Qt::TextWordWrap, title);
    const QRectF pin = frameOf(view);
    const QSizeF box(textBox.width() + 2 * kCalloutPadding, textBox.height() + kCalloutPadding);
    // The bubble sits centred over the pin, raised by the arrow's height.
    QRectF bubble(QPointF(pin.center().x() - box.width() / 2, pin.top() - kCalloutArrow - box.height()), box);
    // The bubble is kept inside the view. In a 320-point view, a 100-point box over a pin at x=20
    // would start at −30 and is moved to 8. When the box is wider than the view, the left edge
    // wins.
    bubble.moveLeft(
        std::clamp(bubble.left(), kCalloutPadding, std::max(kCalloutPadding, width() - kCalloutPadding - box.width())));
    QPainterPath shape;
    shape.addRoundedRect(bubble, 6, 6);
    // The tip stays 8 points inside the bubble's ends so the arrow clears the rounded corners.
    const double tip = std::clamp(pin.center().x(), bubble.left() + 8, bubble.right() - 8);
    shape.moveTo(tip - kCalloutArrow, bubble.bottom());
    shape.lineTo(tip, bubble.bottom() + kCalloutArrow);
    shape.lineTo(tip + kCalloutArrow, bubble.bottom());
    shape.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1));
    painter.setBrush(Qt::white);
    // simplified() merges the arrow and the rounded rectangle into one outline, so the border does
    // not cross where they join.
    painter.drawPath(shape.simplified());
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    // Plain text: a title from the network is never read as markup.
    painter.drawText(bubble, Qt::AlignCenter | Qt::TextWordWrap, title);
    painter.restore();
}

} // namespace lantu
