/*
 * Drives the home map. It places the map and the centre pin, takes the passenger's position fixes,
 * and keeps the taxi markers and the own-position marker on the map. The end of each map movement
 * becomes a pin hop followed by an address lookup and, when due, a nearby-taxi request. Fixes go
 * through m_position, whose outcome decides the reports, the heartbeat position and the
 * recentring. m_taxis tracks whether a taxi request is due, asked or answered, and the single-shot
 * calls m_taxiRequestCall and m_zoomRectCall are cancelled before each restart. The map delegate
 * is detached and attached again as the screen goes and returns, with m_regionAtDetach and
 * m_movementUnheard recording any movement missed in between.
 */
#include "ride/HomeViewController.h"

#include "app/AppDelegate.h"
#include "foundation/CnHelper.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/PanButtonView.h"
#include "foundation/ui/ViewAnimation.h"
#include "platform/Analytics.h"
#include "platform/map/LocationManager.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"

#include <cmath>

namespace lantu {

namespace {

// At full rise the pin is 20 higher and the shadow 10 right and 10 up. 0.00001 degrees of latitude
// is about 1.1 metres.
constexpr int kPinLift = 20;
constexpr int kShadowShift = 10;
constexpr double kSameCentreDegrees = 0.00001;

bool sameImage(const Image& a, const Image& b)
{
    // Two images match when the first is not null and both bitmaps share a cache key, so a view
    // with no image never matches.
    return !a.isNull() && a.bitmap().cacheKey() == b.bitmap().cacheKey();
}

} // namespace

void HomeViewController::initMap()
{
    const QGeoCoordinate stored = OwnPositionTracker::storedLastPosition();
    // The map is built once; later calls only recentre it and place the pin again.
    if (!m_mapView) {
        const QRect screen = Screen::bounds();
        const int bar = CnHelper::getNavigationBarHeight();
        const int ticker = m_btnHolder->height();
        m_mapView = new MapView(m_viewHomeContent);
        m_mapView->setGeometry(
            0, bar + ticker - 2, screen.width(), screen.height() - m_holderView->height() - ticker - bar + 4);
        m_btnRelocate->move(m_btnRelocate->x(), bar + 38);
        m_mapView->setMapType(MapView::MapType::Standard);
        m_isNotFirstLoad = false;
        m_isZoomComplate = false;
        m_mapView->lower();
        connect(m_mapView, &MapView::pinchFinished, this, &HomeViewController::pinchMapView);
    }
    // A stored position is used only when both latitude and longitude are above 1; otherwise the
    // map keeps its own region.
    if (stored.latitude() > 1 && stored.longitude() > 1) {
        m_mapView->setCenterCoordinate(stored, false);
        m_mapView->setRegion({ stored, { kStartSpanDegrees, kStartSpanDegrees } }, true);
    }
    m_centerCoordinateRegion = m_position.userLocation();
    // The pin's middle (where its needle ends) on the map's centre, its point just below, its shadow beside.
    const QPointF centre = QRectF(m_mapView->geometry()).center();
    auto centreOn = [](QWidget* view, const QPointF& point) {
        QRectF frame(QPointF(), QSizeF(view->size()));
        frame.moveCenter(point);
        view->setGeometry(frame.toRect());
    };
    centreOn(m_pinView, centre);
    // The point sits half a unit below the centre and the shadow 2 to the right.
    centreOn(m_imgvPinPoint, centre + QPointF(0, 0.5));
    centreOn(m_imgvPinShadow, centre + QPointF(2, 0));
}

// The map makes an annotation's view when the annotation comes; those that came while the screen was not its
// delegate (it appears at launch before the application is active, or while its window is hidden) got the
// map's plain marker and are made again.
void HomeViewController::attachMapDelegate()
{
    const std::pair<QGeoCoordinate, double> region(m_mapView->centerCoordinate(), m_mapView->zoomLevel());
    // A region that differs from the one saved at detach means the map moved while the screen was
    // away.
    if (m_regionAtDetach && *m_regionAtDetach != region)
        m_movementUnheard = true;
    // The saved region is cleared so that a second attach does not compare again.
    m_regionAtDetach.reset();
    m_mapView->setDelegate(this);
    const QList<MapAnnotation*> annotations = m_mapView->annotations();
    if (annotations.isEmpty())
        return;
    m_mapView->removeAnnotations(annotations);
    m_mapView->addAnnotations(annotations);
    sendMapCenterToFront();
}

// A movement under way ends unheard; one that begins while the screen is away shows in the map's region.
void HomeViewController::detachMapDelegate()
{
    // An earlier unheard movement stays recorded even if the map is still now.
    m_movementUnheard = m_movementUnheard || m_mapView->isMoving();
    m_regionAtDetach.emplace(m_mapView->centerCoordinate(), m_mapView->zoomLevel());
    m_mapView->setDelegate(nullptr);
}

void HomeViewController::initLocationManager()
{
    if (m_locationManager)
        return;
    m_locationManager = new LocationManager(this);
    m_locationManager->setDelegate(this);
    m_locationManager->setDistanceFilter(kDistanceFilterMetres);
}

void HomeViewController::startLocation()
{
    if (m_isLocationStarted)
        return;
    m_isLocationStarted = true;
    // The map's own user dot is turned off; the own position is shown by m_userAnnotation instead.
    m_mapView->setShowsUserLocation(false);
    m_locationManager->startUpdatingLocation();
}

void HomeViewController::stopLocation()
{
    if (!m_isLocationStarted)
        return;
    m_isLocationStarted = false;
    m_locationManager->stopUpdatingLocation();
}

void HomeViewController::locationManagerDidUpdateLocations(LocationManager*, const QList<QGeoPositionInfo>& locations)
{
    if (!locations.isEmpty())
        handleFix(locations.constLast().coordinate());
}

void HomeViewController::handleFix(const QGeoCoordinate& wgs84)
{
    const OwnPositionTracker::Outcome outcome = m_position.handleFix(wgs84);
    // A fix that m_position rejects changes nothing and sends nothing.
    if (!outcome.accepted)
        return;
    CnNetworkEngine* engine = CnNetworkEngine::sharedInstance();
    if (const auto& report = outcome.commentReport) {
        engine->reportGpsAfterCommentingDriverIdLatLngDelegate(
            report->orderId, report->driverId, report->position.latitude(), report->position.longitude(), nullptr);
    }
    // The push heartbeat carries the passenger's last known position.
    if (AppDelegate* app = AppDelegate::sharedDelegate())
        app->setCurrentLocation({ outcome.accepted->latitude(), outcome.accepted->longitude() });
    m_taxis.fixed(outcome.moved);
    if (outcome.moved) {
        m_coordinate = m_position.userLocation();
        Scheduler* scheduler = Scheduler::instance();
        // Cancelling first means repeated fixes push the taxi request back, and only the last one
        // fires after kTaxiRequestMs.
        scheduler->cancel(m_taxiRequestCall);
        m_taxiRequestCall = scheduler->singleShot(kTaxiRequestMs, this, [this] { tryGetNearByDrivers(); });
        m_mapView->setCenterCoordinate(m_position.userLocation(), true);
        addCenterAnnotation();
        sendMapCenterToFront();
    }
    if (const auto& position = outcome.registrationReport)
        engine->uploadLocationLngDelegate(position->latitude(), position->longitude(), this);
}

// The free taxis around the passenger, with the ticker's texts for the same place; nothing before the
// passenger has a position. Only the latest request is answered: the taxis of an earlier place stay away.
void HomeViewController::getNearbyDrivers()
{
    const QGeoCoordinate own = m_position.userLocation();
    if (!NearbyTaxiState::hasPosition(own))
        return;
    m_taxiRequest
        = CnNetworkEngine::sharedInstance()->getNearbyDriversBeforeParamDelegate(ServiceCommand::GetNearbyDriversBefore,
            { { QStringLiteral("lat"), own.latitude() }, { QStringLiteral("lng"), own.longitude() } }, this);
    // The asked position is recorded so that tryGetNearByDrivers can tell whether a new request is
    // due.
    m_taxis.asked(own);
    getDriverInfoInText();
}

void HomeViewController::tryGetNearByDrivers()
{
    if (m_taxis.isDue(m_position.userLocation()))
        getNearbyDrivers();
}

// The taxis' answer, or the end of their request, releases the map's first zoom.
void HomeViewController::scheduleZoomRect()
{
    Scheduler* scheduler = Scheduler::instance();
    // Cancelling first means a later answer restarts the delay before zoomRect.
    scheduler->cancel(m_zoomRectCall);
    m_zoomRectCall = scheduler->singleShot(kZoomAfterTaxisMs, this, [this] { zoomRect(); });
}

void HomeViewController::nearbyDriversReceived(const QVariantMap& reply)
{
    // The new list replaces the old one in full, so taxis missing from the answer disappear.
    m_driversLocationList = NearbyTaxiState::driversOf(reply.value(QStringLiteral("result")));
    addAnotations();
    m_taxis.answered();
    scheduleZoomRect();
}

// Every taxi of the last answer replaces the earlier ones; the own-position marker stays, in front.
void HomeViewController::addAnotations()
{
    QList<MapAnnotation*> earlier = m_mapView->annotations();
    earlier.removeAll(m_userAnnotation.data());
    m_mapView->removeAnnotations(earlier);
    for (MapAnnotation* annotation : std::as_const(earlier)) {
        // Only annotations that this controller parents are deleted; others are removed from the
        // map and left alive.
        if (annotation->parent() == this)
            delete annotation;
    }
    QList<MapAnnotation*> taxis;
    for (const QGeoCoordinate& driver : std::as_const(m_driversLocationList))
        taxis.append(new MapAnnotation(driver, this));
    // An empty answer leaves only the own-position marker.
    if (taxis.isEmpty())
        return;
    m_mapView->addAnnotations(taxis);
    sendMapCenterToFront();
}

void HomeViewController::mapViewRegionWillChangeAnimated(MapView*, bool)
{
    // Movements are counted even while the pin is hidden; the history row selection compares this
    // counter around its jump.
    ++m_regionChanges;
    if (m_pinView->isHidden())
        return;
    m_headContainer->hide();
    // The fetching text marks a lookup under way; gotoMyPlace checks for it.
    m_startLabel->setText(kFetchingText);
    autoSetLabWidthForLabAnimation(m_startLabel, true);
    // m_isPinch is cleared when a movement starts and set by pinchMapView. While it is set, the
    // end of the movement leaves the drop to the pinch.
    m_isPinch = false;
    m_resolution->movementStarted();
}

void HomeViewController::mapViewRegionDidChangeAnimated(MapView*, bool)
{
    // No hop is started while the pin is hidden, after a pinch, or while a hop is still running.
    if (m_pinView->isHidden() || m_isPinch || !pinIsIdle())
        return;
    liftAndDropPin([this] { afterDrop(true); });
}

// A pinch's zoom keeps the pick-up point: the drop after it reads no new centre and asks for no taxis.
void HomeViewController::pinchMapView()
{
    m_isPinch = true;
    if (m_pinView->isHidden() || !pinIsIdle())
        return;
    liftAndDropPin([this] { afterDrop(false); });
}

bool HomeViewController::pinIsIdle() const
{
    // The flag is set and cleared by liftAndDropPin.
    return !ViewAnimation::isAnimation(m_pinView);
}

void HomeViewController::setPinVisible(bool visible)
{
    for (QWidget* view : { m_pinView.data(), m_imgvPinPoint.data(), m_imgvPinShadow.data() })
        view->setVisible(visible);
}

// The pin rises 20 points while its shadow slides away and fades, then both come back; the pin counts as
// animating until it is down again.
void HomeViewController::liftAndDropPin(std::function<void()> dropped)
{
    setPinVisible(true);
    ViewAnimation::setIsAnimation(m_pinView, true);
    const QPoint pin = m_pinView->pos();
    const QPoint shadow = m_imgvPinShadow->pos();
    // The raised value runs from 0 to 1: at 0.5 the pin is 10 up, the shadow 5 right and 5 up, and
    // its alpha 0.75.
    auto place = [this, pin, shadow](qreal raised) {
        m_pinView->move(pin + QPoint(0, -qRound(kPinLift * raised)));
        m_imgvPinShadow->move(shadow + QPoint(qRound(kShadowShift * raised), -qRound(kShadowShift * raised)));
        View::setAlpha(m_imgvPinShadow, 1.0 - 0.5 * raised);
    };
    // The drop starts only when the lift finishes; m_pinAnimation always holds the current half.
    m_pinAnimation = Animation::run(this, kPinLiftMs, QEasingCurve::OutQuad, place, [this, place, dropped] {
        m_pinAnimation = Animation::run(
            this, kPinDropMs, QEasingCurve::InQuad, [place](qreal progress) { place(1.0 - progress); },
            [this, dropped] {
                // The animating flag is cleared and the head shown before dropped runs.
                ViewAnimation::setIsAnimation(m_pinView, false);
                m_headContainer->show();
                dropped();
            });
    });
}

void HomeViewController::afterDrop(bool readCentre)
{
    // Offline, the texts fall back to their prompts and neither a lookup nor a taxi request is
    // made.
    if (!CnHelper::isNetworkReachable()) {
        showNoNetworkTexts();
        return;
    }
    if (readCentre) {
        m_centerCoordinateRegion = m_mapView->centerCoordinate();
        // The centre has just been read, so any movement missed while away has now been heard.
        m_movementUnheard = false;
    }
    queryLocationInfo(m_centerCoordinateRegion);
    // Taxis are asked for only after a real movement, and only when m_taxis is idle.
    if (readCentre && m_taxis.status() == NearbyTaxiState::StatusIdle)
        getNearbyDrivers();
}

void HomeViewController::showNoNetworkTexts()
{
    m_ctfFrom->clear();
    m_ctfFrom->setPlaceholderText(kEnterPickUpText);
    m_startLabel->setText(kSearchPickUpText);
    autoSetLabWidthForLabAnimation(m_startLabel, true);
}

void HomeViewController::gotoMyPlace(QObject* sender)
{
    // Before any fix the passenger has no position, and (0, 0) must never become the pick-up.
    if (!m_position.hasPosition())
        return;
    if (sender)
        Analytics::instance()->event(QStringLiteral("LocationBtnPressed"));
    m_isUpdateLocation = true;
    const QGeoCoordinate own = m_position.userLocation();
    const QGeoCoordinate centre = m_mapView->centerCoordinate();
    jumpToLocation(own);
    // If the map was already within about a metre of the passenger, setCenterCoordinate brings no
    // movement and no drop. The lookup is therefore run here, unless one is already under way.
    const bool centred = std::abs(centre.latitude() - own.latitude()) < kSameCentreDegrees
        && std::abs(centre.longitude() - own.longitude()) < kSameCentreDegrees;
    if (centred && m_startLabel->text() != kFetchingText)
        queryLocationInfo(own);
}

void HomeViewController::jumpToLocation(const QGeoCoordinate& coordinate)
{
    // An invalid coordinate leaves both m_coordinate and the map unchanged.
    if (!coordinate.isValid())
        return;
    m_coordinate = coordinate;
    m_mapView->setCenterCoordinate(coordinate, true);
}

void HomeViewController::editSourcePlace()
{
    m_ctfFrom->setFocus();
}

void HomeViewController::addCenterAnnotation()
{
    // The marker is made once and reused for every later fix.
    if (!m_userAnnotation)
        m_userAnnotation = new MapAnnotation(QGeoCoordinate(), this);
    // Removing the marker before adding it again makes the map build its view anew at the new
    // coordinate.
    if (m_mapView->annotations().contains(m_userAnnotation))
        m_mapView->removeAnnotation(m_userAnnotation);
    m_userAnnotation->setCoordinate(m_position.userLocation());
    m_mapView->addAnnotation(m_userAnnotation);
}

void HomeViewController::sendMapCenterToFront()
{
    for (MapPinView* view : m_mapView->annotationViews()) {
        // Only the first view with the centre picture is brought forward.
        if (sameImage(view->image(), m_imgMapCenter)) {
            view->bringToFront();
            return;
        }
    }
}

void HomeViewController::hideDriverAnotations()
{
    for (MapPinView* view : m_mapView->annotationViews()) {
        // Taxi views are hidden, not removed, so showDriverAnotations can bring them back.
        if (sameImage(view->image(), m_imgTaxi))
            view->setHidden(true);
    }
}

void HomeViewController::showDriverAnotations()
{
    for (MapPinView* view : m_mapView->annotationViews()) {
        if (view->isHidden() && sameImage(view->image(), m_imgTaxi))
            view->setHidden(false);
    }
}

std::unique_ptr<MapPinView> HomeViewController::mapViewViewForAnnotation(MapView*, MapAnnotation* annotation)
{
    // The pictures are loaded on the first view request and kept, so later sameImage checks
    // compare against the very images the views were given.
    if (m_imgTaxi.isNull())
        m_imgTaxi = Image::named(QStringLiteral("ico_taxi_begin.png"));
    if (m_imgMapCenter.isNull())
        m_imgMapCenter = Image::named(QStringLiteral("icon_center_point.png"));
    // The own-position marker gets the centre picture, and every other annotation gets the taxi
    // picture.
    return std::make_unique<MapPinView>(annotation, annotation == m_userAnnotation ? m_imgMapCenter : m_imgTaxi);
}

} // namespace lantu
