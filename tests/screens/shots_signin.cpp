#include "app/AliLoginWebViewController.h"
#include "app/AppDelegate.h"
#include "app/NameViewController.h"
#include "app/NewLoginViewController.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/CnToastView.h"
#include "platform/AppSettings.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kLoadMs = 60000;

// The sign-in screen as its opener presents it, in a navigation controller of its own over a plain screen.
std::unique_ptr<Window> presented(TestEnvironment& environment, ViewController* screen)
{
    auto window = std::make_unique<Window>();
    auto* home = new ViewController;
    window->setRootViewController(home);
    window->makeKeyAndVisible();
    home->presentViewControllerAnimatedCompletion(new NavigationController(screen), false);
    environment.scheduler().advance(ViewController::kPresentationMs);
    return window;
}

// Everything but the focus frame: a caret that blinks would make pictures differ between runs.
void clearFocus(Window& window)
{
    if (QWidget* focused = window.focusWidget())
        focused->clearFocus();
}

const ScreenShot empty("signin_empty", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NewLoginViewController;
    auto window = presented(environment, screen);
    clearFocus(*window);
    return window;
});

const ScreenShot filled("signin_filled", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NewLoginViewController;
    auto window = presented(environment, screen);
    screen->numberTextField()->setText(QStringLiteral("13800138000"));
    screen->tfVerify()->setText(QStringLiteral("426813"));
    clearFocus(*window);
    return window;
});

const ScreenShot counting("signin_counting", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NewLoginViewController;
    auto window = presented(environment, screen);
    screen->numberTextField()->setText(QStringLiteral("13800138000"));
    screen->startCounting();
    environment.scheduler().advance(17 * 1000);
    clearFocus(*window);
    return window;
});

// The keychain gave up on the stored session while the passenger was on the sign-in: it stays, and the window says
// why.
const ScreenShot keyringGiveUp("signin_keyring_unread", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NewLoginViewController;
    auto window = presented(environment, screen);
    screen->numberTextField()->setText(QStringLiteral("13800138000"));
    ScreenShot::waitUntilOnScreen(window.get());
    CnToastView::toastInViewWithText(window.get(), QString::fromUtf8(AppDelegate::kSessionUnreadText));
    environment.scheduler().advance(CnToastView::kFadeInMs);
    clearFocus(*window);
    return window;
});

const ScreenShot picker("signin_region_picker", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NewLoginViewController;
    auto window = presented(environment, screen);
    screen->btnCountryClick();
    environment.scheduler().advance(NewLoginViewController::kPickerSlideMs);
    clearFocus(*window);
    return window;
});

const ScreenShot nickname("nickname", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NameViewController;
    screen->setIsSetName(true);
    auto window = presented(environment, screen);
    screen->nameTextField()->setText(QStringLiteral("王师傅的乘客"));
    clearFocus(*window);
    return window;
});

// The gateway does not answer as a page: the error panel with its retry button.
const ScreenShot walletError("wallet_signin_error", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* service = new LocalHttpService;
    const quint16 port = service->listen();
    service->setPage(QStringLiteral("/wallet/busy.htm"), ScriptedReply::raw("busy", "text/plain", 503));
    auto* page = new AliLoginWebViewController;
    page->setUrlString(QStringLiteral("http://127.0.0.1:%1/wallet/busy.htm").arg(port));
    page->setReturnUrl(QStringLiteral("http://127.0.0.1:%1/wallet/return.htm").arg(port));
    auto window = presented(environment, page);
    service->setParent(window.get());
    const QDeadlineTimer deadline(kLoadMs);
    while (!page->errView() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!page->errView())
        return nullptr;
    environment.scheduler().advance(1000);
    return window;
});

} // namespace
