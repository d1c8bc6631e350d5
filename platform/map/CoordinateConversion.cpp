/*
 * Shifts WGS-84 positions that fall inside a latitude-longitude box into GCJ-02 on the Krasovsky
 * ellipsoid, then into BD-09 by a small polar nudge plus a fixed offset. Each step rejects invalid
 * input. Outside the box, wgs84ToMap skips both steps. No state is shared between calls.
 */
#include "platform/map/CoordinateConversion.h"

#include <QtMath>

#include <cmath>

namespace lantu {

namespace {

// The ellipsoid of the offset formula (Krasovsky 1940): semi-major axis and eccentricity squared.
constexpr double kSemiMajorAxis = 6378245.0;
constexpr double kEccentricitySquared = 0.00669342162296594323;
// Degrees times this factor give radians scaled by 3000, the frequency of the BD-09 nudge terms.
constexpr double kBd09Factor = M_PI * 3000.0 / 180.0;

// Takes the offsets from 105°E and 35°N, as wgs84ToGcj02 passes them, and returns a northward
// shift in metres that the caller turns into degrees.
double latitudeShift(double x, double y)
{
    double shift = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::abs(x));
    shift += (20.0 * std::sin(6.0 * x * M_PI) + 20.0 * std::sin(2.0 * x * M_PI)) * 2.0 / 3.0;
    shift += (20.0 * std::sin(y * M_PI) + 40.0 * std::sin(y / 3.0 * M_PI)) * 2.0 / 3.0;
    shift += (160.0 * std::sin(y / 12.0 * M_PI) + 320.0 * std::sin(y * M_PI / 30.0)) * 2.0 / 3.0;
    return shift;
}

// Same shape as latitudeShift; gives the eastward shift in metres.
double longitudeShift(double x, double y)
{
    double shift = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::abs(x));
    shift += (20.0 * std::sin(6.0 * x * M_PI) + 20.0 * std::sin(2.0 * x * M_PI)) * 2.0 / 3.0;
    shift += (20.0 * std::sin(x * M_PI) + 40.0 * std::sin(x / 3.0 * M_PI)) * 2.0 / 3.0;
    shift += (150.0 * std::sin(x / 12.0 * M_PI) + 300.0 * std::sin(x / 30.0 * M_PI)) * 2.0 / 3.0;
    return shift;
}

} // namespace

bool CoordinateConversion::isInChina(const QGeoCoordinate& coordinate)
{
    const double latitude = coordinate.latitude();
    const double longitude = coordinate.longitude();
    // Both bounds on each axis are inclusive.
    return longitude >= 72.004 && longitude <= 137.8347 && latitude >= 0.8293 && latitude <= 55.8271;
}

std::optional<QGeoCoordinate> CoordinateConversion::wgs84ToGcj02(const QGeoCoordinate& wgs84)
{
    if (!wgs84.isValid())
        return std::nullopt;
    // Rebuilt from latitude and longitude only, so any altitude is dropped.
    if (!isInChina(wgs84))
        return QGeoCoordinate(wgs84.latitude(), wgs84.longitude());
    const double latitude = wgs84.latitude();
    const double longitude = wgs84.longitude();
    const double radians = qDegreesToRadians(latitude);
    const double sine = std::sin(radians);
    // With magic = 1 − e²·sin²φ, the first divisor below is the meridian radius a(1−e²)/magic^1.5
    // and the second is the parallel's radius a·cosφ/√magic. Multiplying the shift by 180 and
    // dividing by (radius × π) turns metres into degrees.
    const double magic = 1 - kEccentricitySquared * sine * sine;
    const double root = std::sqrt(magic);
    const double dLatitude = latitudeShift(longitude - 105.0, latitude - 35.0) * 180.0
        / ((kSemiMajorAxis * (1 - kEccentricitySquared)) / (magic * root) * M_PI);
    const double dLongitude = longitudeShift(longitude - 105.0, latitude - 35.0) * 180.0
        / (kSemiMajorAxis / root * std::cos(radians) * M_PI);
    return QGeoCoordinate(latitude + dLatitude, longitude + dLongitude);
}

std::optional<QGeoCoordinate> CoordinateConversion::gcj02ToBd09(const QGeoCoordinate& gcj02)
{
    if (!gcj02.isValid())
        return std::nullopt;
    const double x = gcj02.longitude();
    const double y = gcj02.latitude();
    // Treats (longitude, latitude) as a plane point in polar form, nudges its radius and angle,
    // then converts back. The sine of the angle gives the latitude, since QGeoCoordinate takes
    // latitude first.
    const double radius = std::sqrt(x * x + y * y) + 0.00002 * std::sin(y * kBd09Factor);
    const double angle = std::atan2(y, x) + 0.000003 * std::cos(x * kBd09Factor);
    const QGeoCoordinate bd09(radius * std::sin(angle) + 0.006, radius * std::cos(angle) + 0.0065);
    // The added offsets can push a coordinate near ±90° or ±180° out of range.
    if (!bd09.isValid())
        return std::nullopt;
    return bd09;
}

std::optional<QGeoCoordinate> CoordinateConversion::wgs84ToMap(const QGeoCoordinate& wgs84)
{
    if (!wgs84.isValid())
        return std::nullopt;
    // Outside the box neither step applies. gcj02ToBd09 on its own always shifts the point.
    if (!isInChina(wgs84))
        return QGeoCoordinate(wgs84.latitude(), wgs84.longitude());
    const std::optional<QGeoCoordinate> gcj02 = wgs84ToGcj02(wgs84);
    return gcj02 ? gcj02ToBd09(*gcj02) : std::nullopt;
}

} // namespace lantu
