/*
 * Shows the passenger's own pin and, once it is known, the driver's pin on a map, asking the
 * service for the driver's position on a repeating scheduler timer started at load. Each reply
 * with a usable position updates the driver coordinate, and the first one also sets a region
 * framing both points. updateLocation places the pins again on appearance, on every region change
 * and after each position. The timer stops when the screen leaves, when it is destroyed, or on a
 * refusal error.
 */
#include "trip/MapViewController.h"

#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ImageExtend.h"
#include "platform/Localization.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/Screen.h"
#include "trip/CnSelfAnnotation.h"
#include "trip/DriverPosition.h"

namespace lantu {

MapViewController::MapViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

MapViewController::~MapViewController()
{
    // The timer is cancelled first so no poll runs during teardown.
    stopTimer();
    // The map goes with the screen's children, after the pins: it must forget them first.
    if (m_mapView)
        m_mapView->removeAnnotations(m_mapView->annotations());
}

void MapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const QRect screen = Screen::bounds();
    m_mapView = new MapView(this);
    m_mapView->setGeometry(0, 0, screen.width(), screen.height() - 64);
    m_mapView->setDelegate(this);
    m_mapView->setZoomLevel(kStartZoom, false);
    m_mapView->setRegion({ m_selfCoordinate, { kStartSpan, kStartSpan } }, false);
    m_anno = std::make_unique<CnSelfAnnotation>(m_selfCoordinate);
    m_mapView->addAnnotation(m_anno.get());
    setTitleText(Localization::text("我的位置"));
    // Invalid until the first reply, so updateLocation places no driver pin before then.
    m_driverCoordinate = QGeoCoordinate();
    m_timer = Scheduler::instance()->repeating(DriverPosition::kMapPollMs, this, [this] { getDriverLocation(); });
    // The first request goes out at once instead of after a whole poll period.
    getDriverLocation();
}

void MapViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    updateLocation();
}

void MapViewController::viewWillDisappear(bool animated)
{
    // Polling stops whenever the screen leaves.
    stopTimer();
    BaseViewController::viewWillDisappear(animated);
}

void MapViewController::stopTimer()
{
    if (m_timer)
        Scheduler::instance()->cancel(m_timer);
    // A zero m_timer means no timer, so calling this again does nothing.
    m_timer = 0;
}

void MapViewController::getDriverLocation()
{
    CnNetworkEngine::sharedInstance()->getDriverLocationDelegate(m_orderId, this);
}

void MapViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    if (commandOf(data) != ServiceCommand::GetDriverLocation || !m_mapView)
        return;
    // A reply without a usable position leaves the pins and the region as they are.
    const std::optional<QGeoCoordinate> position = DriverPosition::fromResult(data.value(QStringLiteral("result")));
    if (!position)
        return;
    m_driverCoordinate = *position;
    // The driver pin is only made by updateLocation from a valid position, so its absence marks
    // the first reply.
    const bool first = !m_driverAnno;
    if (first) {
        const MapRegion region
            = DriverPosition::framing(m_selfCoordinate, m_selfCoordinate, m_driverCoordinate, kFirstFraming);
        m_mapView->setRegion(region, false);
    }
    // The region change above may have made the driver's pin already; a region that did not move did not.
    updateLocation();
}

void MapViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    if (error.code != 3014 && error.code != 3001)
        return;
    if (ServiceError::kind(error) != ServiceError::Kind::Other)
        return;
    CnToastView::toastInViewWithText(this, Localization::text(kRefusedText));
    stopTimer();
}

void MapViewController::updateLocation()
{
    if (!m_mapView || !m_anno)
        return;
    // The own pin is removed and added again on every call; the driver pin follows only once its
    // coordinate is valid, and is made on first use.
    m_mapView->removeAnnotation(m_anno.get());
    m_mapView->addAnnotation(m_anno.get());
    if (!m_driverCoordinate.isValid())
        return;
    if (m_driverAnno)
        m_mapView->removeAnnotation(m_driverAnno.get());
    else
        m_driverAnno = std::make_unique<CnSelfAnnotation>();
    m_driverAnno->setLocation(m_driverCoordinate);
    m_mapView->addAnnotation(m_driverAnno.get());
}

void MapViewController::mapViewRegionDidChangeAnimated(MapView* mapView, bool animated)
{
    Q_UNUSED(mapView)
    Q_UNUSED(animated)
    updateLocation();
}

std::unique_ptr<MapPinView> MapViewController::mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation)
{
    QString name;
    // Only the two pins this screen owns get views; any other annotation gets none.
    if (annotation == m_anno.get())
        name = QStringLiteral("locate_icon");
    else if (annotation == m_driverAnno.get())
        name = QStringLiteral("taxi_icon");
    else
        return nullptr;
    Image image = Image::named(name);
    // On a map taller than kTallMapHeight the pin image is scaled to 27 by 41.
    if (mapView->height() > kTallMapHeight)
        image = ImageExtend::imageScaledToSize(image, QSizeF(27, 41));
    auto view = std::make_unique<MapPinView>(annotation, image);
    view->setCanShowCallout(true);
    return view;
}

} // namespace lantu
