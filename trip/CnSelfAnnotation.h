#pragma once

#include "platform/views/MapAnnotation.h"

namespace lantu {

// A pin of the driver map: its callout shows the pick-up text of the ride request being prepared, read
// each time it is drawn. Owned by the driver map; main thread only.
class CnSelfAnnotation final : public MapAnnotation
{
    Q_OBJECT
public:
    explicit CnSelfAnnotation(const QGeoCoordinate& location = {}, QObject* parent = nullptr);

    QGeoCoordinate location() const { return coordinate(); }
    void setLocation(const QGeoCoordinate& location) { setCoordinate(location); }
    QString title() const override;
};

} // namespace lantu
