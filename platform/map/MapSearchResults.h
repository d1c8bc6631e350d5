#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QString>
#include <QStringList>

namespace lantu {

// The answers of the map search service (MapSearch), as plain values in map coordinates. Texts are the
// service's own, unchanged: screens show them as text, never as markup.

// Failures of the map search service, as Error values of this domain. Refused and NotFound carry the
// service's "status" and "message" in the details, an HTTP failure its "httpStatus".
struct MapSearchError
{
    static inline const QString kDomain = QStringLiteral("MapSearchError");
    enum Code : qint64 {
        Network = 1, // no connection, or an HTTP status other than 200
        TimedOut = 2,
        BadReply = 3, // not the service's JSON, or its main part missing
        Refused = 4, // the service refused the request (its key, its parameters)
        NotFound = 5, // nothing matched (geocoding)
    };
};

// A named place.
struct PoiInfo
{
    QString name;
    QString address;
    QGeoCoordinate coordinate;
    // Metres from the point that was asked about (reverse geocoding); 0 elsewhere.
    double distance = 0;
};

// The parts of an address.
struct AddressComponent
{
    QString province;
    QString city;
    QString district;
    QString streetName;
    QString streetNumber;
};

// What is at a point: the whole address, its parts and the places nearby, nearest first. Far from any
// street every text is empty and the list of places too.
struct ReverseGeocodeResult
{
    QGeoCoordinate coordinate;
    QString address;
    AddressComponent addressDetail;
    QList<PoiInfo> poiList;
};

// Where an address is.
struct GeocodeResult
{
    QGeoCoordinate coordinate;
    QString address;
};

// What a place search asks for: a keyword in a city, one page of pageCapacity places at a time, the first
// page being 0.
struct PoiSearchOption
{
    QString city;
    QString keyword;
    int pageIndex = 0;
    int pageCapacity = 10;
};

// One page of a place search. A keyword without matches gives a page without places (totalPoiNum 0).
struct PoiSearchResult
{
    int pageIndex = 0;
    int pageCapacity = 0;
    int totalPoiNum = 0;
    // How many pages the whole result fills.
    int pageNum = 0;
    QList<PoiInfo> poiInfoList;

    int currPoiNum() const { return static_cast<int>(poiInfoList.size()); }
};

// Names that complete a typed text, best first; empty when nothing fits.
struct SuggestionResult
{
    QStringList keyList;
};

} // namespace lantu
