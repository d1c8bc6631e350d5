/*
 * Screenshots of the page screen that shows a web page: the agreement loaded and painted, a page
 * held mid-load, and a page whose request fails. Each shot starts a local HTTP service owned by
 * its window and points the API port setting at it. waitUntil then pumps the event loop until the
 * web view reaches the wanted state, and a shot returns null if that bound runs out.
 */
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QWidget>

#include <functional>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kLoadMs = 60000;

bool waitUntil(const std::function<bool()>& done)
{
    // Real time bounds this loop; the test scheduler is not advanced here.
    const QDeadlineTimer deadline(kLoadMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each pass hands control to the event loop for up to 20 ms, so the load and the paint can
        // proceed between checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The engine paints its page a moment after the load: wait until the page shows more than white.
bool pagePainted(QWidget* view)
{
    const QImage picture = view->grab().toImage();
    // Samples every fourth pixel in both directions, a sixteenth of the picture. Any sample that
    // is not pure white counts as painted, and an empty grab returns false.
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            if (picture.pixelColor(x, y) != Qt::white)
                return true;
        }
    }
    return false;
}

// A window with the local test service as its child, which the settings point at.
std::unique_ptr<Window> windowWithService(LocalHttpService** service)
{
    auto window = std::make_unique<Window>();
    *service = new LocalHttpService(window.get());
    // listen() returns the bound port. That port becomes the API port override, so the screen's
    // requests reach this service.
    AppSettings::setOverride(ServiceSettings::kApiPortKey, QString::number((*service)->listen()));
    return window;
}

// A page screen pushed with the custom push from a home screen without a bar, as the menus open them.
TermsViewController* pushedFromHome(
    Window& window, TestEnvironment& environment, const QString& title, const QString& url)
{
    auto* home = new BaseViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    auto* screen = new TermsViewController;
    screen->setTitleString(title);
    screen->setUrlString(url);
    home->pushViewControllerCustom(screen);
    // Runs the scheduler through the custom push's transition, so the pushed screen is in place
    // when it is returned.
    environment.scheduler().advance(BaseViewController::kCustomTransitionMs);
    return screen;
}

const ScreenShot agreement("terms_agreement", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    LocalHttpService* service = nullptr;
    auto window = windowWithService(&service);
    auto* screen = new TermsViewController;
    window->setRootViewController(new NavigationController(screen));
    window->makeKeyAndVisible();
    // One simulated second lets timers due early in the screen's life fire before the real-time
    // wait begins.
    environment.scheduler().advance(1000);
    if (!waitUntil([&] { return !screen->webPage()->isLoading() && pagePainted(screen->webView()); }))
        return nullptr;
    return window;
});

const ScreenShot loading("terms_loading", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    LocalHttpService* service = nullptr;
    auto window = windowWithService(&service);
    ScriptedReply held = LocalHttpService::htmlPage(Localization::text("我的等级"), {});
    // A held reply is not answered, so the page stays loading. The wait below checks that the
    // service holds exactly one request.
    held.hold = true;
    service->setPage(QStringLiteral("/taxi/web/p/level.htm"), held);
    auto* screen = pushedFromHome(*window, environment, Localization::text("我的等级"),
        QStringLiteral("http://127.0.0.1:%1/taxi/web/p/level.htm?idx=1&token=t").arg(service->port()));
    if (!waitUntil([&] { return service->heldCount() == 1 && screen->webPage()->isLoading(); }))
        return nullptr;
    // Advances the test clock 500 ms while the request is still held.
    environment.scheduler().advance(500);
    return window;
});

const ScreenShot failed("terms_load_failed", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    LocalHttpService* service = nullptr;
    auto window = windowWithService(&service);
    // A 503 reply makes the load fail; the shot waits until the screen's error view exists.
    service->setPage(QStringLiteral("/taxi/web/p/score.htm"), ScriptedReply::raw("busy", "text/plain", 503));
    auto* screen = pushedFromHome(*window, environment, Localization::text("我的积分"),
        QStringLiteral("http://127.0.0.1:%1/taxi/web/p/score.htm").arg(service->port()));
    if (!waitUntil([&] { return screen->errView() != nullptr; }))
        return nullptr;
    return window;
});

} // namespace
