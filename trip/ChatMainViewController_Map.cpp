/*
 * Shows the order's pickup point and, while the order is within its time window, the driver's live
 * position on an embedded map. initMapView builds the map and centres it on the order's
 * coordinate. showPickupOnFirstAppearance adds the pickup pin and, when inside the window, starts
 * a repeating poll. Each network reply comes through cnNetworkEngineDataReceivedTag, which moves
 * or creates the driver pin. The map delegate methods redraw pins and toggle the locate button. A
 * rejected session or a refusal stops both the poll and the passenger's own location updates,
 * which startLocation feeds to m_services.setCurrentLocation.
 */
#include "trip/ChatMainViewController.h"

#include "app/AppNotifications.h"
#include "app/store/ChatMessage.h"
#include "app/store/FetchedResultsController.h"
#include "app/store/HistroyList.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"
#include "trip/ChatShareRules.h"
#include "trip/ChatTableHeadView.h"
#include "trip/MapViewController.h"
#include <QPushButton>

namespace lantu {

namespace {

// Zoom level set before the region on first layout.
constexpr double kStartZoom = 15.5;
// Equal latitude and longitude span of the first region around the pickup point.
constexpr double kStartSpan = 0.02;
// Passed to DriverPosition::framing when the first driver position frames both points.
constexpr double kFirstFraming = 3;
// Delay in milliseconds before the driver's callout is opened after its pin view is made.
constexpr qint64 kPopDelayMs = 1000;

} // namespace

// Builds the framed map and the hidden locate button. m_histroyListItem must be set, since its
// coordinate is read without a check.
void ChatMainViewController::initMapView()
{
    // Both heights follow the screen. The frame is 55 points taller than the map (216 − 161), and
    // the map sits 5 points in from the frame's left and top edges (3 − (−2), 62 − 57).
    const int height = Screen::bounds().height();
    m_mapFrame = new ImageView(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("map_farme.png"), QMarginsF(10, 10, 10, 10)),
        this);
    m_mapFrame->setGeometry(-2, 57, 324, height - 161);
    m_mapView = new MapView(this);
    m_mapView->setGeometry(3, 62, 314, height - 216);
    m_mapView->setMapType(MapView::MapType::Standard);
    // The header is created elsewhere; when present it must stay above the map and its frame.
    if (m_infoHeader) {
        m_mapFrame->stackUnder(m_infoHeader);
        m_mapView->stackUnder(m_infoHeader);
    }
    // The pickup coordinate also serves as the passenger's own position for reLocate and the
    // locate-button check.
    m_selfCoordinate = QGeoCoordinate(m_histroyListItem->lat(), m_histroyListItem->lng());
    // Zoom, region and centre are all set without animation, so the first frame already shows the
    // pickup.
    m_mapView->setZoomLevel(kStartZoom, false);
    m_mapView->setRegion({ m_selfCoordinate, { kStartSpan, kStartSpan } }, false);
    m_mapView->setCenterCoordinate(m_selfCoordinate, false);
    // Kept as the current centre until the first driver position moves it to the midpoint.
    m_centerCoordinate = m_selfCoordinate;
    m_locateButton = new Button(this);
    m_locateButton->setGeometry(m_mapView->x() + 9, m_mapView->y() + 40, 44, 44);
    m_locateButton->setBackgroundImage(Image::named(QStringLiteral("locate")), Button::State::Normal);
    connect(m_locateButton, &Button::clicked, this, [this] { reLocate(); });
    // Stays hidden until mapViewRegionDidChangeAnimated finds the pickup off the visible map.
    m_locateButton->hide();
}

// Pins added while the screen was not the map's delegate got the map's plain marker and are made again.
void ChatMainViewController::attachMap()
{
    if (!m_mapView)
        return;
    // The delegate is set even when there are no pins, so pins added later get this screen's
    // views.
    m_mapView->setDelegate(this);
    const QList<MapAnnotation*> annotations = m_mapView->annotations();
    if (annotations.isEmpty())
        return;
    // Removing and re-adding makes the map ask mapViewViewForAnnotation for each pin again.
    m_mapView->removeAnnotations(annotations);
    m_mapView->addAnnotations(annotations);
}

