/*
 * Registers screenshots of the home screen in several sign-in and interface states at two screen
 * heights. openHome() starts a local HTTP service owned by the window and points tile, API,
 * reverse-geocode and search settings at it on 127.0.0.1. It also turns off the location source,
 * stores a last position and, for some states, a signed-in user and pick-up history, then builds
 * the application and the home controller. home() returns the maker for one state. The maker waits
 * in the real event loop for the taxi and address answers, advances the manual clock for
 * animations, performs the state's own action and waits for map tiles. It then restores the screen
 * height and the shared application before handing back the window.
 */
#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/CnToastView.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Application.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/MapTileLoader.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/MagicFromAddr.h"
#include "ride/OwnPositionTracker.h"
#include "ride/PinHelper.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace lantu;

namespace {

// The passenger stands on Wangfujing, in the local test service's city.
const QGeoCoordinate kWangfujing(39.9135, 116.4108);

// WaitingForKeychain: marked signed in while the keychain has still to give the session; KeyringUnread: signed
// out since the keychain could not give it, and saying so; EarlierSignInNotKept: signed out since the last run
// ended before the keychain took its sign-in, and saying so; KeptAfterAll: signed in, the keyring having taken late
// the sign-in it had been said not to keep, and saying so.
enum class State {
    SignedOut,
    SignedIn,
    // HistoryOpen shows the pick-up field with a keyboard coming up. LeftMenu and RightMenu show
    // the slid-out menus, and LongAddress shows an overlong pick-up label.
    HistoryOpen,
    LeftMenu,
    RightMenu,
    LongAddress,
    WaitingForKeychain,
    KeyringUnread,
    EarlierSignInNotKept,
    KeptAfterAll
};

// The pick-up history of a passenger who has ridden a few times, two places pinned.
void storeHistory()
{
    // Four places, each with an address, latitude, longitude and pin flag, and only the first two
    // pinned. They are unpacked by structured binding into the list stored by setFromAddr2.
    const QList<std::tuple<const char*, double, double, int>> places {
        { "王府井大街138号", 39.9135, 116.4108, 1 },
        { "北京站", 39.9029, 116.4270, 1 },
        { "东单北大街,金宝街南面", 39.9150, 116.4170, 0 },
        { "东方广场附近", 39.9090, 116.4120, 0 },
    };
    QVariantList list;
    for (const auto& [addr, lat, lng, pin] : places)
        list.append(
            QVariantMap { { "addr", QString::fromUtf8(addr) }, { "lat", lat }, { "lng", lng }, { "pin", pin } });
    PinHelper::setFromAddr2(list);
}

// The window with its own tile service, the application active, the position from the last run stored.
struct Stage
{
    // Owns the window, which is also the parent of the local service, the application and the tile
    // loader made in openHome.
    std::unique_ptr<Window> window;
    Application* application = nullptr;
    HomeViewController* home = nullptr;
};

Stage openHome(TestEnvironment& environment, State state)
{
    Stage stage;
    stage.window = std::make_unique<Window>();
    // listen() returns the port the service is bound to. The service is parented to the window, so
    // it stops serving when the window is destroyed.
    const quint16 port = (new LocalHttpService(stage.window.get()))->listen();
    // arg() fills only %1 with the port. The {z}, {x}, {y} and {scale} placeholders stay in the
    // text as they are.
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    // No location source is used, so the position comes from the last-run coordinates stored
    // below.
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    AppSettings::setOverride(ServiceSettings::kApiHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, QString::number(port));
    AppSettings::setOverride(ServiceSettings::kRegeoHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kRegeoPortKey, QString::number(port));
    AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(port));
    // Converts the WGS84 point to map coordinates, and value() assumes the conversion gave a
    // result.
    const QGeoCoordinate onMap = CoordinateConversion::wgs84ToMap(kWangfujing).value();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(onMap.latitude(), OwnPositionTracker::kLastLatKey);
    defaults->setObjectForKey(onMap.longitude(), OwnPositionTracker::kLastLonKey);
    // Three states start signed out. WaitingForKeychain is not signed out, yet it gets no user id
    // or history, because it is excluded on the next line.
    const bool signedOut
        = state == State::SignedOut || state == State::KeyringUnread || state == State::EarlierSignInNotKept;
    if (!signedOut && state != State::WaitingForKeychain) {
        environment.loginInfo().setUid(QStringLiteral("1001"));
        storeHistory();
    }
    // The application is parented to the window, made the shared instance and launched before the
    // home controller is created.
    stage.application = new Application;
    stage.application->setParent(stage.window.get());
    Application::setSharedApplication(stage.application);
    stage.application->launch(nullptr);
    // A tile loader is made shared only while the home screen is built and shown, and the shared
    // slot is cleared again at the end of openHome.
    MapTileLoader::setSharedInstance(new MapTileLoader(stage.window.get()));
    stage.home = new HomeViewController;
    auto* navigation = new NavigationController(stage.home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    stage.window->setRootViewController(navigation);
    // Marks the controller signed in for every state except the three signed-out ones,
    // WaitingForKeychain included.
    stage.home->setIsLoggedIn(!signedOut);
    stage.window->makeKeyAndVisible();
    MapTileLoader::setSharedInstance(nullptr);
    return stage;
}

// Spins the real event loop in 50 ms slices until the map stops loading tiles, or until 20 seconds
// pass, in which case it returns without any error.
void waitForTiles(MapView* map)
{
    QElapsedTimer waited;
    waited.start();
    while (map->isLoadingTiles() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The first zoom follows the answer of the local test service.
void waitForTaxis(HomeViewController* home)
{
    // Same loop as waitForTiles, run while the nearby-taxi request is still in flight.
    QElapsedTimer waited;
    waited.start();
    while (home->getDriStatus() == NearbyTaxiState::StatusInFlight && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The address of the pin's point from the local test service's geocoders.
void waitForAddress(HomeViewController* home)
{
    // Same loop, run while the address field still shows the fetching text.
    QElapsedTimer waited;
    waited.start();
    while (home->addressDetail() == HomeViewController::kFetchingAddressText && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

ScreenShot::Make home(State state, int height)
{
    return [state, height](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        // The height is set before the stage is built and set back to the short height before
        // returning, so each shot starts from its own height.
        Screen::setHeight(height);
        Stage stage = openHome(environment, state);
        ManualScheduler& clock = environment.scheduler();
        waitForTaxis(stage.home);
        // The first zoom after the taxi answer, the pin's drop and the first zoom's end.
        clock.advance(3000);
        waitForAddress(stage.home);
        // Advances by the tooltip resize time, once the address has arrived, so the label has
        // reached its final size.
        clock.advance(HomeViewController::kTooltipResizeMs);
        HomeViewController* home = stage.home;
        if (state == State::HistoryOpen) {
            // Posts a keyboard appearance for the pick-up field. For a screen height h, the
            // keyboard frame is 320 by 216 with its top at h - 216.
            NotificationCenter::defaultCenter()->postNotificationName(KeyboardNotifications::kWillShowNotification,
                home->ctf_from(),
                { { KeyboardNotifications::kFrameEndKey, QRect(0, height - 216, 320, 216) },
                    { KeyboardNotifications::kAnimationDurationKey, 0.25 } });
            clock.advance(300);
        } else if (state == State::LeftMenu) {
            home->showLeftMenu();
            clock.advance(HomeViewController::kMenuSlideMs);
        } else if (state == State::RightMenu) {
            home->showRightMenu();
            clock.advance(HomeViewController::kMenuSlideMs);
        } else if (state == State::LongAddress) {
            home->setStartLabelText(QStringLiteral("北京市东城区王府井大街138号新东安广场东侧入口"));
            clock.advance(HomeViewController::kTooltipResizeMs);
        } else if (state == State::KeyringUnread || state == State::EarlierSignInNotKept
            || state == State::KeptAfterAll) {
            // Picks the message that AppDelegate defines for the three toast states, and only
            // those reach this branch.
            const char* told = state == State::KeyringUnread ? AppDelegate::kSessionUnreadText
                : state == State::EarlierSignInNotKept       ? AppDelegate::kEarlierSessionNotKeptText
                                                             : AppDelegate::kSessionKeptAfterAllText;
            // Waits until the window is shown before placing the toast, then advances through its
            // fade-in.
            ScreenShot::waitUntilOnScreen(stage.window.get());
            CnToastView::toastInViewWithText(stage.window.get(), QString::fromUtf8(told));
            clock.advance(CnToastView::kFadeInMs);
        }
        // Tiles are awaited last, after any menu or keyboard change the state made.
        waitForTiles(home->mapView());
        Screen::setHeight(Screen::kShortHeight);
        // Clears the shared application, while the returned window keeps the application as its
        // child.
        Application::setSharedApplication(nullptr);
        return std::move(stage.window);
    };
}

// Each shot pairs a name with a maker. Names ending _568h use the tall height, and the rest use
// the short one.
const ScreenShot signedOut("home_signed_out", home(State::SignedOut, Screen::kShortHeight));
const ScreenShot signedOutTall("home_signed_out_568h", home(State::SignedOut, Screen::kTallHeight));
const ScreenShot signedIn("home_signed_in", home(State::SignedIn, Screen::kShortHeight));
const ScreenShot signedInTall("home_signed_in_568h", home(State::SignedIn, Screen::kTallHeight));
const ScreenShot historyOpen("home_history_open", home(State::HistoryOpen, Screen::kShortHeight));
const ScreenShot historyOpenTall("home_history_open_568h", home(State::HistoryOpen, Screen::kTallHeight));
const ScreenShot leftMenu("home_left_menu", home(State::LeftMenu, Screen::kShortHeight));
const ScreenShot rightMenu("home_right_menu", home(State::RightMenu, Screen::kShortHeight));
const ScreenShot rightMenuTall("home_right_menu_568h", home(State::RightMenu, Screen::kTallHeight));
const ScreenShot waitingForKeychain("home_waiting_for_keychain", home(State::WaitingForKeychain, Screen::kShortHeight));
const ScreenShot keyringUnread("home_keyring_unread", home(State::KeyringUnread, Screen::kShortHeight));
const ScreenShot earlierSignInNotKept(
    "home_earlier_sign_in_not_kept", home(State::EarlierSignInNotKept, Screen::kShortHeight));
const ScreenShot keptAfterAll("home_sign_in_kept_after_all", home(State::KeptAfterAll, Screen::kShortHeight));
// An address too long for the pick-up field ends with an ellipsis before the edit icon.
const ScreenShot longAddress("home_long_address", home(State::LongAddress, Screen::kShortHeight));

} // namespace
