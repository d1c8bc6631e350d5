/*
 * Registers gallery pictures of the signed-in home screen after quick-call actions, and of the
 * quick-call place list. `openHome` sets the overrides and stored defaults first, then builds and
 * shows a window whose map tiles come from a local HTTP service owned by that window. `act` drives
 * one `State` on the manual clock, and `actionShot` wraps opening, acting and waiting for tiles
 * into a `ScreenShot::Make`. The place-list pictures push the list without animation over a plain
 * root and let the transition time pass before the picture is returned.
 */
#include "foundation/CnLoginInfo.h"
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
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiListViewController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

using namespace lantu;

namespace {

// A WGS-84 point that `openHome` converts to map coordinates before storing it.
const QGeoCoordinate kWangfujing(39.9135, 116.4108);

// One value per action picture; the definitions below map each value to its picture name.
enum class State { Strip, CountDown, Hud, ExpiredImmediate, ExpiredBooked, NotPickedUp, LeftEarly, NoPhone };

// The signed-in home screen in text mode on Wangfujing, with a home and a work place stored.
std::unique_ptr<Window> openHome(TestEnvironment& environment, HomeViewController*& home)
{
    auto window = std::make_unique<Window>();
    // The service is parented to the window, so it lives as long as the window does; the port it
    // listens on goes into the tile URL.
    const quint16 port = (new LocalHttpService(window.get()))->listen();
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    // `value()` assumes the conversion yields a coordinate for this point.
    const QGeoCoordinate onMap = CoordinateConversion::wgs84ToMap(kWangfujing).value();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // Stored as the last known position, in map coordinates.
    defaults->setObjectForKey(onMap.latitude(), OwnPositionTracker::kLastLatKey);
    defaults->setObjectForKey(onMap.longitude(), OwnPositionTracker::kLastLonKey);
    defaults->setObjectForKey(1, HomeViewController::kOrderModeKey);
    environment.loginInfo().setUid(QStringLiteral("1001"));
    // Index 0 holds the home place and index 1 the work place.
    PinHelper::saveLocationSelIndex(
        QVariantMap { { "name", "家" }, { "address", "东城区" }, { "lat", 39.92 }, { "lng", 116.42 } }, 0);
    PinHelper::saveLocationSelIndex(
        QVariantMap { { "name", "公司" }, { "address", "朝阳区" }, { "lat", 39.91 }, { "lng", 116.46 } }, 1);
    // The `Application` is parented to the window, so the window frees it, and it is made shared
    // before `launch`.
    auto* application = new Application;
    application->setParent(window.get());
    Application::setSharedApplication(application);
    application->launch(nullptr);
    // The shared tile loader is set only while the screen is built and shown, and is cleared after
    // `makeKeyAndVisible`; the loader itself remains parented to the window.
    MapTileLoader::setSharedInstance(new MapTileLoader(window.get()));
    home = new HomeViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setIsLoggedIn(true);
    window->makeKeyAndVisible();
    MapTileLoader::setSharedInstance(nullptr);
    home->setCity(QStringLiteral("北京"));
    home->jumpToLocation(onMap);
    home->ctf_from()->setText(QStringLiteral("王府井大街138号"));
    return window;
}

void waitForTiles(MapView* map)
{
    QElapsedTimer waited;
    waited.start();
    // Pumps events in 50 ms slices while tiles load, for at most 20 seconds. After that it returns
    // even if tiles are still loading.
    while (map->isLoadingTiles() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void act(State state, HomeViewController* home, ManualScheduler& clock)
{
    CnLoginInfo* account = CnLoginInfo::instance();
    switch (state) {
    case State::Strip:
        home->showQuickCallTaxi();
        clock.advance(1000);
        break;
    case State::CountDown:
        // The 5 fully popped, well before the 4.
        home->quickCallTaxi(0);
        break;
    case State::Hud:
        for (int i = 0; i < 3; ++i)
            PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
        home->quickCallTaxi(1);
        clock.advance(300);
        break;
    case State::ExpiredImmediate:
    case State::ExpiredBooked:
        // `isnormalorder` is true only for `ExpiredImmediate`, which is all that tells the two
        // expired pictures apart.
        account->orderInfo() = { { "isnormalorder", state == State::ExpiredImmediate } };
        home->orderDidExpired();
        break;
    case State::NotPickedUp:
        home->commentFinished({ { "iscomplete", false }, { "eval", 2 } });
        break;
    case State::LeftEarly:
    case State::NoPhone:
        home->commentFinished({ { "iscomplete", false }, { "eval", 7 }, { "driver_phone", "13800000000" },
            { "driver_countrycode", "86" } });
        if (state == State::NoPhone) {
            // The tapped offer closes as a tap closes it, and has faded when the number shows.
            QPointer<AlertView> offer = home->openAlert();
            home->alertViewClickedButtonAtIndex(offer, 1);
            if (offer)
                offer->dismissWithClickedButtonIndexAnimated(1, false);
        }
        break;
    }
    // Every state gets a final 500 ms after its action, in addition to any time the action itself
    // advances.
    clock.advance(500);
}

ScreenShot::Make actionShot(State state)
{
    return [state](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        // The screen height is set before anything is built, so the whole picture uses the short
        // height.
        Screen::setHeight(Screen::kShortHeight);
        HomeViewController* home = nullptr;
        std::unique_ptr<Window> window = openHome(environment, home);
        ManualScheduler& clock = environment.scheduler();
        clock.advance(3000);
        // The `Strip` state opens the strip itself inside `act`, so it is not opened here a second
        // time.
        if (state != State::Strip)
            home->showQuickCallTaxi();
        clock.advance(1000);
        act(state, home, clock);
        waitForTiles(home->mapView());
        // The shared pointer is cleared because the window, returned next, owns the `Application`
        // and frees it along with itself.
        Application::setSharedApplication(nullptr);
        return window;
    };
}

// Each name becomes the picture's PNG file name and the prefix of its lines in the reach report.
const ScreenShot strip("home_quick_call_strip", actionShot(State::Strip));
const ScreenShot countDown("home_quick_call_count_down", actionShot(State::CountDown));
const ScreenShot hud("home_quick_call_publishing", actionShot(State::Hud));
const ScreenShot expiredImmediate("home_order_expired", actionShot(State::ExpiredImmediate));
const ScreenShot expiredBooked("home_booked_order_expired", actionShot(State::ExpiredBooked));
const ScreenShot notPickedUp("home_not_picked_up", actionShot(State::NotPickedUp));
const ScreenShot leftEarly("home_left_early", actionShot(State::LeftEarly));
const ScreenShot noPhone("home_call_driver_no_phone", actionShot(State::NoPhone));

// The place list as the left menu opens it: pushed over the home screen's place in a navigation.
std::unique_ptr<Window> placeList(TestEnvironment& environment, bool withHome)
{
    Screen::setHeight(Screen::kShortHeight);
    environment.loginInfo().setUid(QStringLiteral("1001"));
    // Only the home picture stores a place, at index 0, with a long name.
    if (withHome)
        PinHelper::saveLocationSelIndex(QVariantMap { { "name", "东城区王府井大街138号新东安广场南门对面的小区" },
                                            { "address", "东城区" }, { "lat", 39.92 }, { "lng", 116.42 } },
            0);
    auto window = std::make_unique<Window>();
    // A plain `ViewController` is the root, so the list is pushed over it as the left menu does.
    auto* navigation = new NavigationController(new ViewController);
    window->setRootViewController(navigation);
    auto* list = new QuickCallTaxiListViewController;
    list->setSelCity(QStringLiteral("北京"));
    navigation->pushViewControllerAnimated(list, false);
    window->makeKeyAndVisible();
    // Advancing by the transition time lets the push finish before the picture is taken.
    environment.scheduler().advance(NavigationController::kTransitionMs);
    return window;
}

const ScreenShot placeListEmpty(
    "quick_call_place_list_empty", [](TestEnvironment& environment) { return placeList(environment, false); });
const ScreenShot placeListHome(
    "quick_call_place_list_home", [](TestEnvironment& environment) { return placeList(environment, true); });

// A tap on the stored home place: the search panel over the list, holding the place's name.
const ScreenShot placeListSearch("quick_call_place_list_search", [](TestEnvironment& environment) {
    std::unique_ptr<Window> window = placeList(environment, true);
    auto* navigation = qobject_cast<NavigationController*>(window->rootViewController());
    auto* list = qobject_cast<QuickCallTaxiListViewController*>(navigation->topViewController());
    // Selects row 0, the stored home place, which opens the search panel; then 1000 ms pass on the
    // manual clock.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), 0);
    environment.scheduler().advance(1000);
    // Clears focus so no widget is left focused in the picture.
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    return window;
});

} // namespace
