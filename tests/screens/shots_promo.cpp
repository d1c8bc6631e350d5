/*
 * Builds screenshots of the older sign-in screens, the profile screen and the about screen, each
 * as a ScreenShot lambda that returns its window. signInWindow stacks a list of screens in a
 * navigation controller and advances the scheduler past one transition. pushedWindow pushes a
 * single screen over a plain root without advancing time. Shots that talk to the account service
 * first call serviceFor, which starts a LocalHttpService owned by the window and points the API
 * host and port at it. Most shots call clearFocus just before returning.
 */
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/CnTextField.h"
#include "platform/AppSettings.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "promo/AboutViewController.h"
#include "promo/LoginViewController.h"
#include "promo/NumberViewController.h"
#include "promo/OlderSignInLooks.h"
#include "promo/ProfileViewController.h"
#include "promo/VerifyViewController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace lantu;

namespace {

// How long aboutAlert keeps spinning the event loop while it waits for the update alert: 10000 ms.
constexpr int kReplyMs = 10000;

// The older sign-in as the program opens it: its screens in a navigation controller at the window's root.
std::unique_ptr<Window> signInWindow(TestEnvironment& environment, const QList<ViewController*>& screens)
{
    // screens must hold at least one entry, because first() becomes the navigation root. The rest
    // are pushed unanimated in list order, so the last entry ends up on top.
    auto window = std::make_unique<Window>();
    auto* navigation = new NavigationController(screens.first());
    window->setRootViewController(navigation);
    for (ViewController* screen : screens.mid(1))
        navigation->pushViewControllerAnimated(screen, false);
    window->makeKeyAndVisible();
    // The window is shown before the scheduler is advanced by one transition. The code-screen
    // shots subtract this time or add to it.
    environment.scheduler().advance(NavigationController::kTransitionMs);
    return window;
}

// A screen pushed over a plain home screen, as a menu row opens it.
std::unique_ptr<Window> pushedWindow(ViewController* screen)
{
    // Unlike signInWindow, this advances no scheduler time; the push is unanimated and the root is
    // an empty ViewController.
    auto window = std::make_unique<Window>();
    auto* navigation = new NavigationController(new ViewController);
    window->setRootViewController(navigation);
    navigation->pushViewControllerAnimated(screen, false);
    window->makeKeyAndVisible();
    return window;
}

// Everything but the focus frame: a caret that blinks would make pictures differ between runs.
void clearFocus(Window& window)
{
    // Does nothing when no widget in the window has focus.
    if (QWidget* focused = window.focusWidget())
        focused->clearFocus();
}

// The local test service, owned by the picture, with the service client's settings pointing at it.
LocalHttpService* serviceFor(QObject* owner)
{
    // listen() returns the bound port. The service is returned so callers can script its replies,
    // and it lives as long as owner.
    auto* service = new LocalHttpService(owner);
    const quint16 port = service->listen();
    AppSettings::setOverride(ServiceSettings::kApiHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, QString::number(port));
    return service;
}

const ScreenShot number("oldersignin_number", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* screen = new NumberViewController;
    // The phone number is set before the screen is placed in the window.
    screen->setPhoneNumber(QStringLiteral("13800138000"));
    auto window = signInWindow(environment, { screen });
    clearFocus(*window);
    return window;
});

const ScreenShot numberForgotten(
    "oldersignin_number_forgotten", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        // The stack is a fresh number screen, then the login screen, then this number screen in
        // forgotten-password mode on top, with its back item set to the label passed here.
        auto* login = new LoginViewController;
        auto* screen = new NumberViewController;
        screen->setIsForgetPwd(true);
        screen->setPhoneNumber(QStringLiteral("13900139000"));
        screen->setBackButtonItem(QStringLiteral("返回"));
        auto window = signInWindow(environment, { new NumberViewController, login, screen });
        clearFocus(*window);
        return window;
    });

const ScreenShot password("oldersignin_password", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto* login = new LoginViewController;
    login->setPhoneNumber(QStringLiteral("13900139000"));
    login->setBackButtonItem(QStringLiteral("手机号码注册"));
    auto window = signInWindow(environment, { new NumberViewController, login });
    // The password text is set after the window is built and shown.
    login->passwordTextField()->setText(QStringLiteral("abc,12"));
    clearFocus(*window);
    return window;
});

// Shared by both code shots, so they differ only in how much scheduler time passes after the push.
VerifyViewController* codeScreen()
{
    auto* verify = new VerifyViewController;
    verify->setPhoneNumber(QStringLiteral("13800138000"));
    verify->setNeedName(true);
    verify->setBackButtonItem(QStringLiteral("手机号码注册"));
    return verify;
}

