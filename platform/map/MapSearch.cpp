/*
 * Each request checks its input, fills a query and hands it, with a typed completion, to issue.
 * issue adds the key, sends a GET through the app's network manager and records a Pending entry.
 * The reply's finished signal carries the entry's list iterator to finish. The iterator stays
 * valid because std::list insertions and erasures leave other iterators alone. A timer tied to the
 * reply aborts it after kTimeoutMs. finish turns the reply into a result map or an Error and calls
 * the completion only while the asker lives.
 */
#include "platform/map/MapSearch.h"

#include "platform/AppNetwork.h"
#include "platform/Logging.h"
#include "platform/Reachability.h"
#include "platform/Scheduler.h"
#include "platform/map/MapSearchReply.h"
#include "platform/map/MapSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace lantu {

namespace {

// Marks a reply aborted by the timer, so failureOf can tell a timeout from other network errors.
const char* const kTimedOut = "lantuTimedOut";

QString degrees(double value)
{
    // Fixed notation with six decimals, never exponent form: 39.9 becomes "39.900000".
    return QString::number(value, 'f', 6);
}

// Parses the result member with the reader of the request's kind and hands it to the right call-back.
template <typename Result>
MapSearch::Completion deliver(
    MapSearch::Handlers<Result> handlers, std::optional<Result> (*read)(const QVariantMap& result))
{
    // A reader that returns nothing makes the outcome BadReply. Exactly one handler runs, and an
    // unset handler is skipped.
    return [handlers = std::move(handlers), read](const QVariantMap& result, const Error& error) {
        Error failure = error;
        std::optional<Result> value;
        if (failure.isNull()) {
            value = read(result);
            if (!value)
                failure = Error { MapSearchError::kDomain, MapSearchError::BadReply, {} };
        }
        if (!failure.isNull()) {
            if (handlers.error)
                handlers.error(failure);
        } else if (handlers.result) {
            handlers.result(*value);
        }
    };
}

} // namespace

MapSearch::MapSearch(QObject* parent)
    : QObject(parent)
{
}

MapSearch::~MapSearch()
{
    // The list is taken out first, so it is empty while the replies are torn down.
    std::list<Pending> pending;
    pending.swap(m_pending);
    for (Pending& entry : pending) {
        if (!entry.reply)
            continue;
        Scheduler::instance()->cancelAll(entry.reply);
        // Disconnecting before abort keeps the finished signal that abort can emit from reaching
        // finish, so no completion runs.
        entry.reply->disconnect(this);
        entry.reply->abort();
        entry.reply->deleteLater();
    }
}

bool MapSearch::reverseGeocode(const QGeoCoordinate& point, QObject* asker, Handlers<ReverseGeocodeResult> handlers)
{
    if (!point.isValid())
        return false;
    QUrlQuery query;
    // Sent as "latitude,longitude".
    query.addQueryItem(QStringLiteral("location"), degrees(point.latitude()) + u',' + degrees(point.longitude()));
    return issue(MapSearchReply::kReversePath, query, asker,
        deliver<ReverseGeocodeResult>(std::move(handlers), &MapSearchReply::reverseGeocode));
}

bool MapSearch::geocode(const QString& address, const QString& city, QObject* asker, Handlers<GeocodeResult> handlers)
{
    if (address.trimmed().isEmpty())
        return false;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("address"), address);
    query.addQueryItem(QStringLiteral("city"), city);
    return issue(MapSearchReply::kGeocodePath, query, asker,
        deliver<GeocodeResult>(std::move(handlers), &MapSearchReply::geocode));
}

bool MapSearch::poiSearchInCity(const PoiSearchOption& option, QObject* asker, Handlers<PoiSearchResult> handlers)
{
    // Pages count from 0 and must hold at least one place.
    if (option.keyword.trimmed().isEmpty() || option.pageIndex < 0 || option.pageCapacity < 1)
        return false;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"), option.keyword);
    query.addQueryItem(QStringLiteral("city"), option.city);
    query.addQueryItem(QStringLiteral("page"), QString::number(option.pageIndex));
    query.addQueryItem(QStringLiteral("page_size"), QString::number(option.pageCapacity));
    return issue(MapSearchReply::kSearchPath, query, asker,
        deliver<PoiSearchResult>(std::move(handlers), &MapSearchReply::poiSearch));
}

bool MapSearch::suggestion(
    const QString& keyword, const QString& city, QObject* asker, Handlers<SuggestionResult> handlers)
{
    if (keyword.trimmed().isEmpty())
        return false;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"), keyword);
    query.addQueryItem(QStringLiteral("city"), city);
    return issue(MapSearchReply::kSuggestPath, query, asker,
        deliver<SuggestionResult>(std::move(handlers), &MapSearchReply::suggestion));
}

bool MapSearch::issue(const QString& path, QUrlQuery query, QObject* asker, Completion completion)
{
    const QString host = MapSettings::searchHost();
    const QString key = MapSettings::searchKey();
    // A null asker would make finish deliver nothing, so such a request is refused up front.
    if (!asker || host.isEmpty() || key.isEmpty() || !Reachability::instance()->isReachable())
        return false;
    // The key is added last, after the request's own items.
    query.addQueryItem(QStringLiteral("key"), key);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(MapSettings::searchPort().toInt());
    url.setPath(path);
    url.setQuery(query);
    if (!url.isValid())
        return false;

    QNetworkReply* reply = AppNetwork::manager()->get(QNetworkRequest(url));
    // Appended at the end; the returned iterator is what finished later hands to finish.
    const auto pending = m_pending.insert(m_pending.end(), Pending { reply, asker, std::move(completion) });
    connect(reply, &QNetworkReply::finished, this, [this, pending] { finish(pending); });
    // The wait belongs to the reply, so it ends with it.
    Scheduler::instance()->singleShot(kTimeoutMs, reply, [reply] {
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
    return true;
}

void MapSearch::finish(std::list<Pending>::iterator pending)
{
    // Copied before erasing, since the erase destroys the entry.
    const Pending entry = *pending;
    m_pending.erase(pending);
    QNetworkReply* reply = entry.reply;
    if (!reply)
        return;
    // Deleted later, since finish runs inside the reply's own signal.
    reply->deleteLater();
    // Ends the pending timeout, so it cannot fire on a finished reply.
    Scheduler::instance()->cancelAll(reply);
    Error error = failureOf(reply);
    QVariantMap result;
    if (error.isNull())
        result = MapSearchReply::resultOf(reply->readAll(), &error).value_or(QVariantMap());
    if (!error.isNull())
        qCDebug(lcMap) << "map search failed:" << reply->url().path() << error.description();
    // The outcome of a destroyed asker is dropped, after the reply has been cleaned up.
    if (entry.asker)
        entry.completion(result, error);
}

Error MapSearch::failureOf(QNetworkReply* reply)
{
    // Checked first, since the abort also leaves a network error on the reply.
    if (reply->property(kTimedOut).toBool())
        return Error { MapSearchError::kDomain, MapSearchError::TimedOut, {} };
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only status 200 counts as success; a 204 or 404 becomes a Network error carrying httpStatus.
    // Status 0 means no HTTP answer, so no httpStatus is added.
    if (reply->error() == QNetworkReply::NoError && status == 200)
        return {};
    QVariantMap details;
    if (status != 0)
        details.insert(QStringLiteral("httpStatus"), status);
    return Error { MapSearchError::kDomain, MapSearchError::Network, details };
}

} // namespace lantu