MapView* ChatMainViewController::mapView() const
{
    return m_mapView;
}

MapAnnotation* ChatMainViewController::pickupAnnotation() const
{
    return m_anno.get();
}

MapAnnotation* ChatMainViewController::driverAnnotation() const
{
    return m_driverAnno.get();
}

QWidget* ChatMainViewController::locateButton() const
{
    return m_locateButton;
}

ChatTableHeadView* ChatMainViewController::infoHeader() const
{
    return m_infoHeader;
}

// Once too late, always too late: the window is not worked out again while the screen lives.
void ChatMainViewController::updateOrderStatus()
{
    if (!m_histroyListItem || m_orderStatus == DriverPosition::Window::TooLate)
        return;
    // Worked out from the order's start time and the scheduler's clock; the pickup pin's callout
    // title follows the window.
    m_orderStatus = DriverPosition::window(m_histroyListItem->stime(), Scheduler::instance()->nowSeconds());
    if (m_anno)
        m_anno->setTitle(DriverPosition::windowTitle(m_orderStatus));
}

// Adds the pickup pin only once. Later appearances either resume polling or reopen the pickup
// callout.
void ChatMainViewController::showPickupOnFirstAppearance()
{
    if (!m_mapView)
        return;
    if (!m_anno) {
        m_anno = std::make_unique<MapAnnotation>(m_selfCoordinate);
        // Reset from any earlier value so updateOrderStatus, which returns early on TooLate, does
        // work out the window now.
        m_orderStatus = DriverPosition::Window::TooEarly;
        updateOrderStatus();
        m_mapView->addAnnotation(m_anno.get());
    }
    // Inside the window the driver's position is wanted; outside it the pickup callout shows the
    // window title instead.
    if (m_orderStatus == DriverPosition::Window::Inside)
        startQueryDriverLocation();
    else
        m_mapView->selectAnnotation(m_anno.get());
}

// The raised list covers the map: polling rests until it collapses, unless the keyboard raised it.
void ChatMainViewController::chatTableDidMove(bool raised)
{
    if (m_isAssistant || !m_anno)
        return;
    updateOrderStatus();
    // The hidden button being visible is read as the keyboard being up.
    const bool keyboardUp = m_hiddenBtn && !m_hiddenBtn->isHidden();
    if (raised && !keyboardUp)
        stopQueryDriverLocation();
    else if (!raised && m_orderStatus == DriverPosition::Window::Inside)
        startQueryDriverLocation();
}

// Stops any earlier timer first, so at most one repeating poll runs at a time.
void ChatMainViewController::startQueryDriverLocation()
{
    stopQueryDriverLocation();
    m_pollTimer = Scheduler::instance()->repeating(DriverPosition::kPollMs, this, [this] { getDriverLocation(); });
    // Asks once straight away, so the first position does not wait a full poll interval.
    getDriverLocation();
}

void ChatMainViewController::stopQueryDriverLocation()
{
    if (m_pollTimer)
        Scheduler::instance()->cancel(m_pollTimer);
    // Zero marks that no poll is running, and it is only cancelled when set.
    m_pollTimer = 0;
}

void ChatMainViewController::getDriverLocation()
{
    // The reply arrives in cnNetworkEngineDataReceivedTag, or in cnNetworkEngineErrorTag on
    // failure.
    CnNetworkEngine::sharedInstance()->getDriverLocationDelegate(orderId(), this);
}

void ChatMainViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    switch (commandOf(data)) {
    case ServiceCommand::GetDriverLocation:
        driverPositionArrived(data);
        break;
    case ServiceCommand::GetShareInfo:
        m_shareInfo = ChatShareRules::serviceText(data);
        break;
    case ServiceCommand::GetAdCatchOrders:
        advertsArrived(data);
        break;
    case ServiceCommand::DoSystemMsgAction:
        // Ends the progress HUD shown when a system-message answer was submitted from the Share
        // file.
        ProgressHud::hideHUDForViewAnimated(this, true);
        break;
    default:
        break;
    }
}