const ScreenShot codeCounting(
    "oldersignin_code_counting", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        VerifyViewController* verify = codeScreen();
        auto window = signInWindow(environment, { new NumberViewController, verify });
        // signInWindow has already advanced kTransitionMs. Advancing 17000 − kTransitionMs more
        // puts the screen exactly 17 s after it was shown when the code is typed.
        environment.scheduler().advance(17 * 1000 - NavigationController::kTransitionMs);
        verify->codeTextField()->setText(QStringLiteral("4268"));
        clearFocus(*window);
        return window;
    });

const ScreenShot codeReady("oldersignin_code_ready", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    VerifyViewController* verify = codeScreen();
    auto window = signInWindow(environment, { new NumberViewController, verify });
    // 60000 ms on top of the transition, so just over a minute of manual time has passed when the
    // picture is taken.
    environment.scheduler().advance(60 * 1000);
    clearFocus(*window);
    return window;
});

const ScreenShot frozen("oldersignin_frozen_alert", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto window = signInWindow(environment, { new NumberViewController });
    clearFocus(*window);
    // The frozen alert is raised last, after focus has been cleared on the window.
    OlderSignInLooks::showFrozenAlert();
    return window;
});

// Sets the uid, mobile and name on the test environment's login info before the profile screen is
// created. The placeholder shot passes an empty name.
std::unique_ptr<Window> profileWindow(TestEnvironment& environment, const QString& name)
{
    CnLoginInfo& account = environment.loginInfo();
    account.setUid(QStringLiteral("1001"));
    account.setMobile(QStringLiteral("13800138000"));
    account.setPersonInfo(QVariantMap { { QStringLiteral("name"), name } });
    auto window = pushedWindow(new ProfileViewController);
    clearFocus(*window);
    return window;
}

const ScreenShot profileNamed("profile_named", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    return profileWindow(environment, QStringLiteral("王师傅的乘客"));
});

const ScreenShot profilePlaceholder("profile_placeholder",
    [](TestEnvironment& environment) -> std::unique_ptr<QWidget> { return profileWindow(environment, QString()); });

const ScreenShot profileAlert("profile_logout_alert", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto window = profileWindow(environment, QStringLiteral("王师傅的乘客"));
    // For a window from profileWindow the root is a NavigationController whose top is the pushed
    // profile screen, so both casts succeed.
    auto* screen = qobject_cast<ProfileViewController*>(
        qobject_cast<NavigationController*>(window->rootViewController())->topViewController());
    // Row 0 is selected through the table delegate method rather than a click.
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), 0);
    return window;
});

AboutViewController* aboutScreen(Window& window)
{
    // Valid only for windows from pushedWindow whose pushed screen is an AboutViewController.
    // Otherwise the cast yields null.
    return qobject_cast<AboutViewController*>(
        qobject_cast<NavigationController*>(window.rootViewController())->topViewController());
}

const ScreenShot aboutIdle("about_idle", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto* screen = new AboutViewController;
    screen->setCurrentCity(QStringLiteral("北京"));
    return pushedWindow(screen);
});

const ScreenShot aboutBusy("about_busy", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto* screen = new AboutViewController;
    screen->setCurrentCity(QStringLiteral("北京"));
    auto window = pushedWindow(screen);
    // A CheckUpdate reply with code 0 that the service holds back, so the update check started
    // below stays pending when the picture is taken.
    ScriptedReply held = ScriptedReply::code(ServiceCommand::CheckUpdate, 0);
    held.hold = true;
    serviceFor(window.get())->setReply(ServiceCommand::CheckUpdate, held);
    screen->checkUpdate();
    return window;
});

const ScreenShot aboutAlert("about_update_alert", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto* screen = new AboutViewController;
    screen->setCurrentCity(QStringLiteral("北京"));
    auto window = pushedWindow(screen);
    // The service is set to report a newer version. The loop that follows spins in 20 ms slices
    // until an alert is visible or kReplyMs has passed; if no alert has appeared, the shot returns
    // null instead of the window.
    serviceFor(window.get())->account().setUpdateAnswer(AccountService::UpdateAnswer::Newer);
    aboutScreen(*window)->checkUpdate();
    const QDeadlineTimer deadline(kReplyMs);
    while (AlertView::visibleAlerts().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return AlertView::visibleAlerts().isEmpty() ? nullptr : std::move(window);
});

} // namespace
