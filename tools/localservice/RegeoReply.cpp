/*
 * Builds the reverse-geocoding answer for a map point from CityData. compose first looks up the
 * district, and only a point inside a district gets its address component, formatted address,
 * nearby places, roads and nearest crossing. Each of those is filled by one helper that asks the
 * city data with its own radius. direction turns the offset between two points into a compass word
 * and is shared by all of those helpers. The answer always reports success, and a point outside
 * the city keeps the skeleton of empty lists.
 */
#include "tools/localservice/RegeoReply.h"

#include <QVariantList>
#include <QtMath>

#include <cmath>

namespace lantu {

namespace {

// Search radii in metres. The street radius serves both the address's own street and the list of
// nearby roads.
constexpr double kStreetMetres = 300;
constexpr double kPoiMetres = 500;
constexpr double kCrossingMetres = 500;

// The answer marks a missing text as an empty JSON list rather than an empty string, so empty text
// becomes a QVariantList.
QVariant textOrEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant(QVariantList()) : QVariant(text);
}

// Distances go out as text with one decimal, so 12.345 becomes "12.3".
QString metres(double distance)
{
    return QString::number(distance, 'f', 1);
}

// The skeleton every answer starts from. compose overwrites parts of it only for a point inside a
// district.
QVariantMap emptyRegeocode()
{
    const QVariantMap component {
        { QStringLiteral("country"), QVariantList() },
        { QStringLiteral("province"), QVariantList() },
        { QStringLiteral("city"), QVariantList() },
        { QStringLiteral("district"), QVariantList() },
        { QStringLiteral("streetNumber"), QVariantList() },
        { QStringLiteral("neighborhood"),
            QVariantMap { { QStringLiteral("name"), QVariantList() }, { QStringLiteral("type"), QVariantList() } } },
    };
    return {
        { QStringLiteral("formatted_address"), QVariantList() },
        { QStringLiteral("addressComponent"), component },
        { QStringLiteral("pois"), QVariantList() },
        { QStringLiteral("roads"), QVariantList() },
        { QStringLiteral("roadinters"), QVariantList() },
    };
}

QVariantList poisNear(const CityData& data, const QGeoCoordinate& point)
{
    QVariantList pois;
    // Asks for places within kPoiMetres, passing 5 as the count. The direction is where the place
    // lies seen from the point, on eight ways, and the address is street and number joined, or an
    // empty list when both are empty.
    for (const CityData::NearbyPlace& nearby : data.placesNear(point, kPoiMetres, 5)) {
        pois.append(QVariantMap {
            { QStringLiteral("name"), nearby.place->name },
            { QStringLiteral("address"), textOrEmpty(QString(nearby.place->street + nearby.place->number)) },
            { QStringLiteral("distance"), metres(nearby.distance) },
            { QStringLiteral("direction"), RegeoReply::direction(point, nearby.place->point, true) },
        });
    }
    return pois;
}

QVariantList roadsNear(const CityData& data, const QGeoCoordinate& point)
{
    QVariantList roads;
    // Direction runs from the foot on the road to the point, on four ways, so it tells on which
    // side of the road the point lies.
    for (const CityData::StreetMatch& match : data.streetsNear(point, kStreetMetres, 3)) {
        roads.append(QVariantMap {
            { QStringLiteral("name"), match.street->name },
            { QStringLiteral("direction"), RegeoReply::direction(match.foot, point, false) },
            { QStringLiteral("distance"), metres(match.distance) },
        });
    }
    return roads;
}

QVariantList crossingNear(const CityData& data, const QGeoCoordinate& point)
{
    // Only the nearest crossing within kCrossingMetres is used, so the list holds zero or one
    // entry. Its distance is measured afresh between the crossing and the point.
    const std::optional<CityData::Crossing> crossing = data.nearestCrossing(point, kCrossingMetres);
    if (!crossing)
        return {};
    return { QVariantMap {
        { QStringLiteral("first_name"), crossing->firstName },
        { QStringLiteral("second_name"), crossing->secondName },
        { QStringLiteral("direction"), RegeoReply::direction(crossing->point, point, true) },
        { QStringLiteral("distance"), metres(crossing->point.distanceTo(point)) },
    } };
}

} // namespace

