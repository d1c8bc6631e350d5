/*
 * Answers the four map search paths from the city data. answer() checks the request's key, then
 * routes by path to reverse lookup, geocoding, keyword search or suggestions. Each builds a
 * QVariantMap that MapSearchReply::answer turns into the reply. Search and suggest share
 * matches(), which ranks places and streets by how well their names fit the keyword. The service
 * holds only a reference to the city data, so that data must outlive it.
 */
#include "tools/localservice/MapSearchService.h"

#include "platform/map/MapSearchReply.h"
#include "platform/map/MapSettings.h"

#include <QRegularExpression>
#include <QVariantList>

#include <algorithm>

namespace lantu {

namespace {

// Radius within which reverse() looks for the nearest street to name in the address.
constexpr double kStreetMetres = 300;
// Radius and count of the nearby places that reverse() lists.
constexpr double kPoiMetres = 800;
constexpr int kPois = 10;

// Reads values fully decoded, so percent-encoded names compare as plain text.
QString value(const QUrlQuery& query, const QString& key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Joins district, street and number with no separators; callers that need the city prepend it.
QString addressOf(const CityData::Place& place)
{
    return QString(place.district + place.street + place.number);
}

// How well a name fits a keyword: 0 the same, 1 starting with it, 2 holding it, -1 not at all.
int fit(const QString& name, const QString& keyword)
{
    // Callers never pass an empty keyword: every name starts with it, so it would fit everything
    // with rank 1.
    if (name.compare(keyword, Qt::CaseInsensitive) == 0)
        return 0;
    if (name.startsWith(keyword, Qt::CaseInsensitive))
        return 1;
    return name.contains(keyword, Qt::CaseInsensitive) ? 2 : -1;
}

struct Match
{
    PoiInfo poi;
    int fit = 0;
};

// Places get fit 0 to 2 and streets 3 to 5, so after the sort every place comes before every
// street. Within each group the order is exact, then prefix, then contained. For example, a place
// that only contains the keyword (2) still precedes a street named exactly like it (3).
QList<Match> matches(const CityData& data, const QString& keyword)
{
    QList<Match> found;
    for (const CityData::Place& place : data.places()) {
        const int quality = fit(place.name, keyword);
        if (quality >= 0)
            found.append({ PoiInfo { place.name, addressOf(place), place.point }, quality });
    }
    for (const CityData::Street& street : data.streets()) {
        const int quality = fit(street.name, keyword);
        if (quality < 0)
            continue;
        // A street is represented by the point at index size/2: the third of five points, or the
        // third of four.
        const QGeoCoordinate middle = street.points.at(street.points.size() / 2);
        // The +3 keeps streets behind places; a street's address is the district at its middle
        // point.
        found.append({ PoiInfo { street.name, data.districtAt(middle), middle }, quality + 3 });
    }
    // Stable, so matches of equal fit keep the city data's order.
    std::stable_sort(found.begin(), found.end(), [](const Match& a, const Match& b) { return a.fit < b.fit; });
    return found;
}

} // namespace

MapSearchService::MapSearchService(const CityData& data)
    : m_data(data)
{
}

bool MapSearchService::handles(const QString& path)
{
    // answer() treats any path that is not reverse, geocode or search as suggest, so only these
    // four paths should reach it.
    return path == MapSearchReply::kReversePath || path == MapSearchReply::kGeocodePath
        || path == MapSearchReply::kSearchPath || path == MapSearchReply::kSuggestPath;
}

QByteArray MapSearchService::answer(const QString& path, const QUrlQuery& query) const
{
    // The key is checked before anything else, so a wrong key is refused whatever the path or the
    // other parameters.
    if (value(query, QStringLiteral("key")) != MapSettings::searchKey())
        return MapSearchReply::answer(MapSearchReply::KeyRefused, QStringLiteral("key refused"));
    if (path == MapSearchReply::kReversePath)
        return reverse(query);
    if (path == MapSearchReply::kGeocodePath)
        return geocode(query);
    if (path == MapSearchReply::kSearchPath)
        return search(query);
    return suggest(query);
}

QByteArray MapSearchService::reverse(const QUrlQuery& query) const
{
    const QStringList parts = value(query, QStringLiteral("location")).split(u',');
    bool latitudeOk = false;
    bool longitudeOk = false;
    const QGeoCoordinate point(parts.value(0).toDouble(&latitudeOk), parts.value(1).toDouble(&longitudeOk));
    // Exactly two pieces are required, so "1,2,3" is refused even though the first two parse.
    // isValid() rejects out-of-range values such as latitude 91.
    if (parts.size() != 2 || !latitudeOk || !longitudeOk || !point.isValid())
        return MapSearchReply::answer(MapSearchReply::InvalidRequest, QStringLiteral("bad location"));

    QVariantMap result { { QStringLiteral("location"), MapSearchReply::location(point) } };
    const QString district = m_data.districtAt(point);
    QVariantList pois;
    // A point in no district gets only its location and an empty pois list, with no address
    // fields.
    if (!district.isEmpty()) {
        // With no street within 300 m, the name and number stay empty and the address is just the
        // city and the district.
        const std::optional<CityData::StreetMatch> street = m_data.nearestStreet(point, kStreetMetres);
        const QString name = street ? street->street->name : QString();
        const QString number = street ? CityData::houseNumber(*street) : QString();
        result.insert(QStringLiteral("formatted_address"), QString(m_data.city() + district + name + number));
        result.insert(QStringLiteral("address_component"),
            QVariantMap { { QStringLiteral("province"), m_data.province() }, { QStringLiteral("city"), m_data.city() },
                { QStringLiteral("district"), district }, { QStringLiteral("street"), name },
                { QStringLiteral("street_number"), number } });
        // Up to 10 places within 800 m, each with its distance from the point.
        for (const CityData::NearbyPlace& nearby : m_data.placesNear(point, kPoiMetres, kPois)) {
            pois.append(MapSearchReply::poi(
                { nearby.place->name, addressOf(*nearby.place), nearby.place->point, nearby.distance }));
        }
    }
    result.insert(QStringLiteral("pois"), pois);
    return MapSearchReply::answer(MapSearchReply::Ok, QStringLiteral("ok"), result);
}

QByteArray MapSearchService::geocode(const QUrlQuery& query) const
{
    QString address = value(query, QStringLiteral("address")).trimmed();
    // A whole address names the city and the district first.
    if (address.startsWith(m_data.city()))
        address.remove(0, m_data.city().size());
    // Each district name is tried in turn against what is left. For example, city + district +
    // "street 12" becomes "street 12".
    for (const QString& district : m_data.districtNames()) {
        if (address.startsWith(district))
            address.remove(0, district.size());
    }
    // An address that named only the city and/or a district has nothing left to look up.
    if (address.isEmpty())
        return MapSearchReply::answer(MapSearchReply::InvalidRequest, QStringLiteral("no address"));
    if (m_data.isCity(value(query, QStringLiteral("city")))) {
        // An exact place name wins, answered with the place's own point.
        for (const CityData::Place& place : m_data.places()) {
            if (place.name == address) {
                return MapSearchReply::answer(MapSearchReply::Ok, QStringLiteral("ok"),
                    { { QStringLiteral("location"), MapSearchReply::location(place.point) },
                        { QStringLiteral("formatted_address"), QString(m_data.city() + addressOf(place)) } });
            }
        }
        // The lazy name stops where the trailing run of digits begins, and an optional 号 may
        // follow. For example, "Road38号" gives "Road" and "38".
        static const QRegularExpression numbered(QStringLiteral("^(.+?)(\\d+)号?$"));
        const QRegularExpressionMatch parts = numbered.match(address);
        // Without a trailing number, the whole text is tried as a street name and house 1 is used.
        const QString streetName = parts.hasMatch() ? parts.captured(1) : address;
        if (const CityData::Street* street = m_data.streetNamed(streetName)) {
            // At most six digits are read, so toInt cannot overflow, and 0 becomes 1.
            const int number = parts.hasMatch() ? std::max(1, parts.captured(2).left(6).toInt()) : 1;
            // Odd numbers on the left, even ones on the right, as houseNumber() counts them.
            const double along = (number - 1) / 2 * CityData::kHouseSpacingMetres + CityData::kHouseSpacingMetres / 2;
            // Odd numbers are offset by +5 and even numbers by -5 from the street line.
            const QGeoCoordinate point = CityData::pointAlong(*street, along, number % 2 == 1 ? 5 : -5);
            return MapSearchReply::answer(MapSearchReply::Ok, QStringLiteral("ok"),
                { { QStringLiteral("location"), MapSearchReply::location(point) },
                    { QStringLiteral("formatted_address"),
                        QString(m_data.city() + m_data.districtAt(point) + address) } });
        }
    }
    return MapSearchReply::answer(MapSearchReply::NothingFound, QStringLiteral("nothing found"));
}

QByteArray MapSearchService::search(const QUrlQuery& query) const
{
    const QString keyword = value(query, QStringLiteral("query")).trimmed();
    // A missing or negative page becomes 0. A missing page_size reads 0 and is clamped to 1, while
    // 200 becomes 50.
    const int page = std::max(0, value(query, QStringLiteral("page")).toInt());
    const int pageSize = std::clamp(value(query, QStringLiteral("page_size")).toInt(), 1, kMaxPageSize);
    // An empty keyword or another city gives total 0 and no places.
    const QList<Match> found = keyword.isEmpty() || !m_data.isCity(value(query, QStringLiteral("city")))
        ? QList<Match>()
        : matches(m_data, keyword);
    QVariantList places;
    // Widened before multiplying. Page 2 of size 10 covers matches 20 to 29, and a page past the
    // end gives an empty list while total still counts every match.
    for (qsizetype i = qsizetype(page) * pageSize; i < found.size() && places.size() < pageSize; ++i)
        places.append(MapSearchReply::poi(found.at(i).poi));
    return MapSearchReply::answer(MapSearchReply::Ok, QStringLiteral("ok"),
        { { QStringLiteral("total"), found.size() }, { QStringLiteral("page"), page },
            { QStringLiteral("page_size"), pageSize }, { QStringLiteral("places"), places } });
}

QByteArray MapSearchService::suggest(const QUrlQuery& query) const
{
    const QString keyword = value(query, QStringLiteral("query")).trimmed();
    QVariantList suggestions;
    if (!keyword.isEmpty() && m_data.isCity(value(query, QStringLiteral("city")))) {
        QList<Match> found = matches(m_data, keyword);
        // Ranking by fit % 3 merges places and streets by kind of fit, so an exact street (3, now
        // 0) comes before a place that only contains the keyword (2). Being stable, it keeps
        // places ahead of streets within each kind.
        std::stable_sort(
            found.begin(), found.end(), [](const Match& a, const Match& b) { return a.fit % 3 < b.fit % 3; });
        for (const Match& match : found) {
            // Stops at kSuggestions (10).
            if (suggestions.size() == kSuggestions)
                break;
            suggestions.append(
                QVariantMap { { QStringLiteral("name"), match.poi.name }, { QStringLiteral("city"), m_data.city() },
                    { QStringLiteral("district"), m_data.districtAt(match.poi.coordinate) } });
        }
    }
    return MapSearchReply::answer(
        MapSearchReply::Ok, QStringLiteral("ok"), { { QStringLiteral("suggestions"), suggestions } });
}

} // namespace lantu
