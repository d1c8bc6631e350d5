/*
 * Renders PNG map tiles from the city data. png() checks the tile address, looks the encoded bytes
 * up in a size-limited cache keyed by zoom, x, y and scale, and renders on a miss. Rendering fills
 * the background, then draws areas, streets and labels in that order, each layer over the one
 * before. Tiles that come nowhere near the city's combined bounds, worked out once at construction
 * in unit projection coordinates, share one cached blank image per scale.
 */
#include "tools/localservice/TileRenderer.h"

#include "platform/map/WebMercator.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace lantu {

namespace {

const QColor kBackground(0xee, 0xea, 0xe2);
constexpr double kTileSize = WebMercator::kTileSize;
// Cache capacity in kilobytes; each entry costs its PNG size in kilobytes, at least 1, so the
// cache holds about 64 MB of tiles.
constexpr int kCacheKilobytes = 64 * 1024;

// Per street kind: the lowest zoom it is drawn at, its width at zoom 15, the width clamps, and the
// fill and casing colours.
struct StreetStyle
{
    int minimumZoom;
    double widthAt15;
    double minimumWidth;
    double maximumWidth;
    QColor fill;
    QColor casing;
};

StreetStyle styleOf(CityData::StreetKind kind)
{
    switch (kind) {
    case CityData::StreetKind::Ring:
        return { 10, 11, 2, 32, QColor(0xfc, 0xd6, 0x77), QColor(0xe3, 0xa8, 0x46) };
    case CityData::StreetKind::Major:
        return { 11, 8, 1.5, 26, QColor(0xff, 0xff, 0xff), QColor(0xc8, 0xbf, 0xb2) };
    case CityData::StreetKind::Minor:
        return { 13, 5, 1, 17, QColor(0xff, 0xff, 0xff), QColor(0xd2, 0xca, 0xbe) };
    case CityData::StreetKind::Lane:
        break;
    }
    return { 15, 3, 1, 10, QColor(0xfb, 0xfa, 0xf7), QColor(0xdc, 0xd5, 0xca) };
}

// The width scales by 2^0.8 (about 1.74) per zoom level from its zoom-15 value, then is clamped. A
// major street of width 8 is 8 * 2^1.6 ≈ 24.3 at zoom 17, and 8 * 2^-3.2 ≈ 0.87, clamped up to
// 1.5, at zoom 11.
double widthAt(const StreetStyle& style, int z)
{
    return std::clamp(style.widthAt15 * std::exp2((z - 15) * 0.8), style.minimumWidth, style.maximumWidth);
}

QColor areaColor(CityData::AreaKind kind)
{
    switch (kind) {
    case CityData::AreaKind::Park:
        return QColor(0xcd, 0xe7, 0xbd);
    case CityData::AreaKind::Water:
        return QColor(0xa8, 0xcd, 0xf0);
    case CityData::AreaKind::Palace:
        return QColor(0xf0, 0xe1, 0xc3);
    case CityData::AreaKind::Plaza:
        return QColor(0xe2, 0xdc, 0xd2);
    case CityData::AreaKind::Stadium:
        return QColor(0xd9, 0xe6, 0xd2);
    }
    // An unlisted kind is filled with the background colour.
    return kBackground;
}

QPointF tilePoint(const QGeoCoordinate& coordinate, int z, const QPointF& origin)
{
    return WebMercator::project(coordinate) * WebMercator::worldSize(z) - origin;
}

// The bounds are taken in the projection's unit coordinates, before scaling to any zoom, so one
// box serves every level.
QRectF unitBoundsOf(const QList<QGeoCoordinate>& points)
{
    QPolygonF projected;
    for (const QGeoCoordinate& point : points)
        projected.append(WebMercator::project(point));
    return projected.boundingRect();
}

} // namespace

TileRenderer::TileRenderer(const CityData& data)
    : m_data(data)
    , m_labels(data)
    , m_tiles(kCacheKilobytes)
{
    // The city's extent is the union of all street and area outlines, used to recognise blank
    // tiles.
    for (const CityData::Street& street : data.streets())
        m_unitBounds |= unitBoundsOf(street.points);
    for (const CityData::Area& area : data.areas())
        m_unitBounds |= unitBoundsOf(area.polygon);
}

