#pragma once

#include "platform/views/Image.h"

#include <QPointF>
#include <QRectF>

namespace lantu {

class MapAnnotation;
class MapView;

// How a MapView draws one annotation: an image centred on the annotation's point, moved by centerOffset
// (a pin whose tip marks the spot moves up by half its height), hidden or shown, and whether a tap on it
// opens a callout with the annotation's title. Made by the map view's delegate (or by the map view with a
// plain marker), then owned by the map view until the annotation leaves it. Main thread only.
class MapPinView final
{
public:
    MapPinView(MapAnnotation* annotation, const Image& image);
    Q_DISABLE_COPY_MOVE(MapPinView)

    MapAnnotation* annotation() const { return m_annotation; }

    Image image() const { return m_image; }
    void setImage(const Image& image);
    QPointF centerOffset() const { return m_centerOffset; }
    void setCenterOffset(const QPointF& offset);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool canShowCallout) { m_canShowCallout = canShowCallout; }
    bool isSelected() const { return m_selected; }

    // Where the image lies in its map view's points; empty while it is on no map.
    QRectF frame() const;
    // Draws this view above every other annotation view of its map.
    void bringToFront();

    // The marker a map view draws for an annotation when its delegate gives no view.
    static Image defaultImage();

private:
    friend class MapView;
    void changed();

    MapAnnotation* m_annotation;
    Image m_image;
    QPointF m_centerOffset;
    bool m_hidden = false;
    bool m_canShowCallout = false;
    bool m_selected = false;
    MapView* m_map = nullptr;
};

} // namespace lantu
