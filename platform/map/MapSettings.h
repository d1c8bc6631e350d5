#pragma once

#include <QString>

namespace lantu {

// Where the map kit's services are: the tile address and the search service's host and key. Settings, read
// through AppSettings; the defaults point at the local test service on 127.0.0.1. Tile addresses and
// search requests carry the key, so none of them is ever written to the log. Main thread only.
class MapSettings final
{
public:
    // The address of one tile, with {z}, {x} and {y} for its zoom level and column and row, and an optional
    // {scale} for the pixels per point it is drawn at (1 or 2).
    static inline const QString kTilesKey = QStringLiteral("map/tiles");
    static inline const QString kSearchHostKey = QStringLiteral("mapsearch/host");
    static inline const QString kSearchPortKey = QStringLiteral("mapsearch/port");
    static inline const QString kSearchKeyKey = QStringLiteral("mapsearch/key");

    static inline const QString kDefaultTiles
        = QStringLiteral("http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png?scale={scale}");
    static inline const QString kDefaultSearchHost = QStringLiteral("127.0.0.1");
    static inline const QString kDefaultSearchPort = QStringLiteral("8080");
    // The local test service's key; a deployment sets its own.
    static inline const QString kDefaultSearchKey = QStringLiteral("a3c94e1f70b2d8655e0f1c7b9d24a6e8");

    static QString tileTemplate();
    static QString searchHost();
    static QString searchPort();
    static QString searchKey();

private:
    MapSettings() = delete;
};

} // namespace lantu
