// Feeds arbitrary bytes to the map search's reply reader, as the search service's answer body would come,
// through each of its four kinds of answer, and checks what the readers promise: an error exactly when
// there is no result, only places with a valid position, page numbers that fit, no empty suggestion; and a
// place written back in the service's form reads again as the same place.
#include "platform/Json.h"
#include "platform/map/MapSearchReply.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>

using namespace lantu;

namespace {

void checkPlace(const PoiInfo& place)
{
    check(place.coordinate.isValid());
    const QVariantMap written { { QStringLiteral("pois"), QVariantList { MapSearchReply::poi(place) } },
        { QStringLiteral("location"), MapSearchReply::location(place.coordinate) } };
    const std::optional<ReverseGeocodeResult> again
        = MapSearchReply::reverseGeocode(*Json::parseObject(Json::serialize(written)));
    check(again && again->poiList.size() == 1);
    const PoiInfo& back = again->poiList.constFirst();
    check(back.name == place.name && back.address == place.address && back.coordinate == place.coordinate);
    check(place.distance >= 0 && place.distance <= 1e9 && back.distance == qRound(place.distance));
}

void checkResult(const QVariantMap& result)
{
    if (const std::optional<ReverseGeocodeResult> reverse = MapSearchReply::reverseGeocode(result)) {
        check(reverse->coordinate.isValid());
        for (const PoiInfo& place : reverse->poiList)
            checkPlace(place);
    }
    if (const std::optional<GeocodeResult> geocode = MapSearchReply::geocode(result))
        check(geocode->coordinate.isValid());
    if (const std::optional<PoiSearchResult> page = MapSearchReply::poiSearch(result)) {
        check(page->pageIndex >= 0 && page->pageCapacity >= 0 && page->totalPoiNum >= 0 && page->pageNum >= 0);
        for (const PoiInfo& place : page->poiInfoList)
            checkPlace(place);
    }
    if (const std::optional<SuggestionResult> suggestions = MapSearchReply::suggestion(result)) {
        for (const QString& name : suggestions->keyList)
            check(!name.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Error error;
    const std::optional<QVariantMap> result
        = MapSearchReply::resultOf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    check(result.has_value() == error.domain.isEmpty());
    if (result)
        checkResult(*result);
    else
        check(error.domain == MapSearchError::kDomain);
    return 0;
}
