/*
 * Keeps the map's camera, its annotation entries and the state of movements. Each change of
 * centre, zoom or region becomes a target camera through cameraAt and goes to moveCamera, which
 * wraps it in a movement. beginMovement tells the delegate the region will change. The camera is
 * then applied at once or step by step through an Animation. endMovement calls requestVisibleTiles
 * and tells the delegate the region did change. Annotations are kept as entries in drawing order,
 * each owning its pin view. Pin views call back through frameOf and raise.
 */
#include "platform/views/MapView.h"

#include "platform/views/MapAnnotation.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace lantu {

namespace {

// NaN would pass through std::clamp, so it falls to the lowest level; otherwise 25 becomes 19 and
// 1.5 becomes 3.
double clampedZoom(double zoomLevel)
{
    if (std::isnan(zoomLevel))
        return MapView::kMinZoomLevel;
    return std::clamp(zoomLevel, MapView::kMinZoomLevel, MapView::kMaxZoomLevel);
}

bool sameCamera(const MapCamera& a, const MapCamera& b)
{
    // Centres are compared in the camera's unit coordinates with a tiny tolerance; zoom levels are
    // compared exactly.
    const QPointF difference = a.centerUnit() - b.centerUnit();
    return std::abs(difference.x()) < 1e-15 && std::abs(difference.y()) < 1e-15 && a.zoomLevel() == b.zoomLevel();
}

} // namespace

// The camera starts at 0, 0 at kMinZoomLevel, fitted to kFallbackSize until resizeEvent refits it;
// each loaded tile repaints the map.
MapView::MapView(QWidget* parent)
    : QWidget(parent)
    , m_tiles(MapTileLoader::sharedInstance())
    , m_camera(QGeoCoordinate(0, 0), kMinZoomLevel, QSizeF(kFallbackSize))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_tiles, &MapTileLoader::tileLoaded, this, [this] { update(); });
}

MapView::~MapView()
{
    // Annotations that are children of the map outlive this part of it and must not call back into it.
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        if (entry->annotation)
            entry->annotation->disconnect(this);
    }
}

void MapView::setCenterCoordinate(const QGeoCoordinate& center, bool animated)
{
    // An invalid centre is ignored; the zoom level is kept.
    if (center.isValid())
        moveCamera(cameraAt(center, zoomLevel()), animated);
}

void MapView::setZoomLevel(double zoomLevel, bool animated)
{
    moveCamera(cameraAt(centerCoordinate(), clampedZoom(zoomLevel)), animated);
}

void MapView::setRegion(const MapRegion& region, bool animated)
{
    if (!region.center.isValid())
        return;
    // Fitted to the current viewport and then clamped, so a tiny span still ends at kMaxZoomLevel.
    const double level = MapCamera::zoomLevelToFit(region.span, region.center, viewport());
    moveCamera(cameraAt(region.center, clampedZoom(level)), animated);
}

MapRegion MapView::regionThatFits(const MapRegion& region) const
{
    if (!region.center.isValid())
        return region;
    const double level = MapCamera::zoomLevelToFit(region.span, region.center, viewport());
    return cameraAt(region.center, clampedZoom(level)).region();
}

void MapView::addAnnotation(MapAnnotation* annotation)
{
    // A null or already added annotation is ignored, so each annotation has one entry.
    if (!annotation || entryOf(annotation))
        return;
    auto entry = std::make_unique<Entry>();
    entry->annotation = annotation;
    entry->key = annotation;
    if (MapViewDelegate* delegate = m_delegate.get())
        entry->view = delegate->mapViewViewForAnnotation(this, annotation);
    if (!entry->view)
        entry->view = std::make_unique<MapPinView>(annotation, MapPinView::defaultImage());
    entry->view->m_map = this;
    connect(annotation, &MapAnnotation::changed, this, [this] { update(); });
    // When the annotation is destroyed, its entry, view and move animation are dropped, matched by
    // the plain key pointer.
    connect(annotation, &QObject::destroyed, this, [this, key = entry->key] {
        std::erase_if(m_entries, [key](const std::unique_ptr<Entry>& e) { return e->key == key; });
        update();
    });
    m_entries.push_back(std::move(entry));
    update();
}

