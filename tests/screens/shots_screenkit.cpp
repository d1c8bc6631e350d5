/*
 * Builds the screen-kit pictures. Each namespace-scope ScreenShot pairs a picture name with a
 * factory that takes the TestEnvironment and returns the widget to capture. Most factories
 * configure a BaseViewController's title and bar items, then hand it to windowWithPushed, which
 * stacks it over a plain first screen inside a key, visible Window. Factories that start a busy
 * title, toast, HUD or transition advance the environment's scheduler before returning, so the
 * picture shows a chosen point in time. The returned unique_ptr holds the window, and the
 * controllers made with new are passed into it rather than deleted here.
 */
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"

using namespace lantu;

namespace {

// Milliseconds the scheduler is advanced after a busy title, toast or HUD is started and before
// the widget is returned.
constexpr qint64 kSettleMs = 1000;

// A window showing a navigation controller whose top screen is `top`, pushed over a first screen.
std::unique_ptr<Window> windowWithPushed(BaseViewController* top, const QString& firstTitle = QStringLiteral("首页"))
{
    auto window = std::make_unique<Window>();
    auto* first = new BaseViewController;
    first->setTitleText(firstTitle);
    auto* navigation = new NavigationController(first);
    window->setRootViewController(navigation);
    // The push is not animated, so the window is already in its final state and the caller need
    // not advance the clock. The first screen underneath gives the top screen a screen to go back
    // to.
    navigation->pushViewControllerAnimated(top, false);
    window->makeKeyAndVisible();
    return window;
}

// Makes a screen with a localized title and the default back item. The caller still has to push
// it, usually through windowWithPushed.
BaseViewController* titledScreen(const char* title)
{
    auto* screen = new BaseViewController;
    screen->setTitleText(Localization::text(title));
    screen->setBackButtonItem();
    return screen;
}

const ScreenShot baseScreen("base_screen", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = titledScreen("发布打车");
    // An empty action draws the button but does nothing on a tap, which is enough for a picture.
    screen->setRightButtomItemAction(Localization::text("确定"), {});
    return windowWithPushed(screen);
});

const ScreenShot longBackTitle("base_screen_long_buttons", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto* screen = new BaseViewController;
    screen->setTitleText(Localization::text("我的订单"));
    // Both labels are longer than in base_screen, so the bar has to fit wider buttons beside the
    // title.
    screen->setBackButtonItem(Localization::text("返回首页"));
    screen->setRightButtomItemAction(Localization::text("全部删除"), {});
    return windowWithPushed(screen);
});

const ScreenShot leftAndRight("base_screen_left_right", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto* screen = new BaseViewController;
    screen->setTitleText(Localization::text("等待应答"));
    // Clears the back item, then sets a left item and a right item in its place.
    screen->setBackButtonItemNil();
    screen->setLeftButtomItemAction(Localization::text("完成"), {});
    screen->setRightButtomItemAction(Localization::text("取消订单"), {});
    return windowWithPushed(screen);
});

const ScreenShot busyTitle("base_screen_busy_title", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = titledScreen("司机位置");
    screen->startTitleBusy(Localization::text("正在定位"));
    auto window = windowWithPushed(screen);
    // Lets the busy title run for kSettleMs before capture instead of catching it on its first
    // frame.
    environment.scheduler().advance(kSettleMs);
    return window;
});

const ScreenShot headView("base_screen_head_view", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<Window>();
    auto* home = new BaseViewController;
    auto* navigation = new NavigationController(home);
    // The bar is hidden without animation, and the items are set on home after it becomes the
    // navigation root.
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
        { .title = Localization::text("菜单") });
    home->setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
        { .title = Localization::text("附近的车") });
    window->makeKeyAndVisible();
    return window;
});

