#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>

namespace lantu {

// A point on the map that a MapView shows with a pin view: its coordinate (map coordinates) and the
// title its callout shows. Screens subclass it where the title is worked out when asked. Made and owned
// by the screen; a map view holds it without ownership and forgets it when it is destroyed. Main thread
// only.
class MapAnnotation : public QObject
{
    Q_OBJECT

public:
    explicit MapAnnotation(const QGeoCoordinate& coordinate = {}, QObject* parent = nullptr);

    QGeoCoordinate coordinate() const { return m_coordinate; }
    void setCoordinate(const QGeoCoordinate& coordinate);
    // Read each time the callout is drawn; shown as plain text.
    virtual QString title() const { return m_title; }
    void setTitle(const QString& title);

Q_SIGNALS:
    void changed();

private:
    QGeoCoordinate m_coordinate;
    QString m_title;
};

} // namespace lantu