void MapView::addAnnotations(const QList<MapAnnotation*>& annotations)
{
    for (MapAnnotation* annotation : annotations)
        addAnnotation(annotation);
}

void MapView::removeAnnotation(MapAnnotation* annotation)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [annotation](const std::unique_ptr<Entry>& entry) { return entry->key == annotation; });
    if (found == m_entries.end())
        return;
    // Disconnecting keeps the annotation's later changed or destroyed signals from reaching this
    // map.
    if (annotation)
        annotation->disconnect(this);
    m_entries.erase(found);
    update();
}

void MapView::removeAnnotations(const QList<MapAnnotation*>& annotations)
{
    for (MapAnnotation* annotation : annotations)
        removeAnnotation(annotation);
}

QList<MapAnnotation*> MapView::annotations() const
{
    QList<MapAnnotation*> list;
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        // Entries whose annotation is already gone are skipped, so this list can be shorter than
        // annotationViews.
        if (entry->annotation)
            list.append(entry->annotation);
    }
    return list;
}

QList<MapPinView*> MapView::annotationViews() const
{
    QList<MapPinView*> views;
    for (const std::unique_ptr<Entry>& entry : m_entries)
        views.append(entry->view.get());
    return views;
}

MapPinView* MapView::viewForAnnotation(const MapAnnotation* annotation) const
{
    const Entry* entry = entryOf(annotation);
    return entry ? entry->view.get() : nullptr;
}

void MapView::moveAnnotation(MapAnnotation* annotation, const QGeoCoordinate& coordinate, qint64 durationMs)
{
    Entry* entry = entryOf(annotation);
    if (!entry || !coordinate.isValid())
        return;
    // Stops the previous move first, so two moves never set the coordinate in turn.
    entry->move.stop();
    const QGeoCoordinate from = annotation->coordinate();
    // With no valid start there is nothing to slide from, so the annotation jumps.
    if (!from.isValid()) {
        annotation->setCoordinate(coordinate);
        return;
    }
    const QPointer<MapAnnotation> moving = annotation;
    // Latitude and longitude are interpolated in a straight line: from (10, 20) to (12, 24) at
    // eased t = 0.5 gives (11, 22). The animation belongs to the annotation, and the QPointer
    // skips steps once it is gone.
    entry->move = Animation::run(annotation, durationMs, QEasingCurve::InOutQuad, [moving, from, coordinate](qreal t) {
        if (moving) {
            moving->setCoordinate(QGeoCoordinate(from.latitude() + (coordinate.latitude() - from.latitude()) * t,
                from.longitude() + (coordinate.longitude() - from.longitude()) * t));
        }
    });
}

void MapView::selectAnnotation(MapAnnotation* annotation)
{
    Entry* entry = entryOf(annotation);
    // Clears every view first so at most one is selected. A null annotation, or a view that cannot
    // show a callout, leaves none selected.
    for (const std::unique_ptr<Entry>& other : m_entries)
        other->view->m_selected = false;
    if (entry && entry->view->canShowCallout())
        entry->view->m_selected = true;
    update();
}

void MapView::deselectAnnotation(MapAnnotation* annotation)
{
    if (Entry* entry = entryOf(annotation)) {
        entry->view->m_selected = false;
        update();
    }
}

MapAnnotation* MapView::selectedAnnotation() const
{
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        if (entry->view->isSelected())
            return entry->annotation;
    }
    return nullptr;
}

void MapView::setShowsUserLocation(bool shows)
{
    m_showsUserLocation = shows;
    update();
}

void MapView::setUserLocation(const QGeoCoordinate& coordinate)
{
    m_userLocation = coordinate;
    update();
}

