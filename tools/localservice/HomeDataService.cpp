/*
 * Builds the home screen's replies from the city data: free taxis placed beside the streets
 * nearest a position, a ticker that counts them, a fixed client configuration, and two
 * advertisements. tickerTexts calls taxisAround again rather than sharing nearbyTaxis's list; both
 * run the same placement on the same data and so give the same count. A position whose "lat" or
 * "lng" is missing, non-numeric or out of range gives no taxis. The advertisements' addresses use
 * the port set after listening, which is 0 before setPort.
 */
#include "tools/localservice/HomeDataService.h"

#include <QVariantList>
#include <QVariantMap>

namespace lantu {

namespace {

constexpr double kTaxiStreetMetres = 900;
constexpr int kTaxiStreets = 4;
constexpr double kCurbMetres = 3;
// Two places closer than this are treated as one, so a second taxi is not put there.
constexpr double kTaxiSpacingMetres = 80;

std::optional<QGeoCoordinate> positionOf(const ReceivedRequest& request)
{
    bool latOk = false;
    bool lngOk = false;
    const QGeoCoordinate point(request.params.value(QStringLiteral("lat")).toDouble(&latOk),
        request.params.value(QStringLiteral("lng")).toDouble(&lngOk));
    // QGeoCoordinate::isValid rejects a latitude outside ±90 or a longitude outside ±180.
    if (!latOk || !lngOk || !point.isValid())
        return std::nullopt;
    return point;
}

QVariantMap advertisement(int id, const QString& text, int seconds, quint16 port)
{
    // The page address ends in ".htm", so LocalHttpService answers it as a web page.
    return {
        { QStringLiteral("advid"), id },
        { QStringLiteral("advdesc"), text },
        { QStringLiteral("interval"), seconds },
        { QStringLiteral("advurl"), QStringLiteral("http://127.0.0.1:%1/taxi/web/ad/%2.htm").arg(port).arg(id) },
    };
}

} // namespace

HomeDataService::HomeDataService(const CityData& data)
    : m_data(data)
{
}

std::optional<ScriptedReply> HomeDataService::reply(const ReceivedRequest& request) const
{
    switch (request.cmd) {
    case ServiceCommand::GetNearbyDriversBefore:
        return nearbyTaxis(request);
    case ServiceCommand::GetInfoTextBeforePub:
        return tickerTexts(request);
    case ServiceCommand::ClientConfig:
        return clientConfig(request);
    case ServiceCommand::GetAdHome:
        return advertisements(request);
    default:
        return std::nullopt;
    }
}

// Taxis wait at the curb of the streets nearest the passenger, one behind and one ahead on each; where two
// streets meet, a place already taken is not taken twice.
QList<QGeoCoordinate> HomeDataService::taxisAround(const QGeoCoordinate& point) const
{
    QList<QGeoCoordinate> taxis;
    // park skips a place within 80 m of a taxi already placed. Where streets cross, a street can
    // therefore end up with fewer than two taxis.
    const auto park = [&taxis](const QGeoCoordinate& place) {
        for (const QGeoCoordinate& taxi : std::as_const(taxis)) {
            if (taxi.distanceTo(place) < kTaxiSpacingMetres)
                return;
        }
        taxis.append(place);
    };
    const QList<CityData::StreetMatch> streets = m_data.streetsNear(point, kTaxiStreetMetres, kTaxiStreets);
    for (qsizetype i = 0; i < streets.size(); ++i) {
        const CityData::StreetMatch& match = streets.at(i);
        // The offsets grow with the street's rank. The first street (i = 0) gets taxis at along -
        // 150 and along + 220; the second gets along - 210 and along + 260. Taxis on later streets
        // therefore stand farther off, and the opposite signs of kCurbMetres put each street's
        // pair on two different curb sides.
        park(CityData::pointAlong(*match.street, match.along - 150 - 60 * i, kCurbMetres));
        park(CityData::pointAlong(*match.street, match.along + 220 + 40 * i, -kCurbMetres));
    }
    return taxis;
}

ScriptedReply HomeDataService::nearbyTaxis(const ReceivedRequest& request) const
{
    QVariantList positions;
    if (const std::optional<QGeoCoordinate> point = positionOf(request)) {
        for (const QGeoCoordinate& taxi : taxisAround(*point))
            positions.append(QVariantMap {
                { QStringLiteral("lat"), taxi.latitude() }, { QStringLiteral("lng"), taxi.longitude() } });
    }
    return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("dripos"), positions } });
}

ScriptedReply HomeDataService::tickerTexts(const ReceivedRequest& request) const
{
    const std::optional<QGeoCoordinate> point = positionOf(request);
    // A request without a valid position counts as no free taxis and gets the single no-taxi text.
    const qsizetype free = point ? taxisAround(*point).size() : 0;
    QVariantList texts;
    if (free == 0) {
        texts.append(QStringLiteral("您附近暂时没有空车，请稍后再试"));
    } else {
        texts.append(QStringLiteral("您附近有%1辆空车").arg(free));
        texts.append(QStringLiteral("高峰时段加点小费，司机应答更快"));
    }
    // The result is a bare list of texts, not a map.
    return ScriptedReply::code(request.cmd, 0, QString(), texts);
}

ScriptedReply HomeDataService::clientConfig(const ReceivedRequest& request) const
{
    const QVariantMap config {
        { QStringLiteral("penb"), QStringLiteral("1") },
        { QStringLiteral("cpenb"), QStringLiteral("1") },
        { QStringLiteral("money"), QStringLiteral("5") },
        { QStringLiteral("ptitle"), QStringLiteral("小费金额") },
        { QStringLiteral("warntip"), QStringLiteral("高峰时段加点小费，司机应答更快") },
        { QStringLiteral("shareword"), QStringLiteral("我在用岚途打车，叫车快，不用站在路边等") },
    };
    return ScriptedReply::code(request.cmd, 0, QString(), config);
}

ScriptedReply HomeDataService::advertisements(const ReceivedRequest& request) const
{
    QVariantList ads;
    // Advertisements are given only when the "city" parameter names the data's city; any other
    // city gets an empty "advinfo" list.
    if (m_data.isCity(request.params.value(QStringLiteral("city")).toString())) {
        ads.append(advertisement(101, QStringLiteral("新用户首单立减5元"), 5, m_port));
        ads.append(advertisement(102, QStringLiteral("周末打车，积分翻倍"), 3, m_port));
    }
    return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("advinfo"), ads } });
}

} // namespace lantu
