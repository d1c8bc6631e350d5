/*
 * Builds screenshots of the destination-publishing screen in its option, picker, panel and alert
 * states. openPublishing starts one LocalHttpService for both the API and the search, installs a
 * shared network engine and application, pushes a DestinationViewController over a plain root and
 * runs one second of scheduler time. finish removes the shared instances and hands the window out
 * as the picture. A client config map chosen per shot is passed to the screen. Each shot then
 * drives the screen by direct calls, a synthetic focus event or a posted text-change notification,
 * and waits on the event loop where the service answers.
 */
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Application.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/DestinationViewController.h"
#include "ride/PinHelper.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QTimeZone>

using namespace lantu;

namespace {

// The default warntip. Shots that pass an empty QString carry no hint text.
const QString kHint = QStringLiteral("高峰时段加小费，司机更愿意接单；上车前请确认车牌号");

// penb and cpenb are stored as decimal strings and money is fixed at "5". For example, config(1,
// 0, QString()) gives penb "1", cpenb "0" and an empty warntip.
QVariantMap config(int penb, int cpenb, const QString& warntip = kHint)
{
    return { { "penb", QString::number(penb) }, { "cpenb", QString::number(cpenb) }, { "money", "5" },
        { "warntip", warntip } };
}

// The publishing screen pushed over a plain root screen, with its own local test service for the popular
// destinations and the suggestions.
struct Stage
{
    // Owns everything parented to it: the service, the engine, the application and the screens.
    std::unique_ptr<Window> window;
    // Points at the pushed screen; the window's navigation controller owns it.
    DestinationViewController* screen = nullptr;
};

Stage openPublishing(TestEnvironment& environment, int type, const std::optional<QVariantMap>& clientConfig)
{
    Stage stage;
    stage.window = std::make_unique<Window>();
    // The same port serves both the API and the search, set in the four overrides below.
    const QString port = QString::number((new LocalHttpService(stage.window.get()))->listen());
    AppSettings::setOverride(ServiceSettings::kApiHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, port);
    AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(MapSettings::kSearchPortKey, port);
    auto* engine = new CnNetworkEngine;
    engine->setParent(stage.window.get());
    // Installed as the shared instance for the duration of the shot; finish sets it back to null.
    CnNetworkEngine::setSharedInstance(engine);
    environment.loginInfo().setUid(QStringLiteral("1001"));
    auto* application = new Application;
    application->setParent(stage.window.get());
    Application::setSharedApplication(application);
    application->launch(nullptr);
    auto* root = new BaseViewController;
    auto* navigation = new NavigationController(root);
    stage.window->setRootViewController(navigation);
    stage.window->makeKeyAndVisible();
    stage.screen = new DestinationViewController(QStringLiteral("王府井大街138号"), type,
        std::make_shared<QVariantList>(), QStringLiteral("北京市"), std::nullopt);
    // The lambda captures clientConfig by value, so the screen's app context carries this shot's
    // config, or none when it is std::nullopt.
    stage.screen->setContextSource([clientConfig] { return DestinationViewController::AppContext { clientConfig }; });
    navigation->pushViewControllerAnimated(stage.screen, false);
    // One second of manual scheduler time runs after the push, before any shot acts on the screen.
    environment.scheduler().advance(1000);
    return stage;
}

// Spins the event loop in 50 ms slices, for at most 10 s. On timeout it returns without failing.
void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

std::unique_ptr<QWidget> finish(Stage& stage)
{
    // The shared application and engine are reset to null before the window is handed out; both
    // are parented to the window and are destroyed with it.
    Application::setSharedApplication(nullptr);
    CnNetworkEngine::setSharedInstance(nullptr);
    return std::move(stage.window);
}

// taps is the number of tip-button presses made after the destination is typed. The tip_15 shot
// makes three presses with money set to "5".
ScreenShot::Make options(const std::optional<QVariantMap>& clientConfig, int taps = 0)
{
    return [clientConfig, taps](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        // Type 1 here; the voice shot opens the screen with type 2.
        Stage stage = openPublishing(environment, 1, clientConfig);
        stage.screen->destTextField()->setText(QStringLiteral("北京站"));
        for (int tap = 0; tap < taps; ++tap)
            stage.screen->addTipsPressed();
        return finish(stage);
    };
}

const ScreenShot textWithOptions("publish_text_options", options(config(1, 1), 1));
const ScreenShot tipOnly("publish_tip_only", options(config(1, 0, QString())));
const ScreenShot noOptions("publish_no_options", options(config(0, 0, QString())));
const ScreenShot tipFifteen("publish_tip_15", options(config(1, 1, QString()), 3));

const ScreenShot voice("publish_voice", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openPublishing(environment, 2, config(1, 1, QString()));
    return finish(stage);
});

