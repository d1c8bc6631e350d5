/*
 * Stores an annotation's coordinate and title. Each setter emits changed only when the new value
 * differs from the stored one, so a map view repaints only on real changes.
 */
#include "platform/views/MapAnnotation.h"

namespace lantu {

MapAnnotation::MapAnnotation(const QGeoCoordinate& coordinate, QObject* parent)
    : QObject(parent)
    , m_coordinate(coordinate)
{
}

void MapAnnotation::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate == m_coordinate)
        return;
    m_coordinate = coordinate;
    Q_EMIT changed();
}

void MapAnnotation::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

} // namespace lantu