// A reply without a usable position is no position: nothing moves and the poll goes on.
void ChatMainViewController::driverPositionArrived(const QVariantMap& data)
{
    const std::optional<QGeoCoordinate> position = DriverPosition::fromResult(data.value(QStringLiteral("result")));
    if (!position || !m_mapView)
        return;
    m_driverCoordinate = *position;
    // Only the first position frames the map: the region is animated to hold both points around
    // their midpoint. Later replies only move the pin.
    if (!m_driverAnno) {
        const QGeoCoordinate middle = DriverPosition::midpoint(m_selfCoordinate, m_driverCoordinate);
        m_mapView->setRegion(
            DriverPosition::framing(middle, m_selfCoordinate, m_driverCoordinate, kFirstFraming), true);
        m_driverAnno = std::make_unique<MapAnnotation>(m_driverCoordinate);
        m_centerCoordinate = middle;
    }
    m_driverAnno->setCoordinate(m_driverCoordinate);
    // Every arrival, first or later, goes through the remove-and-add redraw.
    updateLocation();
}

// Re-adding the driver pin gets it a fresh view from mapViewViewForAnnotation, which also
// schedules its callout. The title is recomputed from both coordinates each time.
void ChatMainViewController::updateLocation()
{
    if (!m_driverCoordinate.isValid() || !m_driverAnno || !m_mapView)
        return;
    m_mapView->removeAnnotation(m_driverAnno.get());
    m_driverAnno->setTitle(DriverPosition::driverTitle(m_selfCoordinate, m_driverCoordinate));
    m_driverAnno->setCoordinate(m_driverCoordinate);
    m_mapView->addAnnotation(m_driverAnno.get());
}

void ChatMainViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(this, true);
    if (ServiceError::failedCommand(error) == ServiceCommand::GetDriverLocation)
        driverLocationFailed(error);
    else
        handleCommonError(error);
}

void ChatMainViewController::handleCommonError(const Error& error)
{
    // Network trouble only toasts. A rejected session ends polling and own-position updates before
    // the app is told the token is invalid. Any other error is dropped here.
    if (ServiceError::isNetworkTrouble(error)) {
        toastInView("网络异常，请检查");
    } else if (ServiceError::isRejectedSession(error)) {
        stopQueryDriverLocation();
        stopLocation();
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
    }
}

void ChatMainViewController::driverLocationFailed(const Error& error)
{
    if (ServiceError::isNetworkTrouble(error) || ServiceError::isRejectedSession(error)) {
        handleCommonError(error);
        return;
    }
    // These two codes end both polling and own-location updates for this screen. The assistant
    // conversation gets no toast for them.
    if (error.code == 3014 || error.code == 3001) {
        if (!m_isAssistant)
            toastInView(m_isNewRoom ? DriverPosition::kRefusedNewText : DriverPosition::kRefusedHistoryText);
        stopLocation();
        stopQueryDriverLocation();
        return;
    }
    // Any other failure toasts while the poll keeps running.
    toastInView(DriverPosition::kFailedText);
}

void ChatMainViewController::mapViewRegionDidChangeAnimated(MapView* mapView, bool animated)
{
    Q_UNUSED(animated)
    if (m_driverAnno && m_mapView->annotations().contains(m_driverAnno.get())) {
        m_mapView->removeAnnotation(m_driverAnno.get());
        m_mapView->addAnnotation(m_driverAnno.get());
    }
    if (m_anno && m_mapView->annotations().contains(m_anno.get())) {
        m_mapView->removeAnnotation(m_anno.get());
        m_mapView->addAnnotation(m_anno.get());
    }
    // The locate button appears only when the pickup point falls outside the map's own rectangle.
    // For example, a point at (−20, 100) lies left of the map and shows the button.
    const QPointF point = mapView->convertCoordinateToPoint(m_selfCoordinate);
    if (m_locateButton)
        m_locateButton->setVisible(!QRectF(QPointF(), QSizeF(mapView->size())).contains(point));
}

