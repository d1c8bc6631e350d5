#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"
#include "platform/map/MapCamera.h"
#include "platform/map/MapRegion.h"
#include "platform/views/Animation.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapTileLoader.h"
#include "platform/views/MapViewDelegate.h"

#include <QGeoCoordinate>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QTouchEvent;

namespace lantu {

// The map kit's map view: a map in map coordinates drawn from square Web Mercator tiles (MapTileLoader,
// from the tile address setting; a tile that is missing is plain background, never an error), with the
// annotations screens put on it and the own-position marker on top.
//
// Its camera is a centre and a zoom level (kMinZoomLevel to kMaxZoomLevel, fractions allowed); a region
// sets both so that its span just fits. Centre, zoom level and region change at once or animated, and the
// passenger moves the map by dragging (mouse or one finger), turning the wheel and pinching (two fingers);
// each movement reaches the delegate as described in MapViewDelegate. Annotations keep their place on the
// map through every movement; the delegate makes their views, the map owns the views. Everything
// runs on the main thread; the map uses the Scheduler for its animations, so tests move time by hand.
class MapView final : public QWidget
{
    Q_OBJECT

public:
    enum class MapType {
        Standard = 1,
        Satellite = 2,
    };

    static constexpr double kMinZoomLevel = 3;
    static constexpr double kMaxZoomLevel = 19;
    static constexpr qint64 kAnimationMs = 300;
    // The wheel's turns end one movement when they pause this long.
    static constexpr qint64 kWheelPauseMs = 250;
    // The size regions are fitted to while the map has none of its own yet.
    static constexpr QSize kFallbackSize { 320, 480 };

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;
    Q_DISABLE_COPY_MOVE(MapView)

    MapViewDelegate* delegate() const { return m_delegate.get(); }
    // Held without ownership.
    void setDelegate(MapViewDelegate* delegate) { m_delegate = delegate; }

    // Only the standard map has tiles; a satellite map shows them too.
    MapType mapType() const { return m_mapType; }
    void setMapType(MapType type) { m_mapType = type; }

    QGeoCoordinate centerCoordinate() const { return m_camera.center(); }
    void setCenterCoordinate(const QGeoCoordinate& center, bool animated = false);
    double zoomLevel() const { return m_camera.zoomLevel(); }
    void setZoomLevel(double zoomLevel, bool animated = false);
    // The region in view.
    MapRegion region() const { return m_camera.region(); }
    void setRegion(const MapRegion& region, bool animated = false);
    // The region the map would show for setRegion(region): the same centre, the span widened on one axis
    // to the map's proportions (and narrowed or widened to the zoom levels the map has).
    MapRegion regionThatFits(const MapRegion& region) const;

    void addAnnotation(MapAnnotation* annotation);
    void addAnnotations(const QList<MapAnnotation*>& annotations);
    void removeAnnotation(MapAnnotation* annotation);
    void removeAnnotations(const QList<MapAnnotation*>& annotations);
    // In drawing order: the last is on top.
    QList<MapAnnotation*> annotations() const;
    QList<MapPinView*> annotationViews() const;
    MapPinView* viewForAnnotation(const MapAnnotation* annotation) const;
    // Slides the annotation to a coordinate over the duration; a new move of the same annotation replaces
    // the one under way.
    void moveAnnotation(MapAnnotation* annotation, const QGeoCoordinate& coordinate, qint64 durationMs);
    // Shows the callout of the annotation's view (when it can show one); a tap on a view does the same and a
    // tap elsewhere closes it.
    void selectAnnotation(MapAnnotation* annotation);
    void deselectAnnotation(MapAnnotation* annotation);
    MapAnnotation* selectedAnnotation() const;

    // The own-position marker ("icon_center_point") at the given position, drawn under the annotations.
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool shows);
    QGeoCoordinate userLocation() const { return m_userLocation; }
    void setUserLocation(const QGeoCoordinate& coordinate);

    QPointF convertCoordinateToPoint(const QGeoCoordinate& coordinate) const;
    QGeoCoordinate convertPointToCoordinate(const QPointF& point) const;

    // The map as it looks now, at the display's pixel ratio.
    QImage snapshot();
    // Whether a tile in view is still on its way.
    bool isLoadingTiles() const;
    // A movement (a gesture or a change of the camera by code) is under way.
    bool isMoving() const { return m_moving; }

Q_SIGNALS:
    // The passenger's two fingers left the map after a pinch.
    void pinchFinished();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class MapPinView;
    // One annotation on the map with its view, in drawing order.
    struct Entry
    {
        QPointer<MapAnnotation> annotation;
        // Compared after the annotation has gone.
        const MapAnnotation* key = nullptr;
        std::unique_ptr<MapPinView> view;
        Animation move;
    };
    enum class Gesture { None, Drag, Wheel, Pinch };

    // Movements and the camera.
    void moveCamera(const MapCamera& target, bool animated);
    void beginMovement(bool animated);
    void endMovement();
    void applyCamera(const MapCamera& camera);
    MapCamera cameraAt(const QGeoCoordinate& center, double zoomLevel) const;
    QSizeF viewport() const;

    // Gestures (MapView_Gestures.cpp).
    void beginGesture(Gesture gesture);
    void endGesture();
    void dragTo(const QPointF& point);
    void tapAt(const QPointF& point);
    bool touchEvent(QTouchEvent* event);

    // Drawing (MapView_Paint.cpp).
    void drawMap(QPainter& painter);
    void drawTiles(QPainter& painter);
    void drawStandIn(QPainter& painter, const MapTileKey& key, const QRectF& target);
    void drawAnnotations(QPainter& painter);
    void drawCallout(QPainter& painter, const MapPinView& view);
    void requestVisibleTiles();
    QList<QPair<MapTileKey, QRectF>> visibleTiles() const;
    int tileScale() const;

    Entry* entryOf(const MapAnnotation* annotation) const;
    QRectF frameOf(const MapPinView& view) const;
    void raise(const MapPinView* view);

    DelegatePointer<MapViewDelegate> m_delegate;
    QPointer<MapTileLoader> m_tiles;
    MapType m_mapType = MapType::Standard;
    MapCamera m_camera;
    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_showsUserLocation = false;
    QGeoCoordinate m_userLocation;

    bool m_moving = false;
    bool m_movementAnimated = false;
    Animation m_cameraAnimation;
    Gesture m_gesture = Gesture::None;
    Scheduler::Handle m_wheelPause = 0;
    bool m_pressed = false;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    double m_pinchDistance = 0;
    double m_pinchZoom = 0;
};

} // namespace lantu
