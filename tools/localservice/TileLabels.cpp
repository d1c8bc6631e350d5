/*
 * Lays out and draws the names on map tiles. For each zoom level it builds one layout of area,
 * street and place labels in world pixels, ranks them by kind, keeps each only where it overlaps
 * no label already kept, and caches the result per level. Drawing a tile picks the cached labels
 * whose bounds meet the tile and paints each with a white halo, shifted by the tile's origin. The
 * city data is read through the reference taken at construction, so it must outlive this object.
 */
#include "tools/localservice/TileLabels.h"

#include "platform/map/WebMercator.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include <cmath>

namespace lantu {

namespace {

constexpr double kDotRadius = 3.5;
constexpr double kDotGap = 4;
// Pen width of the white outline stroked under each label's text so it stays readable over
// streets.
constexpr double kHaloWidth = 3;
// World pixels of street segment per repeated name: a 700-pixel segment gets int(700 / 320) = 2
// names, centred at 1/4 and 3/4 of its length.
constexpr double kStreetLabelSpacing = 320;

QFont labelFont(int size)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(size);
    return font;
}

QPointF worldPoint(const QGeoCoordinate& coordinate, int z)
{
    return WebMercator::project(coordinate) * WebMercator::worldSize(z);
}

// Street names appear only from this zoom up; the final return covers any value outside the listed
// kinds.
int minimumZoom(CityData::StreetKind kind)
{
    switch (kind) {
    case CityData::StreetKind::Ring:
    case CityData::StreetKind::Major:
        return 13;
    case CityData::StreetKind::Minor:
        return 15;
    case CityData::StreetKind::Lane:
        return 16;
    }
    return 16;
}

// The more prominent place kinds are named from zoom 15, all others from 16.
int minimumZoom(CityData::PlaceKind kind)
{
    switch (kind) {
    case CityData::PlaceKind::Landmark:
    case CityData::PlaceKind::Station:
    case CityData::PlaceKind::Metro:
    case CityData::PlaceKind::Park:
    case CityData::PlaceKind::Hospital:
        return 15;
    default:
        return 16;
    }
}

// Landmark and any unlisted kind share the fallback colour below the switch.
QColor dotColor(CityData::PlaceKind kind)
{
    switch (kind) {
    case CityData::PlaceKind::Metro:
    case CityData::PlaceKind::Station:
        return QColor(0x2d, 0x6f, 0xd6);
    case CityData::PlaceKind::Hospital:
        return QColor(0xe0, 0x50, 0x50);
    case CityData::PlaceKind::Park:
        return QColor(0x3f, 0x9a, 0x3f);
    case CityData::PlaceKind::School:
        return QColor(0x8a, 0x6a, 0xd0);
    case CityData::PlaceKind::Hotel:
        return QColor(0xd0, 0x8a, 0x2a);
    case CityData::PlaceKind::Mall:
        return QColor(0xd0, 0x55, 0x8a);
    case CityData::PlaceKind::Office:
    case CityData::PlaceKind::Residential:
        return QColor(0x7a, 0x87, 0x98);
    case CityData::PlaceKind::Landmark:
        break;
    }
    return QColor(0xc2, 0x6a, 0x2a);
}

QColor areaTextColor(CityData::AreaKind kind)
{
    switch (kind) {
    case CityData::AreaKind::Park:
        return QColor(0x3e, 0x6e, 0x30);
    case CityData::AreaKind::Water:
        return QColor(0x2f, 0x62, 0x9c);
    default:
        return QColor(0x86, 0x66, 0x38);
    }
}

// The box a label of the given size takes up, turned by angle degrees about its centre.
QRectF turnedBounds(const QPointF& center, const QSizeF& size, double angle)
{
    // mapRect returns the axis-aligned box around the turned rectangle; for example, a 100 by 14
    // box turned 90 degrees becomes 14 by 100, then 18 by 104 with the 2-pixel margin that keeps
    // names slightly apart.
    const QRectF box(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
    QTransform turn;
    turn.translate(center.x(), center.y()).rotate(angle).translate(-center.x(), -center.y());
    return turn.mapRect(box).adjusted(-2, -2, 2, 2);
}

// The order names claim their room in: the most important first.
int rank(const QString& kind)
{
    static const QStringList order { QStringLiteral("area"), QStringLiteral("ring"), QStringLiteral("metro"),
        QStringLiteral("landmark"), QStringLiteral("major"), QStringLiteral("place"), QStringLiteral("minor"),
        QStringLiteral("lane") };
    return static_cast<int>(order.indexOf(kind));
}

} // namespace

TileLabels::TileLabels(const CityData& data)
    : m_data(data)
{
}

// The layout for z is made on the first tile drawn at that level and reused for every later tile,
// so a name crossing a tile edge lands in the same world position on both sides; later changes to
// the city data are not picked up.
void TileLabels::draw(QPainter& painter, int z, const QPointF& origin, double tileSize)
{
    auto level = m_levels.constFind(z);
    if (level == m_levels.constEnd())
        level = m_levels.insert(z, layout(z));
    // Tile and label bounds are both in world pixels of level z, so they can be compared directly.
    const QRectF tile(origin, QSizeF(tileSize, tileSize));
    for (const Label& label : *level) {
        if (label.bounds.intersects(tile))
            drawLabel(painter, label, origin);
    }
}

// Candidates are tagged with their kind's rank and stable-sorted, so data order holds within a
// rank. Each is then accepted greedily only if its bounds meet no label accepted before it, so an
// earlier, higher-ranked name always wins a collision.
QList<TileLabels::Label> TileLabels::layout(int z) const
{
    QList<QPair<int, Label>> candidates;
    const auto collect = [&](const QString& kind, QList<Label> labels) {
        for (Label& label : labels)
            candidates.append({ rank(kind), std::move(label) });
    };
    for (const CityData::Area& area : m_data.areas()) {
        QList<Label> labels;
        addAreaLabel(labels, area, z);
        collect(QStringLiteral("area"), labels);
    }
    static const QStringList streetKinds { QStringLiteral("ring"), QStringLiteral("major"), QStringLiteral("minor"),
        QStringLiteral("lane") };
    for (const CityData::Street& street : m_data.streets()) {
        QList<Label> labels;
        addStreetLabels(labels, street, z);
        // The list is indexed by the StreetKind value, so its order must follow that enum's order.
        collect(streetKinds.at(static_cast<int>(street.kind)), labels);
    }
    for (const CityData::Place& place : m_data.places()) {
        QList<Label> labels;
        addPlaceLabel(labels, place, z);
        // Metro stops and stations share the metro rank, landmarks have their own, and all other
        // places rank as place.
        const bool major = place.kind == CityData::PlaceKind::Metro || place.kind == CityData::PlaceKind::Station;
        collect(major
                ? QStringLiteral("metro")
                : (place.kind == CityData::PlaceKind::Landmark ? QStringLiteral("landmark") : QStringLiteral("place")),
            labels);
    }
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Label> placed;
    for (const auto& candidate : candidates) {
        const Label& label = candidate.second;
        const bool free = std::none_of(
            placed.cbegin(), placed.cend(), [&](const Label& other) { return other.bounds.intersects(label.bounds); });
        if (free)
            placed.append(label);
    }
    return placed;
}

void TileLabels::addStreetLabels(QList<Label>& labels, const CityData::Street& street, int z) const
{
    if (z < minimumZoom(street.kind))
        return;
    // Lanes use an 11-pixel font and the other street kinds a 12-pixel one.
    const int size = street.kind == CityData::StreetKind::Lane ? 11 : 12;
    const QFontMetricsF metrics(labelFont(size));
    const QColor color
        = street.kind == CityData::StreetKind::Ring ? QColor(0x8a, 0x5a, 0x10) : QColor(0x55, 0x55, 0x55);
    for (qsizetype i = 0; i + 1 < street.points.size(); ++i) {
        const QPointF a = worldPoint(street.points.at(i), z);
        const QPointF b = worldPoint(street.points.at(i + 1), z);
        const QPointF along = b - a;
        const double segment = std::hypot(along.x(), along.y());
        // A segment counts as vertical when its horizontal run is under 30% of its vertical run.
        // For example, along (10, 50) gives 10 < 15, and the name is then stacked at size + 1
        // pixels per character instead of rotated.
        const bool vertical = std::abs(along.x()) < std::abs(along.y()) * 0.3;
        const double extent = vertical ? street.name.size() * (size + 1) : metrics.horizontalAdvance(street.name);
        // A segment shorter than the name plus 40 pixels gets no label; a name 60 pixels long
        // needs a segment of at least 100 pixels.
        if (segment < extent + 40)
            continue;
        // The angle is folded into (-90, 90] so text never reads upside down; a segment running
        // left at 180 degrees becomes 0.
        double angle = qRadiansToDegrees(std::atan2(along.y(), along.x()));
        if (angle > 90)
            angle -= 180;
        else if (angle <= -90)
            angle += 180;
        // The box is one character wide for stacked text and one line tall for running text, with
        // 2 pixels of slack.
        const QSizeF box = vertical ? QSizeF(size + 2, extent) : QSizeF(extent, size + 2);
        const int count = std::max(1, static_cast<int>(segment / kStreetLabelSpacing));
        for (int k = 0; k < count; ++k) {
            // Names are centred at equal fractions (k + 0.5) / count along the segment.
            const QPointF center = a + along * ((k + 0.5) / count);
            labels.append({ street.name, center, vertical ? 0 : angle, vertical, size, color,
                turnedBounds(center, box, vertical ? 0 : angle) });
        }
    }
}

void TileLabels::addAreaLabel(QList<Label>& labels, const CityData::Area& area, int z) const
{
    // Only areas flagged as labelled are named, and only from zoom 13.
    if (!area.labelled || z < 13)
        return;
    QPolygonF outline;
    for (const QGeoCoordinate& point : area.polygon)
        outline.append(worldPoint(point, z));
    const QRectF extent = outline.boundingRect();
    const QFontMetricsF metrics(labelFont(12));
    const double width = metrics.horizontalAdvance(area.name);
    // The name is skipped when the area's projected bounding box is narrower than the text plus 8
    // pixels or shorter than 20 pixels.
    if (extent.width() < width + 8 || extent.height() < 20)
        return;
    labels.append({ area.name, extent.center(), 0, false, 12, areaTextColor(area.kind),
        turnedBounds(extent.center(), QSizeF(width, 14), 0) });
}

void TileLabels::addPlaceLabel(QList<Label>& labels, const CityData::Place& place, int z) const
{
    if (z < minimumZoom(place.kind))
        return;
    const QPointF dot = worldPoint(place.point, z);
    const double width = QFontMetricsF(labelFont(11)).horizontalAdvance(place.name);
    // The bounds begin just left of the dot and run right across the dot, the gap and the text, 16
    // pixels tall and centred on the dot; the label's center is the dot itself, not the middle of
    // this box.
    const QRectF bounds(dot.x() - kDotRadius - 1, dot.y() - 8, kDotRadius * 2 + kDotGap + width + 2, 16);
    labels.append({ place.name, dot, 0, false, 11, QColor(0x44, 0x44, 0x44), bounds, true, dotColor(place.kind) });
}

void TileLabels::drawLabel(QPainter& painter, const Label& label, const QPointF& origin) const
{
    const QFont font = labelFont(label.fontSize);
    const QFontMetricsF metrics(font);
    // The label is stored in world pixels, so subtracting the tile origin gives the painter's tile
    // coordinates.
    const QPointF center = label.center - origin;
    QPainterPath text;
    if (label.dotted) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(label.dotColor);
        painter.drawEllipse(center, kDotRadius, kDotRadius);
        // Placing the baseline (ascent - descent) / 2 below the dot's centre centres the glyphs
        // vertically on it.
        text.addText(
            center + QPointF(kDotRadius + kDotGap, (metrics.ascent() - metrics.descent()) / 2), font, label.text);
    } else if (label.vertical) {
        // Each character gets its own line at the same fontSize + 1 step that addStreetLabels used
        // to size the box, centred horizontally on the label.
        const double step = label.fontSize + 1;
        double y = center.y() - step * label.text.size() / 2;
        for (const QChar character : label.text) {
            const QString glyph(character);
            text.addText(QPointF(center.x() - metrics.horizontalAdvance(glyph) / 2, y + metrics.ascent()), font, glyph);
            y += step;
        }
    } else {
        const double width = metrics.horizontalAdvance(label.text);
        // The text is built centred on the origin, then rotated and moved to the label's centre so
        // it turns about its own middle.
        text.addText(QPointF(-width / 2, (metrics.ascent() - metrics.descent()) / 2), font, label.text);
        text = QTransform().translate(center.x(), center.y()).rotate(label.angle).map(text);
    }
    // The halo is stroked first and the fill painted over it, so the outline shows only around the
    // glyph edges.
    painter.strokePath(text, QPen(QColor(255, 255, 255, 230), kHaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(text, label.color);
}

} // namespace lantu