QPointF MapView::convertCoordinateToPoint(const QGeoCoordinate& coordinate) const
{
    return m_camera.pointFor(coordinate);
}

QGeoCoordinate MapView::convertPointToCoordinate(const QPointF& point) const
{
    return m_camera.coordinateAt(point);
}

void MapView::moveCamera(const MapCamera& target, bool animated)
{
    // An unchanged camera starts no movement and sends the delegate nothing.
    if (sameCamera(target, m_camera))
        return;
    // Code takes the map out of the passenger's hands until the finger or button is lifted.
    m_pressed = false;
    endGesture();
    beginMovement(animated);
    // Without animation the movement still begins and ends, so the delegate gets its will-change
    // and did-change pair.
    if (!animated) {
        applyCamera(target);
        endMovement();
        return;
    }
    const MapCamera start = m_camera;
    m_cameraAnimation = Animation::run(
        this, kAnimationMs, QEasingCurve::InOutQuad,
        [this, start, target](qreal t) {
            // Centre and zoom are interpolated separately. From level 10 to 14, t = 0.25 gives 11,
            // with the centre a quarter of the way in unit coordinates.
            const QPointF center = start.centerUnit() + (target.centerUnit() - start.centerUnit()) * t;
            const double level = start.zoomLevel() + (target.zoomLevel() - start.zoomLevel()) * t;
            applyCamera(MapCamera::atUnit(center, level, viewport()));
        },
        [this] { endMovement(); });
}

void MapView::beginMovement(bool animated)
{
    // A movement already under way is stopped and ended first, so each will-change call is paired
    // with one did-change call.
    if (m_moving) {
        m_cameraAnimation.stop();
        endMovement();
    }
    m_moving = true;
    m_movementAnimated = animated;
    if (MapViewDelegate* delegate = m_delegate.get())
        delegate->mapViewRegionWillChangeAnimated(this, animated);
}

void MapView::endMovement()
{
    // The guard keeps a second end from notifying twice.
    if (!m_moving)
        return;
    m_moving = false;
    requestVisibleTiles();
    if (MapViewDelegate* delegate = m_delegate.get())
        delegate->mapViewRegionDidChangeAnimated(this, m_movementAnimated);
}

void MapView::applyCamera(const MapCamera& camera)
{
    m_camera = camera;
    update();
}

MapCamera MapView::cameraAt(const QGeoCoordinate& center, double zoomLevel) const
{
    return MapCamera(center, zoomLevel, viewport());
}

QSizeF MapView::viewport() const
{
    return size().isEmpty() ? QSizeF(kFallbackSize) : QSizeF(size());
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilt for the new size with the same centre and zoom level, so the region in view grows or
    // shrinks instead.
    m_camera = cameraAt(centerCoordinate(), zoomLevel());
    requestVisibleTiles();
}

MapView::Entry* MapView::entryOf(const MapAnnotation* annotation) const
{
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        if (annotation && entry->key == annotation)
            return entry.get();
    }
    return nullptr;
}

QRectF MapView::frameOf(const MapPinView& view) const
{
    if (!view.annotation() || !view.annotation()->coordinate().isValid())
        return {};
    const QSizeF size = view.image().size();
    // An image of 24 by 32 at point (100, 200) with offset (0, -16) is centred on (100, 184) and
    // spans from (88, 168).
    const QPointF center = convertCoordinateToPoint(view.annotation()->coordinate()) + view.centerOffset();
    return QRectF(center - QPointF(size.width() / 2, size.height() / 2), size);
}

void MapView::raise(const MapPinView* view)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [view](const std::unique_ptr<Entry>& entry) { return entry->view.get() == view; });
    if (found == m_entries.end())
        return;
    // Moves the entry to the end, which is drawn last, and keeps the others' order: raising A in
    // A, B, C gives B, C, A.
    std::rotate(found, found + 1, m_entries.end());
    update();
}

} // namespace lantu
