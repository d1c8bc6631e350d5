#pragma once

#include "platform/Error.h"
#include "platform/map/MapSearchResults.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace lantu {

// The wire form of the map search service, read on the client and written by the local test service.
// Every answer is a JSON object {"status": 0, "message": "ok", "result": {...}}; a status other than 0
// means the service refused or found nothing. Coordinates travel as {"lat": ..., "lng": ...} in map
// coordinates. Readers never trust the shape: a member of another kind counts as missing, a place without
// a usable position is left out, a place's distance out of range (negative, or beyond 10^9 metres) is
// unknown (0), and an answer without its main part is a bad reply. Any thread.
class MapSearchReply final
{
public:
    static inline const QString kReversePath = QStringLiteral("/place/v1/reverse");
    static inline const QString kGeocodePath = QStringLiteral("/place/v1/geocode");
    static inline const QString kSearchPath = QStringLiteral("/place/v1/search");
    static inline const QString kSuggestPath = QStringLiteral("/place/v1/suggest");

    enum Status : qint64 {
        Ok = 0,
        InvalidRequest = 1,
        KeyRefused = 2,
        NothingFound = 3,
    };

    // The "result" member of a successful answer; otherwise the error, in MapSearch's domain.
    static std::optional<QVariantMap> resultOf(const QByteArray& body, Error* error);

    static std::optional<ReverseGeocodeResult> reverseGeocode(const QVariantMap& result);
    static std::optional<GeocodeResult> geocode(const QVariantMap& result);
    static std::optional<PoiSearchResult> poiSearch(const QVariantMap& result);
    static std::optional<SuggestionResult> suggestion(const QVariantMap& result);

    // The writer's side.
    static QVariantMap location(const QGeoCoordinate& coordinate);
    static QVariantMap poi(const PoiInfo& poi);
    static QByteArray answer(Status status, const QString& message, const QVariantMap& result = {});

private:
    MapSearchReply() = delete;
};

} // namespace lantu
