#include "platform/AppSettings.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Image.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace lantu;

namespace {

// The map's delegate in the gallery: the pick-up pin with its tip on the spot, taxis, each with the app's
// image.
class PinImages final : public QObject, public MapViewDelegate
{
public:
    PinImages(MapAnnotation* pickUp, QObject* parent)
        : QObject(parent)
        , m_pickUp(pickUp)
    {
    }

    std::unique_ptr<MapPinView> mapViewViewForAnnotation(MapView*, MapAnnotation* annotation) override
    {
        if (annotation == m_pickUp) {
            auto view = std::make_unique<MapPinView>(annotation, Image::named(QStringLiteral("passenger_icon")));
            view->setCenterOffset(QPointF(0, -view->image().size().height() / 2));
            return view;
        }
        return std::make_unique<MapPinView>(annotation, Image::named(QStringLiteral("ico_taxi_begin.png")));
    }

private:
    MapAnnotation* m_pickUp;
};

// A position of the location service (WGS-84) on the map.
QGeoCoordinate onMap(double latitude, double longitude)
{
    return CoordinateConversion::wgs84ToMap(QGeoCoordinate(latitude, longitude)).value_or(QGeoCoordinate());
}

// The map over Wangfujing at a zoom level, with the pick-up pin in the middle, taxis around and the
// passenger's own position, drawn from the local test service's tiles.
std::unique_ptr<QWidget> mapAt(double zoomLevel)
{
    // A tile service and a loader of the picture's own, the loader's disk cache in the picture's temporary
    // folder.
    auto picture = std::make_unique<QWidget>();
    const quint16 port = (new LocalHttpService(picture.get()))->listen();
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    MapTileLoader::setSharedInstance(new MapTileLoader(picture.get()));
    auto* view = new MapView(picture.get());
    MapTileLoader::setSharedInstance(nullptr);
    picture->resize(320, 480);
    view->resize(320, 480);

    const QGeoCoordinate pickUp = onMap(39.9135, 116.4108);
    auto* pin = new MapAnnotation(pickUp, view);
    view->setDelegate(new PinImages(pin, view));
    view->setCenterCoordinate(pickUp);
    view->setZoomLevel(zoomLevel);
    const QList<QPair<double, double>> taxis { { 39.9162, 116.4110 }, { 39.9121, 116.4150 }, { 39.9098, 116.4095 },
        { 39.9150, 116.4055 }, { 39.9185, 116.4180 }, { 39.9077, 116.4170 }, { 39.9146, 116.4109 },
        { 39.9129, 116.4121 } };
    for (const auto& [latitude, longitude] : taxis)
        view->addAnnotation(new MapAnnotation(onMap(latitude, longitude), view));
    view->addAnnotation(pin);
    view->setShowsUserLocation(true);
    view->setUserLocation(onMap(39.9127, 116.4097));

    QElapsedTimer waited;
    waited.start();
    while (view->isLoadingTiles() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return picture;
}

const ScreenShot farMap("map_zoom_13", [](TestEnvironment&) { return mapAt(13); });
const ScreenShot homeMap("map_zoom_15_5", [](TestEnvironment&) { return mapAt(15.5); });
const ScreenShot closeMap("map_zoom_17", [](TestEnvironment&) { return mapAt(17); });

} // namespace