// The picker at 23:45 Beijing time: the earliest slot is tomorrow's 00:00.
const ScreenShot picker("publish_picker_2345", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // The manual clock is set to 23:45 in the Asia/Shanghai zone, so the picker's slots are worked
    // out from that moment whatever the machine's own zone is.
    const QDateTime lateEvening(QDate(2026, 12, 12), QTime(23, 45), QTimeZone("Asia/Shanghai"));
    environment.scheduler().setNow(lateEvening.toMSecsSinceEpoch());
    Stage stage = openPublishing(environment, 1, config(1, 1));
    stage.screen->chooseDateCallTaxi(stage.screen->dateCallBtn());
    // The picker's slide time plus 500 ms more, so the slide has finished before the picture is
    // taken.
    environment.scheduler().advance(DestinationViewController::kPickerSlideMs + 500);
    return finish(stage);
});

void beginEditingDestination(Stage& stage)
{
    // A synthetic FocusIn sent straight to the field. sendEvent does not move the real focus, so
    // no caret is drawn.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(stage.screen->destTextField(), &focusIn);
}

const ScreenShot destinations("publish_destinations", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // Two stored destinations, the first with pin 1, written before the screen opens.
    PinHelper::setToAddr2(QVariantList { QVariantMap { { "addr", "首都国际机场T3航站楼" }, { "pin", 1 } },
        QVariantMap { { "addr", "国贸大厦" }, { "pin", 0 } } });
    Stage stage = openPublishing(environment, 1, config(1, 1));
    DestinationViewController* screen = stage.screen;
    // Focus is sent only after the popular destinations have arrived from the service, so the
    // panel opens with them loaded.
    waitFor([screen] { return !screen->destList().isEmpty(); });
    beginEditingDestination(stage);
    environment.scheduler().advance(DestinationViewController::kPanelSlideMs);
    return finish(stage);
});

const ScreenShot suggestions("publish_suggestions", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openPublishing(environment, 1, config(1, 1));
    DestinationViewController* screen = stage.screen;
    waitFor([screen] { return !screen->destList().isEmpty(); });
    beginEditingDestination(stage);
    environment.scheduler().advance(DestinationViewController::kPanelSlideMs);
    screen->destTextField()->setText(QStringLiteral("王府井"));
    NotificationCenter::defaultCenter()->postNotificationName(
        KeyboardNotifications::kTextDidChangeNotification, screen->destTextField());
    // The first suggestion's type is checked before it is read as a string, because showList holds
    // QVariants. The wait ends only when that entry contains the typed text.
    waitFor([screen] {
        return !screen->showList().isEmpty() && screen->showList().first().typeId() == QMetaType::QString
            && screen->showList().first().toString().contains(QStringLiteral("王府井"));
    });
    return finish(stage);
});

const ScreenShot resend("publish_resend_alert", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openPublishing(environment, 1, config(1, 1));
    stage.screen->destTextField()->setText(QStringLiteral("北京站"));
    // isnormalorder is set to true in the order info before orderDidExpired is called directly.
    environment.loginInfo().orderInfo().insert(QStringLiteral("isnormalorder"), true);
    stage.screen->orderDidExpired();
    return finish(stage);
});

} // namespace
