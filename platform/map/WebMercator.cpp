/*
 * Converts between degrees and the unit square of spherical Mercator, where both axes run from 0
 * to 1. For latitude 0 and longitude 0, the sine is 0 and the log is 0, giving (0.5, 0.5).
 * latitudeAt inverts the y formula. worldSize at zoom 2 is 256 × 4 = 1024 points.
 */
#include "platform/map/WebMercator.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace lantu {

QPointF WebMercator::project(const QGeoCoordinate& coordinate)
{
    return project(coordinate.latitude(), coordinate.longitude());
}

QPointF WebMercator::project(double latitude, double longitude)
{
    // Clamping keeps the sine away from ±1, so the log and the division stay finite at the poles.
    const double clamped = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    const double sine = std::sin(qDegreesToRadians(clamped));
    const double y = 0.5 - std::log((1 + sine) / (1 - sine)) / (4 * M_PI);
    return { (longitude + 180.0) / 360.0, y };
}

QGeoCoordinate WebMercator::unproject(const QPointF& unit)
{
    return { latitudeAt(unit.y()), unit.x() * 360.0 - 180.0 };
}

double WebMercator::latitudeAt(double unitY)
{
    return qRadiansToDegrees(std::atan(std::sinh(M_PI * (1 - 2 * unitY))));
}

double WebMercator::worldSize(double zoomLevel)
{
    return kTileSize * std::exp2(zoomLevel);
}

} // namespace lantu
