#pragma once

#include "tools/localservice/CityData.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

namespace lantu {

// The local test service's map search service, answering from the city data in the wire form of
// MapSearchReply:
//   GET /place/v1/reverse?location=lat,lng   the address at a point and the places within 800 m
//   GET /place/v1/geocode?address=&city=     a place by its name, a street by its name ("王府井大街",
//                                            "王府井大街38号"); status NothingFound otherwise
//   GET /place/v1/search?query=&city=&page=&page_size=   places, then streets, whose names hold the keyword
//   GET /place/v1/suggest?query=&city=       up to 10 names that hold the text, those starting with it first
// Every request must carry the configured key (MapSettings::searchKey()); another key is refused. A city
// other than this one has no matches. Stateless; main thread only.
class MapSearchService final
{
public:
    explicit MapSearchService(const CityData& data);

    static bool handles(const QString& path);
    // The JSON answer to a request of one of the paths above.
    QByteArray answer(const QString& path, const QUrlQuery& query) const;

    static constexpr int kMaxPageSize = 50;
    static constexpr int kSuggestions = 10;

private:
    QByteArray reverse(const QUrlQuery& query) const;
    QByteArray geocode(const QUrlQuery& query) const;
    QByteArray search(const QUrlQuery& query) const;
    QByteArray suggest(const QUrlQuery& query) const;

    const CityData& m_data;
};

} // namespace lantu
