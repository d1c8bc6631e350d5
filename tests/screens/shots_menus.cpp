/*
 * Builds screenshots of the two side menus, the signed-in home screen's title-bar badges and the
 * search panel. Each one is a ScreenShot whose maker lambda stores state, opens a window and
 * returns it as the picture. storeCities and storeMarkedProfile write the city configuration and a
 * passenger profile before the right menu or the home screen is created. The search-panel shots
 * point the search host at a LocalHttpService owned by the window, feed it a query and wait for
 * rows. titleBadges and searchPanel clear the settings overrides before returning; rightMenu
 * restores the unread source and the screen height.
 */
#include "foundation/CityConfigHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/AlertView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/NavigationController.h"
#include "platform/views/PickerView.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "ride/CnSearchView.h"
#include "ride/HomeLeftViewController.h"
#include "ride/HomeRightViewController.h"
#include "ride/HomeViewController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace lantu;

namespace {

// The single passenger id used throughout. The login info's uid and the key of the stored profile
// both come from this constant, so the profile written in storeMarkedProfile is the one found for
// the signed-in passenger.
const QString kUid = QStringLiteral("1001");
// The name of the first stored city row, the one with activecode, recapp and voiceorder set to 1.
// The right-menu shots pass either this city or the second row's city, whose switches are 0.
const QString kCity = QStringLiteral("北京市");

// A delegate that takes the taps, as the home screen does.
class TakingDelegate final : public QObject, public HomeLeftViewOperateDelegate, public HomeRightViewOperateDelegate
{
public:
    // Both overrides return true unconditionally. An instance is handed to each menu as its
    // operate delegate, and the instance is parented to the window in menuWindow.
    bool respondsToClickOperateLeft() const override { return true; }
    bool respondsToClickOperateRight() const override { return true; }
};

// Three city rows with different switch values: the first has all three switches at 1, the second
// has activecode and recapp at 0, and the third has only activecode at 1. The search panel
// receives the whole array through getCityConfigArray.
void storeCities()
{
    CityConfigHelper::setCityConfigArray(QVariantList {
        QVariantMap { { "cityname", kCity }, { "activecode", 1 }, { "recapp", 1 }, { "voiceorder", 1 } },
        QVariantMap { { "cityname", "上海" }, { "activecode", 0 }, { "recapp", 0 } },
        QVariantMap { { "cityname", "广州" }, { "activecode", 1 }, { "recapp", 0 } },
    });
}

// A passenger whose level and points changed since the menu was last visited, a VIP.
void storeMarkedProfile(TestEnvironment& environment)
{
    // The uid is set first, so the login info and the profile key written just below name the same
    // passenger.
    environment.loginInfo().setUid(kUid);
    environment.loginInfo().setPersonInfo(QVariantMap { { "name", "林小岚" }, { "ptype", 4 } });
    // Stored under the per-uid key from CnLoginInfo::profileKey. The fields ending in "update" are
    // set to 1, and ptype 4 is repeated here and in the person info above.
    UserDefaults::standardUserDefaults()->setObjectForKey(
        QVariantMap { { "levelts", qint64(1) }, { "creditts", qint64(1) }, { "levelupdate", 1 }, { "creditupdate", 1 },
            { "activecodeupdate", 1 }, { "recommomdupdate", 1 }, { "title", "白银乘客" }, { "credit", 260 },
            { "taxicount", 12 }, { "ptype", 4 } },
        CnLoginInfo::profileKey(kUid));
}

// A menu as the window's whole screen, the way it lies under the home content.
std::unique_ptr<Window> menuWindow(ViewController* menu, QObject* keepAlive)
{
    // Reparenting keepAlive (the delegate) to the window ties its lifetime to the picture, so it
    // lives as long as the menu that was given it.
    auto window = std::make_unique<Window>();
    keepAlive->setParent(window.get());
    window->setRootViewController(menu);
    window->makeKeyAndVisible();
    return window;
}

// With alert false the menu is pictured as built; with alert true the about row is selected first.
ScreenShot::Make leftMenu(bool alert)
{
    return [alert](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        environment.loginInfo().setUid(kUid);
        auto* taker = new TakingDelegate;
        auto* menu = new HomeLeftViewController(taker,
            { .uid = kUid,
                .nick = "小岚",
                .versionString = "2.1.0",
                .versionUrl = "http://127.0.0.1/lantu-2.1.0.deb" });
        auto window = menuWindow(menu, taker);
        if (alert) {
            // The row is selected through the table delegate method rather than a click. The
            // manual scheduler is then advanced 1000 ms, so whatever that row schedules within a
            // second has run before the picture is taken.
            menu->tableViewDidSelectRowAtIndexPath(menu->tbv_menu(), LeftMenuModel::kAboutRow);
            environment.scheduler().advance(1000);
        }
        return window;
    };
}

// height picks the screen size: the _568h shots pass kTallHeight, the others kShortHeight. unread
// picks the badge counts.
ScreenShot::Make rightMenu(const QString& city, int height, bool unread)
{
    return [city, height, unread](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        Screen::setHeight(height);
        storeCities();
        storeMarkedProfile(environment);
        // The unread source is a static hook. With unread true the menu gets 3 orders and 12
        // assistant messages; otherwise it gets default-constructed counts.
        HomeRightViewController::setUnreadSource([unread] {
            return unread ? RightMenuModel::UnreadCounts { .orders = 3, .assistant = 12 }
                          : RightMenuModel::UnreadCounts {};
        });
        auto* taker = new TakingDelegate;
        auto* menu = new HomeRightViewController(taker, city);
        auto window = menuWindow(menu, taker);
        // Reset once the window has been made visible, together with the screen height, so later
        // shots start from an empty source and kShortHeight.
        HomeRightViewController::setUnreadSource({});
        Screen::setHeight(Screen::kShortHeight);
        return window;
    };
}

// The home screen signed in with news in both menus: the badges on the title-bar buttons, the VIP's button.
std::unique_ptr<QWidget> titleBadges(TestEnvironment& environment)
{
    // The location source stays at none only for this shot; clearOverrides below removes it again.
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    storeCities();
    storeMarkedProfile(environment);
    auto window = std::make_unique<Window>();
    auto* home = new HomeViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    // Marked as logged in after the controller is on the navigation stack and before the window is
    // shown.
    home->setIsLoggedIn(true);
    window->makeKeyAndVisible();
    // Half a second of manual scheduler time runs before the overrides are cleared and the window
    // is returned.
    environment.scheduler().advance(500);
    AppSettings::clearOverrides();
    return window;
}

// Every state except WorkPlace opens the panel for the pick-up point. PickUpResults,
// PickUpNotFound and PickUpPicker also type a query before the picture is taken.
enum class Panel { PickUpEmpty, PickUpResults, PickUpNotFound, PickUpPicker, WorkPlace };

// Spins the event loop in 50 ms slices until the panel holds location rows or 10 s have passed. On
// timeout it returns silently, so the picture shows whatever had arrived.
void waitForRows(CnSearchView* panel)
{
    QElapsedTimer waited;
    waited.start();
    while (panel->marrayLocation().isEmpty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

ScreenShot::Make searchPanel(Panel state)
{
    return [state](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<Window>();
        // Parented to the window, so the service keeps answering search requests until the picture
        // is destroyed.
        const quint16 port = (new LocalHttpService(window.get()))->listen();
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(port));
        storeCities();
        // pickUp is true for every state but WorkPlace. It drives the constructor flags, the quick
        // tip (shown only for the work place) and the selected index, -1 for pick-up and 1 for the
        // work place.
        const bool pickUp = state != Panel::WorkPlace;
        auto* root = new ViewController;
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto* panel = new CnSearchView(Screen::bounds(), pickUp, !pickUp, pickUp ? 1 : 0, root);
        // If no city configuration is stored, the panel gets an empty list.
        panel->setArrayCity(CityConfigHelper::getCityConfigArray().value_or(QVariantList()));
        panel->setShowQuickTip(!pickUp);
        panel->setSelCity(kCity);
        panel->setSel_index(pickUp ? -1 : 1);
        panel->show();
        panel->raise();
        if (state == Panel::PickUpResults || state == Panel::PickUpNotFound || state == Panel::PickUpPicker) {
            // The not-found query and the results query differ only in this text. The panel learns
            // of the change through the same text-did-change notification that typing produces,
            // posted by hand with the field as its object.
            panel->ctfKey()->setText(state == Panel::PickUpNotFound ? "不存在的地方" : "王府井");
            NotificationCenter::defaultCenter()->postNotificationName(
                KeyboardNotifications::kTextDidChangeNotification, panel->ctfKey());
            waitForRows(panel);
        }
        if (state == Panel::PickUpPicker) {
            // The city list slides in on the manual scheduler, and advancing by kPickerSlideMs
            // runs that slide to its end.
            panel->showCityList();
            environment.scheduler().advance(CnSearchView::kPickerSlideMs);
        }
        // No caret: a blinking one would make the pictures differ between runs.
        panel->ctfKey()->clearFocus();
        // Removes the search host and port overrides, so the next shot does not reach this
        // window's service.
        AppSettings::clearOverrides();
        return window;
    };
}

// One ScreenShot per picture name. The right-menu shots cover both cities at both screen heights,
// and the search shots cover every Panel state.
const ScreenShot leftMarks("menu_left_marks", leftMenu(false));
const ScreenShot leftAlert("menu_left_update_alert", leftMenu(true));
const ScreenShot rightAll("menu_right_all_rows", rightMenu(kCity, Screen::kShortHeight, true));
const ScreenShot rightAllTall("menu_right_all_rows_568h", rightMenu(kCity, Screen::kTallHeight, true));
const ScreenShot rightBare("menu_right_no_switches", rightMenu("上海", Screen::kShortHeight, false));
const ScreenShot rightBareTall("menu_right_no_switches_568h", rightMenu("上海", Screen::kTallHeight, false));
const ScreenShot badges("home_title_badges", titleBadges);
const ScreenShot panelEmpty("search_pickup_empty", searchPanel(Panel::PickUpEmpty));
const ScreenShot panelResults("search_pickup_results", searchPanel(Panel::PickUpResults));
const ScreenShot panelNotFound("search_pickup_not_found", searchPanel(Panel::PickUpNotFound));
const ScreenShot panelPicker("search_pickup_city_picker", searchPanel(Panel::PickUpPicker));
const ScreenShot panelWork("search_work_place_tip", searchPanel(Panel::WorkPlace));

} // namespace
