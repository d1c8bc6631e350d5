/*
 * Keeps the centre as a Web Mercator share of the world, with x and y from 0 to 1. It converts
 * between view points and coordinates by scaling offsets from the view's middle by the world size
 * at the zoom level. Pans and zooms return new cameras and clamp only y to 0..1. zoomLevelToFit
 * inverts the same scaling for each axis.
 */
#include "platform/map/MapCamera.h"

#include "platform/map/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lantu {

namespace {

// Half of the projected height, as a share of the world, that spans latitudeDelta degrees evenly around
// the centre's projected position. Found by bisection: the span grows with the height on both sides.
double halfHeightForSpan(double centerY, double latitudeDelta)
{
    double low = 0;
    double high = std::min(centerY, 1.0 - centerY);
    // Sixty halvings shrink the interval below double precision. high starts at the nearer edge,
    // so both ends stay inside the projection. Returning high errs toward a span at least as large
    // as asked, and a centre on an edge gives 0.
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        // latitudeAt falls as y grows, so the upper point minus the lower one is positive.
        const double span = WebMercator::latitudeAt(centerY - middle) - WebMercator::latitudeAt(centerY + middle);
        (span < latitudeDelta ? low : high) = middle;
    }
    return high;
}

} // namespace

MapCamera::MapCamera(const QGeoCoordinate& center, double zoomLevel, const QSizeF& viewport)
    : m_centerUnit(WebMercator::project(center))
    , m_zoomLevel(zoomLevel)
    , m_viewport(viewport)
{
}

MapCamera MapCamera::atUnit(const QPointF& centerUnit, double zoomLevel, const QSizeF& viewport)
{
    MapCamera camera;
    camera.m_centerUnit = centerUnit;
    camera.m_zoomLevel = zoomLevel;
    camera.m_viewport = viewport;
    return camera;
}

QGeoCoordinate MapCamera::center() const
{
    return WebMercator::unproject(m_centerUnit);
}

QPointF MapCamera::centerWorldPoint() const
{
    return m_centerUnit * WebMercator::worldSize(m_zoomLevel);
}

QPointF MapCamera::pointFor(const QGeoCoordinate& coordinate) const
{
    const double world = WebMercator::worldSize(m_zoomLevel);
    const QPointF offset = (WebMercator::project(coordinate) - m_centerUnit) * world;
    // The origin is the view's top-left corner, and the centre maps to half the viewport.
    return offset + QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
}

QGeoCoordinate MapCamera::coordinateAt(const QPointF& point) const
{
    const double world = WebMercator::worldSize(m_zoomLevel);
    const QPointF offset = point - QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
    return WebMercator::unproject(m_centerUnit + offset / world);
}

MapRegion MapCamera::region() const
{
    const double world = WebMercator::worldSize(m_zoomLevel);
    const double halfHeight = m_viewport.height() / 2 / world;
    // Clamped to the projection's edges, so the span stops at the map's top and bottom.
    const double top = WebMercator::latitudeAt(std::max(0.0, m_centerUnit.y() - halfHeight));
    const double bottom = WebMercator::latitudeAt(std::min(1.0, m_centerUnit.y() + halfHeight));
    // For example, a view 390 points wide on a world of 780 points spans 180° of longitude.
    return { center(), { top - bottom, m_viewport.width() / world * 360.0 } };
}

MapCamera MapCamera::panned(const QPointF& delta) const
{
    const double world = WebMercator::worldSize(m_zoomLevel);
    // The centre moves against the content: dragging the content right moves the centre west.
    QPointF unit = m_centerUnit - delta / world;
    unit.setY(std::clamp(unit.y(), 0.0, 1.0));
    return atUnit(unit, m_zoomLevel, m_viewport);
}

MapCamera MapCamera::zoomedAround(const QPointF& anchor, double zoomLevel) const
{
    // First finds the map point under anchor at the old level. It then places the centre so that
    // point keeps its offset from the view's middle at the new level.
    const QPointF anchorUnit = WebMercator::project(coordinateAt(anchor));
    const QPointF fromCenter = anchor - QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
    QPointF unit = anchorUnit - fromCenter / WebMercator::worldSize(zoomLevel);
    unit.setY(std::clamp(unit.y(), 0.0, 1.0));
    return atUnit(unit, zoomLevel, m_viewport);
}

double MapCamera::zoomLevelToFit(const MapSpan& span, const QGeoCoordinate& center, const QSizeF& viewport)
{
    double level = std::numeric_limits<double>::infinity();
    if (span.longitudeDelta > 0)
        level = std::log2(viewport.width() * 360.0 / (span.longitudeDelta * WebMercator::kTileSize));
    if (span.latitudeDelta > 0) {
        const double halfHeight = halfHeightForSpan(WebMercator::project(center).y(), span.latitudeDelta);
        // The smaller of the two levels wins, so both axes fit. A zero half height leaves only the
        // longitude fit.
        if (halfHeight > 0)
            level = std::min(level, std::log2(viewport.height() / (2 * halfHeight * WebMercator::kTileSize)));
    }
    return level;
}

} // namespace lantu
