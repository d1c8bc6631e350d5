/*
 * Parses the city JSON into districts, streets, areas, places and neighbourhoods, then derives
 * each place's district, street and house number and the crossings between streets. Each geometric
 * query converts map coordinates into a flat metre frame (LocalFrame) centred on the query point,
 * so the query becomes the origin, and then scans the lists linearly. fromJson() must fill every
 * list before addressPlaces() and findCrossings() run, because both read the districts and
 * streets.
 */
#include "tools/localservice/CityData.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Outside the namespace: the resource's initialiser has a global name.
static void initCityDataResource()
{
    Q_INIT_RESOURCE(citydata);
}

namespace lantu {

namespace {

// A degree of longitude is also scaled by the cosine of the latitude; at latitude 39.9 that is
// about 0.767, so a degree of longitude is about 85,400 m.
constexpr double kMetresPerDegreeLatitude = 110574.0;
constexpr double kMetresPerDegreeLongitude = 111320.0;
// Streets meeting at less than this angle continue each other rather than cross.
constexpr double kMinCrossingAngleCos = 0.94;
// How far past its end a segment may be extended and still count as meeting another one.
constexpr double kJunctionMetres = 15.0;

// Metres east and north of an origin; good enough for the few kilometres of the city.
struct LocalFrame
{
    // The cosine is taken once, at the origin's latitude, so distances get less exact the farther
    // a point lies north or south of the origin.
    explicit LocalFrame(const QGeoCoordinate& origin)
        : m_origin(origin)
        , m_cos(std::cos(qDegreesToRadians(origin.latitude())))
    {
    }
    QPointF toMetres(const QGeoCoordinate& point) const
    {
        return { (point.longitude() - m_origin.longitude()) * kMetresPerDegreeLongitude * m_cos,
            (point.latitude() - m_origin.latitude()) * kMetresPerDegreeLatitude };
    }
    QGeoCoordinate toCoordinate(const QPointF& metres) const
    {
        return { m_origin.latitude() + metres.y() / kMetresPerDegreeLatitude,
            m_origin.longitude() + metres.x() / (kMetresPerDegreeLongitude * m_cos) };
    }

private:
    QGeoCoordinate m_origin;
    double m_cos;
};

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// The share (0 to 1) of segment a-b nearest to p.
double footShare(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF ab = b - a;
    const double squared = dot(ab, ab);
    // Example: a=(0,0), b=(10,0), p=(4,3) gives 40/100 = 0.4; p=(-5,0) gives -0.5, clamped to 0. A
    // zero-length segment gives 0, its start.
    return squared > 0 ? std::clamp(dot(p - a, ab) / squared, 0.0, 1.0) : 0.0;
}

// Reads a pair as [latitude, longitude]; a pair that is not exactly two numbers yields a default
// coordinate, which coordinatesOf() drops because it is not valid.
QGeoCoordinate coordinateOf(const QJsonValue& value)
{
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return {};
    return { pair.at(0).toDouble(), pair.at(1).toDouble() };
}

QList<QGeoCoordinate> coordinatesOf(const QJsonValue& value)
{
    QList<QGeoCoordinate> points;
    for (const QJsonValue& entry : value.toArray()) {
        const QGeoCoordinate point = coordinateOf(entry);
        if (point.isValid())
            points.append(point);
    }
    return points;
}

bool inside(const QList<QGeoCoordinate>& polygon, const QGeoCoordinate& point)
{
    bool in = false;
    // Ray casting on raw latitude and longitude: j trails i, so the last point joins the first,
    // and each edge that the point's eastward ray crosses flips the result. An empty polygon runs
    // no iterations and gives false.
    for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QGeoCoordinate& a = polygon.at(i);
        const QGeoCoordinate& b = polygon.at(j);
        // Only edges that straddle the point's latitude are used, so the division below never has
        // equal latitudes.
        if ((a.latitude() > point.latitude()) != (b.latitude() > point.latitude())) {
            const double longitude = a.longitude()
                + (point.latitude() - a.latitude()) / (b.latitude() - a.latitude()) * (b.longitude() - a.longitude());
            if (point.longitude() < longitude)
                in = !in;
        }
    }
    return in;
}

// Where segment p0-p1 meets segment q0-q1, counting a street that ends a few metres short of the other as
// meeting it; nothing for segments that run along each other rather than across.
std::optional<QPointF> meetingPoint(const QPointF& p0, const QPointF& p1, const QPointF& q0, const QPointF& q1)
{
    const QPointF r = p1 - p0;
    const QPointF s = q1 - q0;
    if (length(r) == 0 || length(s) == 0 || std::abs(dot(r, s)) / (length(r) * length(s)) > kMinCrossingAngleCos)
        return std::nullopt;
    // The angle test above leaves a sine of at least about 0.34, so this is never zero.
    const double denominator = cross(r, s);
    // t is the share along p0-p1 and u the share along q0-q1 where the two lines meet.
    const double t = cross(q0 - p0, s) / denominator;
    const double u = cross(q0 - p0, r) / denominator;
    // The slack is in share units: 15 m on a 150 m segment is 0.1, so t from -0.1 to 1.1 is
    // accepted.
    const double slackP = kJunctionMetres / length(r);
    const double slackQ = kJunctionMetres / length(s);
    if (t < -slackP || t > 1 + slackP || u < -slackQ || u > 1 + slackQ)
        return std::nullopt;
    // The point is taken on p0-p1 and clamped to its ends, so it always lies on the first street.
    return p0 + r * std::clamp(t, 0.0, 1.0);
}

template <typename Kind> Kind kindOf(const QString& name, const QHash<QString, Kind>& kinds, Kind fallback)
{
    // A missing or unknown name takes the fallback.
    return kinds.value(name, fallback);
}

const QHash<QString, CityData::StreetKind> kStreetKinds { { QStringLiteral("ring"), CityData::StreetKind::Ring },
    { QStringLiteral("major"), CityData::StreetKind::Major }, { QStringLiteral("minor"), CityData::StreetKind::Minor },
    { QStringLiteral("lane"), CityData::StreetKind::Lane } };
const QHash<QString, CityData::AreaKind> kAreaKinds { { QStringLiteral("park"), CityData::AreaKind::Park },
    { QStringLiteral("water"), CityData::AreaKind::Water }, { QStringLiteral("palace"), CityData::AreaKind::Palace },
    { QStringLiteral("plaza"), CityData::AreaKind::Plaza },
    { QStringLiteral("stadium"), CityData::AreaKind::Stadium } };
const QHash<QString, CityData::PlaceKind> kPlaceKinds { { QStringLiteral("landmark"), CityData::PlaceKind::Landmark },
    { QStringLiteral("park"), CityData::PlaceKind::Park }, { QStringLiteral("station"), CityData::PlaceKind::Station },
    { QStringLiteral("metro"), CityData::PlaceKind::Metro },
    { QStringLiteral("hospital"), CityData::PlaceKind::Hospital },
    { QStringLiteral("school"), CityData::PlaceKind::School }, { QStringLiteral("hotel"), CityData::PlaceKind::Hotel },
    { QStringLiteral("mall"), CityData::PlaceKind::Mall }, { QStringLiteral("office"), CityData::PlaceKind::Office },
    { QStringLiteral("residential"), CityData::PlaceKind::Residential } };

} // namespace

