#pragma once

#include <QtGlobal>

#include <memory>

namespace lantu {

class MapAnnotation;
class MapPinView;
class MapView;

// What a MapView asks of and tells its owner, on the main thread; every call-back is optional.
//
// One movement of the map (a drag, a run of wheel turns, a pinch, or a change of centre, zoom level or
// region from code) gives exactly one regionWillChange before it and one regionDidChange after it, with
// the same "animated" flag: true for an animated change from code, false for the others. A movement that
// another interrupts ends (regionDidChange) before the next begins. A change that moves nothing gives no
// call-back.
class MapViewDelegate
{
public:
    virtual ~MapViewDelegate() = default;

    virtual void mapViewRegionWillChangeAnimated(MapView* mapView, bool animated)
    {
        Q_UNUSED(mapView)
        Q_UNUSED(animated)
    }
    virtual void mapViewRegionDidChangeAnimated(MapView* mapView, bool animated)
    {
        Q_UNUSED(mapView)
        Q_UNUSED(animated)
    }
    // The view for an annotation being added; nothing gives the map's plain marker.
    virtual std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation)
    {
        Q_UNUSED(mapView)
        Q_UNUSED(annotation)
        return nullptr;
    }

protected:
    MapViewDelegate() = default;
};

} // namespace lantu
