#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/UserDefaults.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Application.h"
#include "platform/views/MapTileLoader.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/OwnPositionTracker.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace lantu;

namespace {

// The passenger stands on Wangfujing, in the local test service's city.
const QGeoCoordinate kWangfujing(39.9135, 116.4108);

enum class State { Address, SearchPrompt, Advertisement, Taxis };

// Lets the local test service answer until the condition holds (or 20 seconds have gone by).
void waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The home screen with every service of the app on one local test service, the passenger's last position
// stored: the taxis, the ticker's texts, the address of the pin and the city's advertisements all come
// from it.
std::unique_ptr<Window> openHome(HomeViewController*& home)
{
    auto window = std::make_unique<Window>();
    const quint16 port = (new LocalHttpService(window.get()))->listen();
    const QString portText = QString::number(port);
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(MapSettings::kSearchPortKey, portText);
    AppSettings::setOverride(ServiceSettings::kApiHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, portText);
    AppSettings::setOverride(ServiceSettings::kRegeoHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kRegeoPortKey, portText);
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    const QGeoCoordinate onMap = CoordinateConversion::wgs84ToMap(kWangfujing).value();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(onMap.latitude(), OwnPositionTracker::kLastLatKey);
    defaults->setObjectForKey(onMap.longitude(), OwnPositionTracker::kLastLonKey);
    auto* application = new Application;
    application->setParent(window.get());
    Application::setSharedApplication(application);
    application->launch(nullptr);
    MapTileLoader::setSharedInstance(new MapTileLoader(window.get()));
    home = new HomeViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setIsLoggedIn(false);
    window->makeKeyAndVisible();
    MapTileLoader::setSharedInstance(nullptr);
    return window;
}

// Until the ticker shows an advertisement (at most one round of the ticker).
void untilAnAdvertisementShows(ManualScheduler& clock, HomeViewController* home)
{
    for (int step = 0; step < 8 && !home->ticker().currentAdvertisement(int(home->marrAd().size())); ++step)
        clock.advance(TickerSequence::kTextMs + TickerSequence::kSlideMs);
    clock.advance(TickerSequence::kSlideMs);
}

ScreenShot::Make homeData(State state)
{
    return [state](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        Screen::setHeight(Screen::kShortHeight);
        HomeViewController* home = nullptr;
        std::unique_ptr<Window> window = openHome(home);
        ManualScheduler& clock = environment.scheduler();
        waitFor([home] { return home->getDriStatus() == NearbyTaxiState::StatusAnswered; });
        // The first zoom, the pin's drop and the lookup of its point.
        clock.advance(
            HomeViewController::kZoomAfterTaxisMs + HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        waitFor([home] { return home->addressDetail() != HomeViewController::kFetchingAddressText; });
        waitFor([home] { return !home->city().isEmpty() && !home->marrAd().isEmpty(); });
        clock.advance(HomeViewController::kTooltipResizeMs + TickerSequence::kSlideMs);
        switch (state) {
        case State::SearchPrompt:
            // What the watchdog shows when neither geocoder has answered.
            home->setStartLabelText(HomeViewController::kEnterPickUpText);
            clock.advance(HomeViewController::kTooltipResizeMs);
            break;
        case State::Advertisement:
            untilAnAdvertisementShows(clock, home);
            break;
        case State::Address:
        case State::Taxis:
            break;
        }
        if (state == State::Taxis) {
            // A little further out, to see the taxis on the streets around.
            home->mapView()->setZoomLevel(15);
            clock.advance(HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
            waitFor([home] { return home->addressDetail() != HomeViewController::kFetchingAddressText; });
            clock.advance(HomeViewController::kTooltipResizeMs);
        }
        waitFor([home] { return !home->mapView()->isLoadingTiles(); });
        Application::setSharedApplication(nullptr);
        return window;
    };
}

const ScreenShot address("home_address", homeData(State::Address));
const ScreenShot searchPrompt("home_address_search_prompt", homeData(State::SearchPrompt));
const ScreenShot advertisement("home_ticker_advertisement", homeData(State::Advertisement));
const ScreenShot taxis("home_nearby_taxis", homeData(State::Taxis));

} // namespace
