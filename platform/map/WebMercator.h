#pragma once

#include <QGeoCoordinate>
#include <QPointF>

namespace lantu {

// The spherical Mercator layout that square map tiles use: the world is a square, cut into 2^z × 2^z tiles
// of 256 points at zoom level z, x growing east from 180° W and y growing south from about 85° N. Map
// coordinates are projected as they are (latitude and longitude in degrees), so the tiles of the local
// test service and the map view agree. Plain arithmetic; any thread.
class WebMercator final
{
public:
    static constexpr double kTileSize = 256;
    // The latitude where the square world ends, north and south.
    static constexpr double kMaxLatitude = 85.051128779806589;

    // The coordinate as a share of the world: x from 0 (180° W) to 1 (180° E), y from 0 (north edge) to 1
    // (south edge). Latitudes beyond the square are held at its edge.
    static QPointF project(const QGeoCoordinate& coordinate);
    static QPointF project(double latitude, double longitude);
    static QGeoCoordinate unproject(const QPointF& unit);
    static double latitudeAt(double unitY);
    // The width of the world in points at a zoom level: 256 × 2^zoom.
    static double worldSize(double zoomLevel);

private:
    WebMercator() = delete;
};

} // namespace lantu