const CityData& CityData::builtIn()
{
    // Built once, on the first call; a load failure asserts in debug builds and otherwise leaves
    // an empty CityData.
    static const CityData data = [] {
        initCityDataResource();
        QFile file(QStringLiteral(":/localservice/beijing.json"));
        // The open result is not checked; an unreadable file reads as empty bytes, which
        // fromJson() rejects.
        file.open(QIODevice::ReadOnly);
        std::optional<CityData> loaded = fromJson(file.readAll());
        Q_ASSERT(loaded);
        return loaded ? std::move(*loaded) : CityData();
    }();
    return data;
}

std::optional<CityData> CityData::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    CityData data;
    data.m_city = root.value(QStringLiteral("city")).toString();
    data.m_province = root.value(QStringLiteral("province")).toString();
    for (const QJsonValue& entry : root.value(QStringLiteral("districts")).toArray()) {
        const QJsonObject district = entry.toObject();
        // Districts are kept even without a name or polygon; an empty polygon never contains a
        // point.
        data.m_districts.append({ district.value(QStringLiteral("name")).toString(),
            coordinatesOf(district.value(QStringLiteral("polygon"))) });
    }
    for (const QJsonValue& entry : root.value(QStringLiteral("streets")).toArray()) {
        const QJsonObject street = entry.toObject();
        Street parsed { street.value(QStringLiteral("name")).toString(),
            kindOf(street.value(QStringLiteral("kind")).toString(), kStreetKinds, StreetKind::Minor),
            coordinatesOf(street.value(QStringLiteral("points"))) };
        // Invalid points are already dropped here, so a street left with fewer than two valid
        // points is discarded.
        if (!parsed.name.isEmpty() && parsed.points.size() >= 2)
            data.m_streets.append(parsed);
    }
    for (const QJsonValue& entry : root.value(QStringLiteral("areas")).toArray()) {
        const QJsonObject area = entry.toObject();
        Area parsed { area.value(QStringLiteral("name")).toString(),
            kindOf(area.value(QStringLiteral("kind")).toString(), kAreaKinds, AreaKind::Park),
            coordinatesOf(area.value(QStringLiteral("polygon"))), area.value(QStringLiteral("label")).toBool(true) };
        if (parsed.polygon.size() >= 3)
            data.m_areas.append(parsed);
    }
    for (const QJsonValue& entry : root.value(QStringLiteral("places")).toArray()) {
        const QJsonObject place = entry.toObject();
        Place parsed { place.value(QStringLiteral("name")).toString(),
            kindOf(place.value(QStringLiteral("kind")).toString(), kPlaceKinds, PlaceKind::Landmark),
            coordinateOf(place.value(QStringLiteral("point"))) };
        if (!parsed.name.isEmpty() && parsed.point.isValid())
            data.m_places.append(parsed);
    }
    for (const QJsonValue& entry : root.value(QStringLiteral("neighbourhoods")).toArray()) {
        const QJsonObject area = entry.toObject();
        // Neighbourhoods are kept unfiltered; a missing radius reads as 0.
        data.m_neighbourhoods.append({ area.value(QStringLiteral("name")).toString(),
            coordinateOf(area.value(QStringLiteral("point"))), area.value(QStringLiteral("radius")).toDouble() });
    }
    // At least one street is required, which findCrossings() relies on when it takes the first
    // street's first point.
    if (data.m_city.isEmpty() || data.m_streets.isEmpty())
        return std::nullopt;
    data.addressPlaces();
    data.findCrossings();
    return data;
}

