#pragma once

#include "tools/localservice/CityData.h"

#include <QGeoCoordinate>
#include <QVariantMap>

namespace lantu {

// The answer of the outside reverse-geocoding web service ("/v3/geocode/regeo") for a point, drawn from the
// city data so that it names the same street as the map search service: "info" "OK" and "regeocode" with
// "formatted_address", "addressComponent" (province, city, district, "streetNumber" with street and number,
// "neighborhood"), "pois", "roadinters" (the nearest crossing and on which side of it the point lies) and
// "roads" (on which side of each near road it lies). Outside the city every part is empty, the way the web
// service answers for a point it has no data for: texts become empty lists.
class RegeoReply final
{
public:
    static QVariantMap compose(const CityData& data, const QGeoCoordinate& mapPoint);

    // The direction of a point seen from another: one of the eight "东", "东北", "北", ... or one of the four
    // "东", "北", "西", "南"; empty when the two lie within a metre.
    static QString direction(const QGeoCoordinate& from, const QGeoCoordinate& to, bool eightWays);

private:
    RegeoReply() = delete;
};

} // namespace lantu
