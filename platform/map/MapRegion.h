#pragma once

#include <QGeoCoordinate>

namespace lantu {

// How much of the map a region covers: the distance in degrees from its northern to its southern edge and
// from its western to its eastern edge.
struct MapSpan
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

// A part of the map: its centre and its span, in map coordinates. The span reaches equally far on the map
// above and below the centre (in the map's projection, not in degrees).
struct MapRegion
{
    QGeoCoordinate center;
    MapSpan span;
};

} // namespace lantu