// Tip badges reach past their buttons' top right corners and show whole.
const ScreenShot barTips("base_screen_tip_badges", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    // The same tip image goes on both the back button and the right button.
    const QString tip = QStringLiteral("gallery_tip.png");
    auto* screen = new BaseViewController;
    screen->setTitleText(Localization::text("消息"));
    screen->setBackButtonItemImg_normalImg_downImg_tip(Localization::text("返回"), {}, {}, tip);
    screen->setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
        { .title = Localization::text("分享"), .tip = tip });
    return windowWithPushed(screen);
});

const ScreenShot headTips("base_screen_head_view_tip_badges", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    const QString tip = QStringLiteral("gallery_tip.png");
    auto window = std::make_unique<Window>();
    auto* home = new BaseViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
        { .title = Localization::text("菜单"), .tip = tip });
    home->setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
        { .title = Localization::text("附近的车"), .tip = tip });
    window->makeKeyAndVisible();
    return window;
});

// Half-way through the custom push from a screen without bar: the new screen moves in over the old one.
const ScreenShot customPush("transition_custom_push", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<Window>();
    auto* home = new BaseViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(
        { .title = Localization::text("菜单") });
    window->makeKeyAndVisible();
    // The window is made visible before the custom push. The clock then stops at
    // kCustomTransitionMs / 2, which uses integer division.
    home->pushViewControllerCustom(titledScreen("关于岚途"));
    environment.scheduler().advance(BaseViewController::kCustomTransitionMs / 2);
    return window;
});

const ScreenShot tallScreen("base_screen_tall", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    // Screen height is global state that is read while the window is built. It is raised only
    // around windowWithPushed and set back to kShortHeight before returning.
    Screen::setHeight(Screen::kTallHeight);
    auto window = windowWithPushed(titledScreen("历史订单"));
    Screen::setHeight(Screen::kShortHeight);
    return window;
});

const ScreenShot queuedToast("toast_in_screen", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = titledScreen("评价司机");
    auto window = windowWithPushed(screen);
    // The toast is attached to the screen, whereas toast_in_window attaches it to the window.
    CnToastView::toastInViewWithText(screen, Localization::text("网络异常，请检查"));
    environment.scheduler().advance(kSettleMs);
    return window;
});

const ScreenShot sharedToast("toast_in_window", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto window = windowWithPushed(titledScreen("登录"));
    CnToastView::showToastText(window.get(), Localization::text("您的账号已被冻结，禁止登录"));
    environment.scheduler().advance(kSettleMs);
    return window;
});

const ScreenShot progressHud("progress_hud", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = titledScreen("发布打车");
    auto window = windowWithPushed(screen);
    // The HUD is animated, and the kSettleMs advance that follows lets its appearance finish.
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(screen, Localization::text("正在发布打车"), true);
    environment.scheduler().advance(kSettleMs);
    return window;
});

const ScreenShot alert("alert_one_button", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto window = windowWithPushed(titledScreen("登录"));
    auto* alertView = new AlertView(Localization::text("提示"),
        Localization::text("您的账号已在其他地方登录，您将下线"), nullptr, Localization::text("确定"));
    // The alert is made with new and only shown. This factory keeps no pointer to it.
    alertView->show();
    return window;
});

const ScreenShot alertTwo("alert_two_buttons", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto window = windowWithPushed(titledScreen("等待应答"));
    auto* alertView = new AlertView(Localization::text("提示"), Localization::text("确定要取消订单吗？"), nullptr,
        Localization::text("取消"), { Localization::text("确定") });
    alertView->show();
    return window;
});

const ScreenShot sheet("action_sheet", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    BaseViewController* screen = titledScreen("岚途小助手");
    auto window = windowWithPushed(screen);
    auto* actionSheet = new ActionSheet(Localization::text("请选择图片来源"), nullptr, Localization::text("取消"), {},
        { Localization::text("相册"), Localization::text("拍照") });
    // The sheet is shown inside the top screen rather than the window. It has a cancel title and
    // two other titles.
    actionSheet->showInView(screen);
    return window;
});

} // namespace
