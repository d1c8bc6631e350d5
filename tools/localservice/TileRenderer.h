#pragma once

#include "tools/localservice/CityData.h"
#include "tools/localservice/TileLabels.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QRectF>

#include <optional>

namespace lantu {

// Draws the square map tiles of the local test service from its city data, in the Web Mercator layout the
// map view asks for: parks, water and the palace as areas, streets by their kind (ring roads, main
// streets, side streets, lanes at close zoom levels), and the names of streets, areas and places. Tiles
// come as PNG, 256 points a side at 1 to 3 pixels per point; finished tiles are kept for the next request.
// Needs a QGuiApplication for its fonts; without one it draws nothing. Owned by LocalHttpService; main
// thread only.
class TileRenderer final
{
public:
    explicit TileRenderer(const CityData& data);

    static constexpr int kMaxZoom = 20;
    static constexpr int kMaxScale = 3;

    // The tile at zoom level z, column x and row y; nothing for a tile that does not exist.
    std::optional<QByteArray> png(int z, int x, int y, int scale);

private:
    QImage render(int z, int x, int y, int scale);
    void drawAreas(QPainter& painter, int z, const QPointF& origin) const;
    void drawStreets(QPainter& painter, int z, const QPointF& origin) const;
    bool touches(const QRectF& unitBounds, int z, const QPointF& origin) const;

    const CityData& m_data;
    TileLabels m_labels;
    // Where everything lies, as a share of the world, so that a tile can skip what it does not show.
    QRectF m_unitBounds;
    QCache<QString, QByteArray> m_tiles;
};

} // namespace lantu
