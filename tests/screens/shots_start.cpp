/*
 * Registers ten screenshots of the start screens: eight of the guide, each of four pages at the
 * short and the tall screen height, and two of the signed-in home screen's message banner. Each
 * ScreenShot pairs a name with a Make closure that builds a window from the test environment,
 * drives it into the wanted state and returns it.
 */
#include "app/GuidesViewController.h"
#include "app/StatusBarWindow.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"

using namespace lantu;

namespace {

// The guide turned to a page, on a screen of the given height.
ScreenShot::Make guidePage(int page, int height)
{
    return [page, height](TestEnvironment&) -> std::unique_ptr<QWidget> {
        // The height is set before the window is built so the guide lays out for it. It is then
        // put back to the short height so later shots start from that height.
        Screen::setHeight(height);
        auto window = std::make_unique<Window>();
        auto* guide = new GuidesViewController;
        window->setRootViewController(guide);
        window->makeKeyAndVisible();
        // Pages are one window width apart, so page 3 scrolls to twice the window width. With no
        // animation, the offset is final when the window is returned.
        guide->guideScroll()->setContentOffsetAnimated({ window->width() * (page - 1), 0 }, false);
        Screen::setHeight(Screen::kShortHeight);
        return window;
    };
}

// The signed-in home screen with the banner counting the new messages of another order.
ScreenShot::Make banner(quint32 count)
{
    return [count](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<Window>();
        auto* home = new HomeViewController;
        auto* navigation = new NavigationController(home);
        navigation->setNavigationBarHiddenAnimated(true, false);
        window->setRootViewController(navigation);
        home->setIsLoggedIn(true);
        // The strip takes the window as its parent, so the returned window owns it.
        auto* strip = new StatusBarWindow(StatusBarWindow::kFrame, window.get());
        strip->show();
        window->makeKeyAndVisible();
        strip->showNoticeMsgCount(QString(), count);
        // Advancing the test clock by the slide time brings the banner fully in before the window
        // is returned.
        environment.scheduler().advance(StatusBarWindow::kSlideMs);
        return window;
    };
}

const ScreenShot guide1("guide_page1", guidePage(1, Screen::kShortHeight));
const ScreenShot guide2("guide_page2", guidePage(2, Screen::kShortHeight));
const ScreenShot guide3("guide_page3", guidePage(3, Screen::kShortHeight));
const ScreenShot guide4("guide_page4", guidePage(4, Screen::kShortHeight));
const ScreenShot guide1Tall("guide_page1_568h", guidePage(1, Screen::kTallHeight));
const ScreenShot guide2Tall("guide_page2_568h", guidePage(2, Screen::kTallHeight));
const ScreenShot guide3Tall("guide_page3_568h", guidePage(3, Screen::kTallHeight));
const ScreenShot guide4Tall("guide_page4_568h", guidePage(4, Screen::kTallHeight));
const ScreenShot bannerThree("banner_3_messages", banner(3));
// A count of 12 is past nine, which is the case this shot's name covers.
const ScreenShot bannerMany("banner_9plus_messages", banner(12));

} // namespace