// Gives the pickup and the driver their own pictures with callouts. Any other annotation gets
// null.
std::unique_ptr<MapPinView> ChatMainViewController::mapViewViewForAnnotation(
    MapView* mapView, MapAnnotation* annotation)
{
    Q_UNUSED(mapView)
    if (annotation == m_anno.get()) {
        auto view = std::make_unique<MapPinView>(annotation, Image::named(QStringLiteral("passenger_icon")));
        view->setCanShowCallout(true);
        return view;
    }
    if (annotation != m_driverAnno.get())
        return nullptr;
    // Cancelling the pending selection first means repeated redraws within the delay lead to a
    // single callout opening, one delay after the last redraw.
    Scheduler::instance()->cancel(m_popLater);
    m_popLater = Scheduler::instance()->singleShot(kPopDelayMs, this, [this] {
        // Checked again when the delay ends, since the pin or map may be gone by then.
        if (m_driverAnno && m_mapView)
            m_mapView->selectAnnotation(m_driverAnno.get());
    });
    auto view = std::make_unique<MapPinView>(annotation, Image::named(QStringLiteral("ico_taxi_end.png")));
    view->setCanShowCallout(true);
    return view;
}

void ChatMainViewController::reLocate()
{
    if (m_mapView && m_selfCoordinate.isValid())
        m_mapView->setCenterCoordinate(m_selfCoordinate, true);
}

// The push heartbeat carries the passenger's own position only around the order's time.
void ChatMainViewController::startLocation()
{
    // Not started for the assistant conversation, without an order, or when the time check says
    // the own position is not wanted.
    if (m_isAssistant || !m_histroyListItem
        || !DriverPosition::ownPositionWanted(m_histroyListItem->stime(), Scheduler::instance()->nowSeconds()))
        return;
    // Made once and reused. The delegate is set again on every start.
    if (!m_locationManager)
        m_locationManager = new LocationManager(this);
    m_locationManager->setDelegate(this);
    m_locationManager->startUpdatingLocation();
}

void ChatMainViewController::stopLocation()
{
    if (m_isAssistant)
        return;
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
    // After updates stop, a zero position is handed on in place of a real one.
    if (m_services.setCurrentLocation)
        m_services.setCurrentLocation({ 0, 0 });
}

bool ChatMainViewController::isLocating() const
{
    return m_locationManager && m_locationManager->isUpdating();
}

void ChatMainViewController::locationManagerDidUpdateLocations(
    LocationManager* manager, const QList<QGeoPositionInfo>& locations)
{
    Q_UNUSED(manager)
    if (locations.isEmpty())
        return;
    // Only the first reported location is used, converted from WGS84 to the map's coordinates. A
    // failed or invalid conversion sends nothing.
    const std::optional<QGeoCoordinate> position = CoordinateConversion::wgs84ToMap(locations.constFirst().coordinate());
    if (position && position->isValid() && m_services.setCurrentLocation)
        m_services.setCurrentLocation({ position->latitude(), position->longitude() });
}

void ChatMainViewController::clickForGPSAtIndex(int row)
{
    const std::shared_ptr<ChatMessage> message = m_fetchedResultsController->objectAt<ChatMessage>(row);
    if (!message)
        return;
    // Opens a separate map centred on the message's own coordinates, not on the order's pickup.
    auto* map = new MapViewController();
    map->setSelfCoordinate(QGeoCoordinate(message->lat(), message->lon()));
    map->setOrderId(m_histroyListItem ? m_histroyListItem->orderid() : QString());
    map->setBackButtonItem(navigationItem()->title());
    if (NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(map, true);
    else
        delete map;
}

} // namespace lantu
