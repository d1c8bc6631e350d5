#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lantu {

// The local test service's own small city: a few hundred named streets, crossings and places around
// central Beijing, with approximate positions in map coordinates (data/beijing.json, built into the
// service). The tiles, the map search answers and the reverse geocoding of the web path are all drawn from
// it, so they describe the same streets. Read-only after loading; main thread only.
class CityData final
{
public:
    enum class StreetKind { Ring, Major, Minor, Lane };
    enum class AreaKind { Park, Water, Palace, Plaza, Stadium };
    enum class PlaceKind { Landmark, Park, Station, Metro, Hospital, School, Hotel, Mall, Office, Residential };

    struct Street
    {
        QString name;
        StreetKind kind = StreetKind::Minor;
        QList<QGeoCoordinate> points;
    };
    struct Area
    {
        QString name;
        AreaKind kind = AreaKind::Park;
        QList<QGeoCoordinate> polygon;
        bool labelled = true;
    };
    struct Place
    {
        QString name;
        PlaceKind kind = PlaceKind::Landmark;
        QGeoCoordinate point;
        QString district;
        // Street and number of its address, where a street is near.
        QString street;
        QString number;
    };
    // Where two streets meet; the first name is the more important street.
    struct Crossing
    {
        QString firstName;
        QString secondName;
        QGeoCoordinate point;
    };
    struct Neighbourhood
    {
        QString name;
        QGeoCoordinate point;
        double radius = 0;
    };
    // The point of a street nearest to a position.
    struct StreetMatch
    {
        const Street* street = nullptr;
        QGeoCoordinate foot;
        double distance = 0;
        // Metres from the street's first point to the foot, along the street.
        double along = 0;
        // Which side of the street the position lies on, seen from its first point: true for the left.
        bool left = false;
    };
    struct NearbyPlace
    {
        const Place* place = nullptr;
        double distance = 0;
    };

    // Houses are numbered in pairs (one on each side) every so many metres along a street.
    static constexpr double kHouseSpacingMetres = 20.0;

    // The data built into the service, loaded on first use.
    static const CityData& builtIn();
    // Data of the same form from JSON text; nothing when the text is not such data.
    static std::optional<CityData> fromJson(const QByteArray& json);

    QString city() const { return m_city; }
    QString province() const { return m_province; }
    const QList<Street>& streets() const { return m_streets; }
    const QList<Area>& areas() const { return m_areas; }
    const QList<Place>& places() const { return m_places; }
    const QList<Crossing>& crossings() const { return m_crossings; }

    // Whether a city name given by a caller means this city: empty, "北京" or "北京市".
    bool isCity(const QString& name) const;
    QStringList districtNames() const;
    // The district a position lies in; empty outside the city.
    QString districtAt(const QGeoCoordinate& point) const;
    std::optional<StreetMatch> nearestStreet(const QGeoCoordinate& point, double withinMetres) const;
    // The nearest point of each street within the distance, nearest street first, at most limit of them.
    QList<StreetMatch> streetsNear(const QGeoCoordinate& point, double withinMetres, int limit) const;
    // The house number at a point of a street: odd on the left, even on the right, growing along it ("37号").
    static QString houseNumber(const StreetMatch& match);
    // Places within the radius, nearest first, at most limit of them.
    QList<NearbyPlace> placesNear(const QGeoCoordinate& point, double radiusMetres, int limit) const;
    std::optional<Crossing> nearestCrossing(const QGeoCoordinate& point, double withinMetres) const;
    // The named neighbourhood a position lies in (such as "王府井"); empty when none.
    QString neighbourhoodAt(const QGeoCoordinate& point) const;
    const Street* streetNamed(const QString& name) const;
    // The point at a distance along a street (clamped to its ends), moved off the street to its left by
    // leftMetres (to its right when negative).
    static QGeoCoordinate pointAlong(const Street& street, double metres, double leftMetres = 0);

private:
    CityData() = default;
    void addressPlaces();
    void findCrossings();
    void addCrossing(const Crossing& crossing);

    QString m_city;
    QString m_province;
    QList<QPair<QString, QList<QGeoCoordinate>>> m_districts;
    QList<Street> m_streets;
    QList<Area> m_areas;
    QList<Place> m_places;
    QList<Crossing> m_crossings;
    QList<Neighbourhood> m_neighbourhoods;
};

} // namespace lantu