void CityData::addressPlaces()
{
    for (Place& place : m_places) {
        place.district = districtAt(place.point);
        // Places more than 300 m from every street keep an empty street and number.
        if (const std::optional<StreetMatch> match = nearestStreet(place.point, 300)) {
            place.street = match->street->name;
            place.number = houseNumber(*match);
        }
    }
}

bool CityData::isCity(const QString& name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == m_city)
        return true;
    // With m_city "北京市", the names "北京市", " 北京 " and an empty name are all accepted.
    return m_city.endsWith(u'市') && trimmed == m_city.chopped(1);
}

QStringList CityData::districtNames() const
{
    QStringList names;
    for (const auto& district : m_districts)
        names.append(district.first);
    return names;
}

QString CityData::districtAt(const QGeoCoordinate& point) const
{
    // Where polygons overlap, the first district in file order wins.
    for (const auto& [name, polygon] : m_districts) {
        if (inside(polygon, point))
            return name;
    }
    return {};
}

std::optional<CityData::StreetMatch> CityData::nearestStreet(const QGeoCoordinate& point, double withinMetres) const
{
    const QList<StreetMatch> matches = streetsNear(point, withinMetres, 1);
    return matches.isEmpty() ? std::nullopt : std::optional(matches.first());
}

QList<CityData::StreetMatch> CityData::streetsNear(const QGeoCoordinate& point, double withinMetres, int limit) const
{
    QList<StreetMatch> matches;
    if (!point.isValid())
        return matches;
    const LocalFrame frame(point);
    for (const Street& street : m_streets) {
        std::optional<StreetMatch> best;
        double along = 0;
        // along holds the total length of the segments before the current one.
        for (qsizetype i = 0; i + 1 < street.points.size(); ++i) {
            const QPointF a = frame.toMetres(street.points.at(i));
            const QPointF b = frame.toMetres(street.points.at(i + 1));
            // The query point is the frame's origin, hence QPointF() as p.
            const double share = footShare(a, b, QPointF());
            const QPointF foot = a + (b - a) * share;
            const double distance = length(foot);
            // The strict comparison keeps the earlier segment when two are equally near.
            if (distance <= withinMetres && (!best || distance < best->distance)) {
                best = StreetMatch { &street, frame.toCoordinate(foot), distance, along + length(b - a) * share,
                    cross(b - a, -a) > 0 };
            }
            along += length(b - a);
        }
        if (best)
            matches.append(*best);
    }
    // The stable sort keeps file order among streets at equal distances; a limit of 0 leaves
    // nothing.
    std::stable_sort(matches.begin(), matches.end(),
        [](const StreetMatch& a, const StreetMatch& b) { return a.distance < b.distance; });
    if (matches.size() > limit)
        matches.resize(limit);
    return matches;
}

QString CityData::houseNumber(const StreetMatch& match)
{
    // Example: along 45 m gives pair 2, so 5号 on the left and 6号 on the right; the first 20 m give
    // 1号 and 2号.
    const int pair = static_cast<int>(match.along / kHouseSpacingMetres);
    return QStringLiteral("%1号").arg(pair * 2 + (match.left ? 1 : 2));
}

QList<CityData::NearbyPlace> CityData::placesNear(const QGeoCoordinate& point, double radiusMetres, int limit) const
{
    QList<NearbyPlace> nearby;
    if (!point.isValid())
        return nearby;
    const LocalFrame frame(point);
    for (const Place& place : m_places) {
        // The radius is inclusive.
        const double distance = length(frame.toMetres(place.point));
        if (distance <= radiusMetres)
            nearby.append({ &place, distance });
    }
    std::stable_sort(nearby.begin(), nearby.end(),
        [](const NearbyPlace& a, const NearbyPlace& b) { return a.distance < b.distance; });
    if (nearby.size() > limit)
        nearby.resize(limit);
    return nearby;
}

