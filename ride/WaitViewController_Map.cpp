#include "ride/WaitViewController.h"

#include "app/store/HistroyList.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"

namespace lantu {

namespace {

constexpr double kZoomLevel = 15.5;
constexpr double kSpanDegrees = 0.02;
constexpr qint64 kNearbyDelayMs = 2000;
constexpr int kLocateSize = 40;

} // namespace

void WaitViewController::initMap()
{
    const QGeoCoordinate pickUp(m_row ? m_row->lat() : 0, m_row ? m_row->lng() : 0);
    if (!m_mapView) {
        m_mapView = new MapView(view());
        placeMapAbove(m_bottomBar->y());
        m_mapView->setZoomLevel(kZoomLevel);
        m_mapView->setRegion({ pickUp, { kSpanDegrees, kSpanDegrees } }, false);
        if (m_mapView->centerCoordinate().isValid())
            m_userLocation = pickUp;
    }
    m_locateButton->hide();
    m_mapView->lower();
    m_mapView->setCenterCoordinate(pickUp, true);
}

// The map runs from the ticker strip down to the panel that stands below it (the bottom bar, then the risen
// tip panel); the locate button keeps to the map's lower corner, clear of the panel's controls. A map that
// shrinks around its centre may leave the pick-up behind its edge, which the locate button then tells.
void WaitViewController::placeMapAbove(int bottom)
{
    const int top = m_infoTextHolder->height();
    const int width = Screen::bounds().width();
    m_mapView->setGeometry(0, top, width, bottom - top);
    m_locateButton->setGeometry(width - kLocateSize - 10, bottom - kLocateSize - 12, kLocateSize, kLocateSize);
    showLocateButtonWhenPickUpIsOff();
}

// The map takes its delegate only while the application is active; pins made meanwhile get their views again.
void WaitViewController::attachMap()
{
    const Application* application = Application::sharedApplication();
    if (!m_mapView || m_mapView->delegate()
        || (application && application->applicationState() != Application::State::Active))
        return;
    m_mapView->setDelegate(this);
    const QList<MapAnnotation*> annotations = m_mapView->annotations();
    if (!annotations.isEmpty()) {
        m_mapView->removeAnnotations(annotations);
        m_mapView->addAnnotations(annotations);
    }
}

void WaitViewController::detachMap()
{
    if (m_mapView && m_mapView->delegate())
        m_mapView->setDelegate(nullptr);
}

void WaitViewController::scheduleNearbyDrivers()
{
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_nearbyCall);
    m_nearbyCall = scheduler->singleShot(kNearbyDelayMs, this, [this] { getNearbyDrivers(); });
}

void WaitViewController::getNearbyDrivers()
{
    if (m_order && m_order->terminated())
        return;
    CnNetworkEngine::sharedInstance()->getNearbyDriversDelegate(
        { { QStringLiteral("pid"), CnLoginInfo::instance()->uid() },
            { QStringLiteral("lat"), m_userLocation.latitude() }, { QStringLiteral("lng"), m_userLocation.longitude() },
            { QStringLiteral("oid"), m_row ? m_row->orderid() : m_orderId } },
        this);
}

void WaitViewController::driversReceived(const QVariantMap& data)
{
    m_drivers = m_ticker->driversAnswered(data.value(QStringLiteral("result")));
    addAnotations();
    addUserAnotation();
    if (!m_order->terminated())
        startInfoAnimation();
}

void WaitViewController::addUserAnotation()
{
    if (!m_mapView)
        return;
    if (!m_userAnnotation)
        m_userAnnotation = new MapAnnotation({}, this);
    if (m_mapView->annotations().contains(m_userAnnotation))
        m_mapView->removeAnnotation(m_userAnnotation);
    m_userAnnotation->setCoordinate(m_userLocation);
    m_mapView->addAnnotation(m_userAnnotation);
}

void WaitViewController::addAnotations()
{
    QList<MapAnnotation*> old = m_mapView->annotations();
    old.removeAll(m_userAnnotation);
    m_mapView->removeAnnotations(old);
    qDeleteAll(old);
    QList<MapAnnotation*> drivers;
    for (const QGeoCoordinate& position : std::as_const(m_drivers))
        drivers.append(new MapAnnotation(position, this));
    if (!drivers.isEmpty())
        m_mapView->addAnnotations(drivers);
}

int WaitViewController::driverPins() const
{
    if (!m_mapView)
        return 0;
    QList<MapAnnotation*> pins = m_mapView->annotations();
    pins.removeAll(m_userAnnotation);
    return int(pins.size());
}

std::unique_ptr<MapPinView> WaitViewController::mapViewViewForAnnotation(MapView*, MapAnnotation* annotation)
{
    const bool pickUp = annotation == m_userAnnotation;
    return std::make_unique<MapPinView>(
        annotation, Image::named(pickUp ? QStringLiteral("passenger_icon") : QStringLiteral("ico_taxi_end.png")));
}

void WaitViewController::mapViewRegionDidChangeAnimated(MapView*, bool)
{
    showLocateButtonWhenPickUpIsOff();
}

// The locate button shows only while the pick-up point is off the map.
void WaitViewController::showLocateButtonWhenPickUpIsOff()
{
    const QPointF point = m_mapView->convertCoordinateToPoint(m_userLocation);
    m_locateButton->setVisible(!QRectF(0, 0, m_mapView->width(), m_mapView->height()).contains(point));
}

void WaitViewController::locatePressed()
{
    jumpToLocation(m_userLocation);
}

void WaitViewController::jumpToLocation(const QGeoCoordinate& coordinate)
{
    if (m_mapView && coordinate.isValid())
        m_mapView->setCenterCoordinate(coordinate, true);
}

// Only the screen on top takes the map back and moves its ticker again.
void WaitViewController::applicationDidBecomeActive()
{
    NavigationController* navigation = navigationController();
    if (!navigation || navigation->topViewController() != this)
        return;
    attachMap();
    if (!m_order->terminated())
        startInfoAnimation();
}

// Losing focus is no disappearance: the polling goes on.
void WaitViewController::applicationWillResignActive()
{
    detachMap();
    stopInfoAnimation();
}

} // namespace lantu