std::optional<QByteArray> TileRenderer::png(int z, int x, int y, int scale)
{
    // x and y must lie in [0, 2^z); at zoom 3 that is 0 to 7.
    if (z < 0 || z > kMaxZoom || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z) || scale < 1 || scale > kMaxScale)
        return std::nullopt;
    // Painting text with fonts needs a GUI application, so no tile is made under a plain core
    // application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QPointF origin(x * kTileSize, y * kTileSize);
    // Tiles away from the city all look the same.
    const bool empty = !touches(m_unitBounds, z, origin);
    const QString key
        = empty ? QStringLiteral("empty@%1").arg(scale) : QStringLiteral("%1/%2/%3@%4").arg(z).arg(x).arg(y).arg(scale);
    if (const QByteArray* cached = m_tiles.object(key))
        return *cached;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A zoom of -1 makes render return the background-only image.
    render(empty ? -1 : z, x, y, scale).save(&buffer, "PNG");
    // The cache takes ownership of the new copy; its cost is the PNG size in kilobytes, with a
    // minimum of 1 so small tiles still count.
    m_tiles.insert(key, new QByteArray(bytes), std::max<qsizetype>(1, bytes.size() / 1024));
    return bytes;
}

QImage TileRenderer::render(int z, int x, int y, int scale)
{
    // The image is scale times the tile size per side; painter.scale below lets drawing stay in
    // tile points.
    QImage image(static_cast<int>(kTileSize) * scale, static_cast<int>(kTileSize) * scale, QImage::Format_RGB32);
    image.fill(kBackground);
    if (z < 0)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QPointF origin(x * kTileSize, y * kTileSize);
    drawAreas(painter, z, origin);
    drawStreets(painter, z, origin);
    m_labels.draw(painter, z, origin, kTileSize);
    return image;
}

void TileRenderer::drawAreas(QPainter& painter, int z, const QPointF& origin) const
{
    // Areas are not drawn below zoom 10.
    if (z < 10)
        return;
    // Water lies on top of the parks it is part of.
    for (const bool water : { false, true }) {
        for (const CityData::Area& area : m_data.areas()) {
            // In the first pass every area but water is drawn, and in the second only water; areas
            // whose bounds miss the tile are skipped.
            if ((area.kind == CityData::AreaKind::Water) != water || !touches(unitBoundsOf(area.polygon), z, origin))
                continue;
            QPolygonF outline;
            for (const QGeoCoordinate& point : area.polygon)
                outline.append(tilePoint(point, z, origin));
            // Only palace areas get an outline.
            painter.setPen(area.kind == CityData::AreaKind::Palace ? QPen(QColor(0xd9, 0xbf, 0x93), 1.5) : Qt::NoPen);
            painter.setBrush(areaColor(area.kind));
            painter.drawPolygon(outline);
        }
    }
}

void TileRenderer::drawStreets(QPainter& painter, int z, const QPointF& origin) const
{
    QList<QPair<const CityData::Street*, QPainterPath>> visible;
    for (const CityData::Street& street : m_data.streets()) {
        const StreetStyle style = styleOf(street.kind);
        if (z < style.minimumZoom || !touches(unitBoundsOf(street.points), z, origin))
            continue;
        QPainterPath path(tilePoint(street.points.first(), z, origin));
        for (qsizetype i = 1; i < street.points.size(); ++i)
            path.lineTo(tilePoint(street.points.at(i), z, origin));
        visible.append({ &street, path });
    }
    // Smaller streets first, so that larger ones pass over them; all casings before all fills, so that
    // crossings join.
    std::stable_sort(
        visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.first->kind > b.first->kind; });
    painter.setBrush(Qt::NoBrush);
    for (const bool casing : { true, false }) {
        for (const auto& [street, path] : visible) {
            const StreetStyle style = styleOf(street->kind);
            // The casing is 2 pixels wider than the fill, leaving a 1-pixel edge on each side once
            // the fill is drawn over it.
            const double width = widthAt(style, z) + (casing ? 2 : 0);
            painter.setPen(QPen(casing ? style.casing : style.fill, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(path);
        }
    }
}

bool TileRenderer::touches(const QRectF& unitBounds, int z, const QPointF& origin) const
{
    const double world = WebMercator::worldSize(z);
    // The unit bounds are scaled to world pixels at level z so they can be compared with the
    // tile's rectangle.
    const QRectF bounds(unitBounds.topLeft() * world, unitBounds.bottomRight() * world);
    // A margin for stroke widths and names reaching over the edge.
    return bounds.adjusted(-160, -160, 160, 160).intersects(QRectF(origin, QSizeF(kTileSize, kTileSize)));
}

} // namespace lantu
