#pragma once

#include "tools/localservice/CityData.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace lantu {

// Where the names of the city's streets, areas and places go on the tiles of one zoom level. The layout is
// made once per level for the whole city, in points of the whole world, more important names first and
// none over another, so that a name crossing a tile's edge is drawn in the same place on both tiles.
// Street names follow their street (stacked character by character along streets that run north and
// south); a place's name stands right of its dot. Owned by the TileRenderer; main thread only.
class TileLabels final
{
public:
    explicit TileLabels(const CityData& data);

    // Draws the labels of zoom level z that reach into the tile whose top left corner is origin (world
    // points); the painter draws in the tile's points.
    void draw(QPainter& painter, int z, const QPointF& origin, double tileSize);

private:
    struct Label
    {
        QString text;
        QPointF center;
        double angle = 0;
        bool vertical = false;
        int fontSize = 12;
        QColor color;
        QRectF bounds;
        // A place's dot; its text then starts right of it.
        bool dotted = false;
        QColor dotColor;
    };

    QList<Label> layout(int z) const;
    void addStreetLabels(QList<Label>& labels, const CityData::Street& street, int z) const;
    void addAreaLabel(QList<Label>& labels, const CityData::Area& area, int z) const;
    void addPlaceLabel(QList<Label>& labels, const CityData::Place& place, int z) const;
    void drawLabel(QPainter& painter, const Label& label, const QPointF& origin) const;

    const CityData& m_data;
    QHash<int, QList<Label>> m_levels;
};

} // namespace lantu