std::optional<CityData::Crossing> CityData::nearestCrossing(const QGeoCoordinate& point, double withinMetres) const
{
    if (!point.isValid())
        return std::nullopt;
    const LocalFrame frame(point);
    std::optional<Crossing> best;
    // Starting from withinMetres leaves out crossings beyond it; with <=, a later crossing at an
    // equal distance replaces an earlier one.
    double bestDistance = withinMetres;
    for (const Crossing& crossing : m_crossings) {
        const double distance = length(frame.toMetres(crossing.point));
        if (distance <= bestDistance) {
            best = crossing;
            bestDistance = distance;
        }
    }
    return best;
}

QString CityData::neighbourhoodAt(const QGeoCoordinate& point) const
{
    const LocalFrame frame(point);
    QString nearest;
    double nearestDistance = 0;
    for (const Neighbourhood& area : m_neighbourhoods) {
        const double distance = length(frame.toMetres(area.point));
        // Among neighbourhoods whose radius covers the point, the one with the nearest centre
        // wins; the strict comparison keeps the first one on a tie.
        if (distance <= area.radius && (nearest.isEmpty() || distance < nearestDistance)) {
            nearest = area.name;
            nearestDistance = distance;
        }
    }
    return nearest;
}

const CityData::Street* CityData::streetNamed(const QString& name) const
{
    for (const Street& street : m_streets) {
        // With duplicate names, the first street in file order is returned.
        if (street.name == name)
            return &street;
    }
    return nullptr;
}

QGeoCoordinate CityData::pointAlong(const Street& street, double metres, double leftMetres)
{
    // Needs at least one point; streets from fromJson() always have two or more.
    const LocalFrame frame(street.points.first());
    double remaining = std::max(0.0, metres);
    for (qsizetype i = 0; i + 1 < street.points.size(); ++i) {
        const QPointF a = frame.toMetres(street.points.at(i));
        const QPointF b = frame.toMetres(street.points.at(i + 1));
        const double segment = length(b - a);
        const bool last = i + 2 == street.points.size();
        // Zero-length segments are skipped and subtract nothing; on the last segment the distance
        // is clamped to its end. Example: with segments of 20 m and 50 m, 30 m lands 10 m into the
        // second.
        if (segment > 0 && (remaining <= segment || last)) {
            const QPointF direction = (b - a) / segment;
            // The direction turned 90 degrees counterclockwise, that is, to the left of travel.
            const QPointF left(-direction.y(), direction.x());
            return frame.toCoordinate(a + direction * std::min(remaining, segment) + left * leftMetres);
        }
        remaining -= segment;
    }
    // Reached only when the last segment has no length and no earlier segment held the distance.
    return street.points.last();
}

void CityData::findCrossings()
{
    // A single frame for the whole city, anchored at the first street's first point.
    const LocalFrame frame(m_streets.first().points.first());
    for (qsizetype i = 0; i < m_streets.size(); ++i) {
        for (qsizetype j = i + 1; j < m_streets.size(); ++j) {
            const Street* first = &m_streets.at(i);
            const Street* second = &m_streets.at(j);
            // Kinds are ordered Ring, Major, Minor, Lane, so the lower kind becomes the first
            // name; equal kinds keep file order.
            if (second->kind < first->kind)
                std::swap(first, second);
            // Every segment pair is tested, so two streets that meet more than once get one
            // crossing per place where they meet.
            for (qsizetype a = 0; a + 1 < first->points.size(); ++a) {
                for (qsizetype b = 0; b + 1 < second->points.size(); ++b) {
                    const std::optional<QPointF> met
                        = meetingPoint(frame.toMetres(first->points.at(a)), frame.toMetres(first->points.at(a + 1)),
                            frame.toMetres(second->points.at(b)), frame.toMetres(second->points.at(b + 1)));
                    if (met)
                        addCrossing({ first->name, second->name, frame.toCoordinate(*met) });
                }
            }
        }
    }
}

void CityData::addCrossing(const Crossing& crossing)
{
    // A pair meeting at a shared vertex of neighbouring segments produces almost the same point
    // twice; points of the same ordered name pair less than 40 m apart count as one.
    const bool known = std::any_of(m_crossings.cbegin(), m_crossings.cend(), [&](const Crossing& other) {
        return other.firstName == crossing.firstName && other.secondName == crossing.secondName
            && other.point.distanceTo(crossing.point) < 40;
    });
    if (!known)
        m_crossings.append(crossing);
}

} // namespace lantu
