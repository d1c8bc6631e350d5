#pragma once

#include <QGeoCoordinate>

#include <optional>

namespace lantu {

// Turns positions of the location service (WGS-84) into map coordinates: first into the offset system that
// Chinese map services must use (GCJ-02), then into the map service's own system on top of it (BD-09),
// both by their published formulas. A position outside China's box is not offset by the published
// formulas, so it converts to itself. An invalid coordinate (NaN, latitude beyond ±90°, longitude beyond
// ±180°) converts to nothing. Plain arithmetic; any thread.
class CoordinateConversion final
{
public:
    // The box inside which the offset applies.
    static bool isInChina(const QGeoCoordinate& coordinate);

    static std::optional<QGeoCoordinate> wgs84ToGcj02(const QGeoCoordinate& wgs84);
    static std::optional<QGeoCoordinate> gcj02ToBd09(const QGeoCoordinate& gcj02);
    // WGS-84 into the map's system (GCJ-02, then BD-09); what the map kit's conversion gives.
    static std::optional<QGeoCoordinate> wgs84ToMap(const QGeoCoordinate& wgs84);

private:
    CoordinateConversion() = delete;
};

} // namespace lantu
