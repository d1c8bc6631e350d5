#pragma once

#include "platform/map/MapRegion.h"

#include <QGeoCoordinate>
#include <QPointF>
#include <QSizeF>

namespace lantu {

// What a map view looks at: the centre, a zoom level (fractions allowed) and the size of the view in
// points. It turns coordinates into points of the view and back, gives the region in view, and works out
// the zoom level that fits a span. A value; any thread.
class MapCamera final
{
public:
    MapCamera() = default;
    MapCamera(const QGeoCoordinate& center, double zoomLevel, const QSizeF& viewport);
    // The camera whose centre is the given share of the world (see WebMercator::project).
    static MapCamera atUnit(const QPointF& centerUnit, double zoomLevel, const QSizeF& viewport);

    QGeoCoordinate center() const;
    double zoomLevel() const { return m_zoomLevel; }
    QSizeF viewport() const { return m_viewport; }
    // The centre as a share of the world (see WebMercator::project).
    QPointF centerUnit() const { return m_centerUnit; }
    // The centre in points of the whole world at this zoom level.
    QPointF centerWorldPoint() const;

    QPointF pointFor(const QGeoCoordinate& coordinate) const;
    QGeoCoordinate coordinateAt(const QPointF& point) const;
    MapRegion region() const;

    // The camera after the map's content moved by delta points (a drag), and after zooming to another level
    // while the map point under anchor stays where it is (a pinch or the wheel).
    MapCamera panned(const QPointF& delta) const;
    MapCamera zoomedAround(const QPointF& anchor, double zoomLevel) const;

    // The zoom level at which the span, centred on center, just fits the viewport on both axes; +infinity
    // for an empty span. The caller holds it within the levels it supports.
    static double zoomLevelToFit(const MapSpan& span, const QGeoCoordinate& center, const QSizeF& viewport);

private:
    QPointF m_centerUnit { 0.5, 0.5 };
    double m_zoomLevel = 0;
    QSizeF m_viewport;
};

} // namespace lantu