QVariantMap RegeoReply::compose(const CityData& data, const QGeoCoordinate& mapPoint)
{
    QVariantMap regeocode = emptyRegeocode();
    // An invalid coordinate skips the lookup, so it is answered like a point outside the city.
    const QString district = mapPoint.isValid() ? data.districtAt(mapPoint) : QString();
    if (!district.isEmpty()) {
        const std::optional<CityData::StreetMatch> street = data.nearestStreet(mapPoint, kStreetMetres);
        // Without a street within kStreetMetres both texts stay empty, streetNumber keeps its
        // empty list and the formatted address ends at the district.
        const QString streetName = street ? street->street->name : QString();
        const QString number = street ? CityData::houseNumber(*street) : QString();
        // The component is a copy, so it must be put back into regeocode after the edits.
        QVariantMap component = regeocode.value(QStringLiteral("addressComponent")).toMap();
        component.insert(QStringLiteral("country"), QStringLiteral("中国"));
        component.insert(QStringLiteral("province"), data.province());
        component.insert(QStringLiteral("city"), data.city());
        component.insert(QStringLiteral("district"), district);
        if (street) {
            component.insert(QStringLiteral("streetNumber"),
                QVariantMap { { QStringLiteral("street"), streetName }, { QStringLiteral("number"), number },
                    { QStringLiteral("direction"), direction(street->foot, mapPoint, false) },
                    { QStringLiteral("distance"), metres(street->distance) } });
        }
        component.insert(QStringLiteral("neighborhood"),
            QVariantMap { { QStringLiteral("name"), textOrEmpty(data.neighbourhoodAt(mapPoint)) },
                { QStringLiteral("type"), QVariantList() } });
        regeocode.insert(QStringLiteral("addressComponent"), component);
        // City is left out of the formatted address, which joins province, district, street and
        // number; a point with no street nearby gives province plus district only.
        regeocode.insert(
            QStringLiteral("formatted_address"), QString(data.province() + district + streetName + number));
        regeocode.insert(QStringLiteral("pois"), poisNear(data, mapPoint));
        regeocode.insert(QStringLiteral("roads"), roadsNear(data, mapPoint));
        regeocode.insert(QStringLiteral("roadinters"), crossingNear(data, mapPoint));
    }
    return {
        { QStringLiteral("status"), QStringLiteral("1") },
        { QStringLiteral("info"), QStringLiteral("OK") },
        { QStringLiteral("infocode"), QStringLiteral("10000") },
        { QStringLiteral("regeocode"), regeocode },
    };
}

QString RegeoReply::direction(const QGeoCoordinate& from, const QGeoCoordinate& to, bool eightWays)
{
    // Degree differences become metres: latitude by a fixed metres-per-degree, longitude also
    // scaled by the cosine of the starting latitude because meridians converge toward the poles.
    const double north = (to.latitude() - from.latitude()) * 110574.0;
    const double east = (to.longitude() - from.longitude()) * 111320.0 * std::cos(qDegreesToRadians(from.latitude()));
    if (std::hypot(north, east) < 1)
        return {};
    // atan2(north, east) measures counter-clockwise from east in the range -180..180, which is why
    // both lists start at east and go on through north, west and south.
    const double degrees = qRadiansToDegrees(std::atan2(north, east));
    const int sectors = eightWays ? 8 : 4;
    const double width = 360.0 / sectors;
    // Adding half a sector centres each sector on its direction, adding 360 keeps the angle
    // non-negative, and the trailing modulo keeps the index in range. Eight ways at 44°: (44 + 360
    // + 22.5) mod 360 = 66.5, and 66.5 / 45 = 1.48 gives sector 1, "东北". Four ways at 44°: (44 +
    // 405) mod 360 = 89, and 89 / 90 gives sector 0, "东".
    const int sector = static_cast<int>(std::floor(std::fmod(degrees + 360.0 + width / 2, 360.0) / width)) % sectors;
    static const QStringList eight { QStringLiteral("东"), QStringLiteral("东北"), QStringLiteral("北"),
        QStringLiteral("西北"), QStringLiteral("西"), QStringLiteral("西南"), QStringLiteral("南"),
        QStringLiteral("东南") };
    static const QStringList four { QStringLiteral("东"), QStringLiteral("北"), QStringLiteral("西"),
        QStringLiteral("南") };
    return eightWays ? eight.at(sector) : four.at(sector);
}

} // namespace lantu
