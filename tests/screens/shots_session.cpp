/*
 * Builds the session pictures on the home screen. home() can fill the login info with a uid and
 * token, then shows a HomeViewController with its bar hidden and tells it whether the passenger is
 * signed in. signedOutWith and signedInWithToast return factories that lay an alert or a window
 * toast over that home screen and advance the scheduler by kSettleMs. Several shots share each
 * factory and pass a different message. The last two shots build their own overlays: an update
 * alert, and an alert over a presented waiting screen.
 */
#include "app/UpdateNotice.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Localization.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"

using namespace lantu;

namespace {

constexpr qint64 kSettleMs = 1000;

// The home screen as the signed-in session leaves it, with an alert of the application object over it.
std::unique_ptr<Window> home(TestEnvironment& environment, bool signedIn)
{
    // The login info is filled before the HomeViewController is made. For a signed-out shot it is
    // left as the environment provides it.
    if (signedIn) {
        environment.loginInfo().setUid(QStringLiteral("1001"));
        environment.loginInfo().setToken(QStringLiteral("token-1001"));
    }
    auto window = std::make_unique<Window>();
    auto* screen = new HomeViewController;
    auto* navigation = new NavigationController(screen);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Set only after the window is key and visible.
    screen->setIsLoggedIn(signedIn);
    return window;
}

ScreenShot::Make signedOutWith(const char* message)
{
    // The message pointer is captured by value. Every caller passes a string literal, which
    // outlives the lambda.
    return [message](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        auto window = home(environment, false);
        (new AlertView(Localization::text("提示"), Localization::text(message), nullptr, Localization::text("确定")))
            ->show();
        environment.scheduler().advance(kSettleMs);
        return window;
    };
}

ScreenShot::Make signedInWithToast(const char* text)
{
    return [text](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        auto window = home(environment, true);
        CnToastView::showToastText(window.get(), Localization::text(text));
        environment.scheduler().advance(kSettleMs);
        return window;
    };
}

// Three signed-out shots share signedOutWith and two signed-in shots share signedInWithToast.
// Within each group the shots differ only in the text.
const ScreenShot takenOver("session_taken_over", signedOutWith("您的账号已在其他地方登录，您将下线"));
const ScreenShot frozen("session_account_frozen", signedOutWith("您的账号已被冻结，禁止登录"));
const ScreenShot failed("session_sign_in_failed", signedOutWith("登录失败，请重试"));
const ScreenShot nameSaved("session_nickname_saved", signedInWithToast("修改昵称成功"));
const ScreenShot nameFailed("session_nickname_failed", signedInWithToast("修改昵称失败"));

const ScreenShot update("session_update_offered", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto window = home(environment, true);
    const UpdateNotice::Version version { QStringLiteral("2.1.0"), QStringLiteral("https://127.0.0.1/lantu"),
        QStringLiteral("1. 预约用车更准时\n2. 修复了若干问题") };
    // The title and message come from UpdateNotice for this version. The alert is tagged with
    // UpdateNotice::kAlertTag before it is shown.
    auto* alert = new AlertView(UpdateNotice::alertTitle(version), UpdateNotice::alertMessage(version), nullptr,
        Localization::text("取消"), { Localization::text("升级") });
    alert->setTag(UpdateNotice::kAlertTag);
    alert->show();
    environment.scheduler().advance(kSettleMs);
    return window;
});

// "去看看" on an accepted booking while the passenger waits for another order.
const ScreenShot stillWaiting(
    "session_accepted_booking_while_waiting", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        auto window = home(environment, true);
        auto* waiting = new BaseViewController;
        waiting->setTitleText(Localization::text("等待应答"));
        waiting->setBackButtonItemNil();
        waiting->setRightButtomItemAction(Localization::text("取消订单"), {});
        // The waiting screen is presented without animation, in a navigation controller of its own
        // over the root, and the alert is shown above both.
        window->rootViewController()->presentViewControllerAnimatedCompletion(new NavigationController(waiting), false);
        (new AlertView(Localization::text("提示"),
             Localization::text("正在等待司机接单，无法查看，请稍后到历史中查看。"), nullptr,
             Localization::text("知道了")))
            ->show();
        environment.scheduler().advance(kSettleMs);
        return window;
    });

} // namespace
