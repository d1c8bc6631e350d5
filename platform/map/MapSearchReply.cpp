/*
 * Reads and writes the map search service's answers. resultOf checks the outer answer: it must be
 * a JSON object with a numeric status of 0 and a "result" map. The four readers then turn that map
 * into result values. Helpers in the unnamed namespace treat any member of the wrong type as
 * missing, so a malformed member gives an empty text, an empty list or a dropped place instead of
 * a failure. The writer functions build the same shapes that the readers accept, so a written
 * answer reads back.
 */
#include "platform/map/MapSearchReply.h"

#include "platform/Json.h"

#include <QVariantList>

#include <cmath>

namespace lantu {

namespace {

const QString kStatus = QStringLiteral("status");
const QString kMessage = QStringLiteral("message");
const QString kResult = QStringLiteral("result");
const QString kLocation = QStringLiteral("location");
const QString kLat = QStringLiteral("lat");
const QString kLng = QStringLiteral("lng");
const QString kName = QStringLiteral("name");
const QString kAddress = QStringLiteral("address");
const QString kDistance = QStringLiteral("distance");
const QString kFormattedAddress = QStringLiteral("formatted_address");

bool isText(const QVariant& value)
{
    // Only a string counts as text, so a number under "name" reads as an empty name.
    return value.typeId() == QMetaType::QString;
}

QString textOf(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return isText(value) ? value.toString() : QString();
}

// Integer and floating JSON numbers are accepted alike; a bool or a numeric string counts as
// missing.
std::optional<double> numberOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

QVariantMap mapOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList listOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

std::optional<QGeoCoordinate> coordinateOf(const QVariant& value)
{
    const QVariantMap location = mapOf(value);
    const std::optional<double> latitude = numberOf(location.value(kLat));
    const std::optional<double> longitude = numberOf(location.value(kLng));
    if (!latitude || !longitude)
        return std::nullopt;
    const QGeoCoordinate coordinate(*latitude, *longitude);
    // QGeoCoordinate::isValid rejects a latitude outside ±90 or a longitude outside ±180, so
    // {"lat": 95, "lng": 10} gives no coordinate.
    return coordinate.isValid() ? std::optional(coordinate) : std::nullopt;
}

// Metres from the point asked about. One that is negative or far beyond any distance on the earth reads as
// unknown (0), like a missing one, so every distance fits the whole metres it is written back as.
double distanceOf(const QVariant& value)
{
    const std::optional<double> metres = numberOf(value);
    return metres && *metres >= 0 && *metres <= 1e9 ? *metres : 0.0;
}

QList<PoiInfo> poisOf(const QVariant& value)
{
    QList<PoiInfo> pois;
    for (const QVariant& entry : listOf(value)) {
        const QVariantMap map = mapOf(entry);
        const std::optional<QGeoCoordinate> coordinate = coordinateOf(map.value(kLocation));
        // A place without a usable position is dropped rather than kept at an invalid coordinate,
        // and a non-list value gives an empty list.
        if (!coordinate)
            continue;
        pois.append({ textOf(map, kName), textOf(map, kAddress), *coordinate, distanceOf(map.value(kDistance)) });
    }
    return pois;
}

int intOf(const QVariantMap& map, const QString& key)
{
    const std::optional<double> number = numberOf(map.value(key));
    // Values must lie in [0, 10^9) before truncation, so the result always fits an int: 2.7 gives
    // 2, and -1 or 5e9 give 0.
    return number && *number >= 0 && *number < 1e9 ? static_cast<int>(*number) : 0;
}

Error failure(MapSearchError::Code code, const QVariantMap& details = {})
{
    return Error { MapSearchError::kDomain, code, details };
}

} // namespace

std::optional<QVariantMap> MapSearchReply::resultOf(const QByteArray& body, Error* error)
{
    const std::optional<QVariantMap> answer = Json::parseObject(body);
    const std::optional<double> number = answer ? numberOf(answer->value(kStatus)) : std::nullopt;
    // The negated comparison also rejects NaN, and the bound keeps the cast to qint64 below
    // defined. A missing, non-numeric or unparsable status is a bad reply. error is written only
    // on failure, so it must point to an Error whenever the body can fail.
    if (!number || !(std::abs(*number) < 1e9)) {
        *error = failure(MapSearchError::BadReply);
        return std::nullopt;
    }
    // A fractional status truncates toward zero, so 3.9 reads as 3.
    const qint64 status = static_cast<qint64>(*number);
    if (status != Ok) {
        const QVariantMap details { { kStatus, status }, { kMessage, textOf(*answer, kMessage) } };
        *error = failure(status == NothingFound ? MapSearchError::NotFound : MapSearchError::Refused, details);
        return std::nullopt;
    }
    const QVariant result = answer->value(kResult);
    if (result.typeId() != QMetaType::QVariantMap) {
        *error = failure(MapSearchError::BadReply);
        return std::nullopt;
    }
    return result.toMap();
}

std::optional<ReverseGeocodeResult> MapSearchReply::reverseGeocode(const QVariantMap& result)
{
    const std::optional<QGeoCoordinate> coordinate = coordinateOf(result.value(kLocation));
    if (!coordinate)
        return std::nullopt;
    // A missing address_component leaves all five parts empty while the coordinate still makes the
    // result valid.
    const QVariantMap component = mapOf(result.value(QStringLiteral("address_component")));
    ReverseGeocodeResult reverse;
    reverse.coordinate = *coordinate;
    reverse.address = textOf(result, kFormattedAddress);
    reverse.addressDetail = { textOf(component, QStringLiteral("province")), textOf(component, QStringLiteral("city")),
        textOf(component, QStringLiteral("district")), textOf(component, QStringLiteral("street")),
        textOf(component, QStringLiteral("street_number")) };
    reverse.poiList = poisOf(result.value(QStringLiteral("pois")));
    return reverse;
}

std::optional<GeocodeResult> MapSearchReply::geocode(const QVariantMap& result)
{
    const std::optional<QGeoCoordinate> coordinate = coordinateOf(result.value(kLocation));
    if (!coordinate)
        return std::nullopt;
    return GeocodeResult { *coordinate, textOf(result, kFormattedAddress) };
}

std::optional<PoiSearchResult> MapSearchReply::poiSearch(const QVariantMap& result)
{
    // The places list is the only required member; page, page_size and total fall back to 0
    // through intOf.
    if (result.value(QStringLiteral("places")).typeId() != QMetaType::QVariantList)
        return std::nullopt;
    PoiSearchResult page;
    page.pageIndex = intOf(result, QStringLiteral("page"));
    page.pageCapacity = intOf(result, QStringLiteral("page_size"));
    page.totalPoiNum = intOf(result, QStringLiteral("total"));
    page.poiInfoList = poisOf(result.value(QStringLiteral("places")));
    if (page.pageCapacity > 0)
        page.pageNum = (page.totalPoiNum + page.pageCapacity - 1) / page.pageCapacity;
    return page;
}

std::optional<SuggestionResult> MapSearchReply::suggestion(const QVariantMap& result)
{
    const QVariant entries = result.value(QStringLiteral("suggestions"));
    if (entries.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    SuggestionResult suggestions;
    for (const QVariant& entry : entries.toList()) {
        const QString name = textOf(mapOf(entry), kName);
        // Entries without a text name are skipped, so keyList may be shorter than the list that
        // was sent.
        if (!name.isEmpty())
            suggestions.keyList.append(name);
    }
    return suggestions;
}

QVariantMap MapSearchReply::location(const QGeoCoordinate& coordinate)
{
    // The same {"lat", "lng"} shape that coordinateOf reads.
    return { { kLat, coordinate.latitude() }, { kLng, coordinate.longitude() } };
}

QVariantMap MapSearchReply::poi(const PoiInfo& poi)
{
    QVariantMap map { { kName, poi.name }, { kAddress, poi.address }, { kLocation, location(poi.coordinate) } };
    // An unknown distance (0) is left out, and the reader turns a missing distance back into 0. A
    // known one is rounded to whole metres, so 12.6 is written as 13.
    if (poi.distance > 0)
        map.insert(kDistance, qRound(poi.distance));
    return map;
}

QByteArray MapSearchReply::answer(Status status, const QString& message, const QVariantMap& result)
{
    QVariantMap answer { { kStatus, static_cast<qint64>(status) }, { kMessage, message } };
    // Only an Ok answer carries a result; any other status is written with its message alone,
    // which resultOf reads back as an error.
    if (status == Ok)
        answer.insert(kResult, result);
    return Json::serialize(answer);
}

} // namespace lantu
