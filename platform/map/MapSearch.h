#pragma once

#include "platform/Error.h"
#include "platform/map/MapSearchResults.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>
#include <list>

class QNetworkReply;

namespace lantu {

// The map kit's search service: reverse geocoding (the address, its parts and the places near a point),
// geocoding of an address in a city, place search by keyword in a city one page at a time, and suggestions
// for a typed text. Each request goes to the map search service over HTTP (host, port and key are the
// "mapsearch/..." settings, see MapSettings) and ends in exactly one of its two call-backs, on the main
// thread: the result or an Error of MapSearchError's domain (no connection, another HTTP status, 30 seconds
// of silence, a bad answer, a refusal, nothing found). A keyword without matches is a result with no places.
//
// A request names its asker, held without ownership: once the asker is destroyed, its outcome reaches no
// one. A request that cannot be issued (bad input, no host or key configured, the network known to be
// down) returns false at once and calls nothing back. Destroying the MapSearch drops its requests still
// under way, so their outcomes are lost. Screens own one each; main thread only. The request address
// carries the key, so it is never written to the log.
class MapSearch final : public QObject
{
    Q_OBJECT

public:
    template <typename Result> struct Handlers
    {
        std::function<void(const Result& result)> result;
        std::function<void(const Error& error)> error;
    };

    static constexpr qint64 kTimeoutMs = 30'000;

    explicit MapSearch(QObject* parent = nullptr);
    ~MapSearch() override;
    Q_DISABLE_COPY_MOVE(MapSearch)

    bool reverseGeocode(const QGeoCoordinate& point, QObject* asker, Handlers<ReverseGeocodeResult> handlers);
    bool geocode(const QString& address, const QString& city, QObject* asker, Handlers<GeocodeResult> handlers);
    bool poiSearchInCity(const PoiSearchOption& option, QObject* asker, Handlers<PoiSearchResult> handlers);
    bool suggestion(const QString& keyword, const QString& city, QObject* asker, Handlers<SuggestionResult> handlers);

    // Requests sent and not yet ended.
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

    // The outcome of one request: the "result" member of the answer, or the failure.
    using Completion = std::function<void(const QVariantMap& result, const Error& error)>;

private:
    struct Pending
    {
        QPointer<QNetworkReply> reply;
        QPointer<QObject> asker;
        Completion completion;
    };

    bool issue(const QString& path, QUrlQuery query, QObject* asker, Completion completion);
    void finish(std::list<Pending>::iterator pending);
    static Error failureOf(QNetworkReply* reply);

    std::list<Pending> m_pending;
};

} // namespace lantu
