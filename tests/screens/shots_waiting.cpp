/*
 * Screenshots of the waiting screen for one order: its first load, later moments of waiting,
 * cancelling, hanging a booked order, raising the tip and the locate button. openWaiting builds a
 * Stage. That Stage holds a window owning a local service for the API and map tiles, a shared tile
 * loader, network engine and application, a store holding the order's row, and the waiting screen
 * presented over a plain root. Shots then advance the test clock with runFor while events are
 * processed, so the service's replies arrive. finish or release clears the shared instances and
 * hands over the window.
 */
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/map/MapSettings.h"
#include "platform/views/AlertView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/MapTileLoader.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"
#include "ride/WaitViewController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace lantu;

namespace {

// The screen and the store row both use this order id.
const QString kOrder = QStringLiteral("700001");

// The waiting screen presented over a plain root screen, its order's row in a store of its own and the local
// test service answering the tip, the cancel and the nearby drivers, and drawing the map.
struct Stage
{
    // Owns the window, which in turn owns the service, tile loader, network engine and application
    // as its children.
    std::unique_ptr<Window> window;
    // The store has no parent window. It goes when the Stage leaves scope at the end of each shot,
    // while the screen keeps its row through the shared pointer.
    std::unique_ptr<StoreOperations> store;
    // Not owning; the screen belongs to the window's tree once it is presented.
    WaitViewController* screen = nullptr;
    LocalHttpService* service = nullptr;
};

void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    // Stops after 10 s of real time even if done never holds, so the shot is still taken.
    while (!done() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

Stage openWaiting(TestEnvironment& environment, bool booked = false)
{
    Stage stage;
    stage.window = std::make_unique<Window>();
    stage.service = new LocalHttpService(stage.window.get());
    const QString port = QString::number(stage.service->listen());
    // Host, API port and tile URL all point at the local service, so the screen's API and tile
    // requests are answered by it.
    AppSettings::setOverride(ServiceSettings::kApiHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, port);
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    MapTileLoader::setSharedInstance(new MapTileLoader(stage.window.get()));
    auto* engine = new CnNetworkEngine;
    engine->setParent(stage.window.get());
    CnNetworkEngine::setSharedInstance(engine);
    environment.loginInfo().setUid(QStringLiteral("1001"));
    auto* application = new Application;
    application->setParent(stage.window.get());
    Application::setSharedApplication(application);
    application->launch(nullptr);
    stage.store = std::make_unique<StoreOperations>();
    // The row gets a pick-up coordinate, a tip of 10 and the booked flag. The screen receives this
    // same row, so it reads these values.
    std::shared_ptr<HistroyList> row = stage.store->addNewHistroyItemPassengerId(kOrder, QStringLiteral("1001"));
    row->setLat(39.9087);
    row->setLng(116.3975);
    row->setTips(10);
    row->setIsdated(booked);
    auto* root = new BaseViewController;
    stage.window->setRootViewController(new NavigationController(root));
    stage.window->makeKeyAndVisible();
    stage.screen = new WaitViewController(kOrder);
    stage.screen->setOrderId(kOrder);
    stage.screen->setHistroyListItem(row);
    // Presented without animation inside its own navigation controller; 600 ms of test clock then
    // let it settle.
    root->presentViewControllerAnimatedCompletion(new NavigationController(stage.screen), false);
    environment.scheduler().advance(600);
    return stage;
}

std::unique_ptr<QWidget> release(Stage& stage)
{
    // Clearing the shared instances leaves no global pointing into this window once the caller
    // owns it. The window still deletes them as its children.
    Application::setSharedApplication(nullptr);
    CnNetworkEngine::setSharedInstance(nullptr);
    MapTileLoader::setSharedInstance(nullptr);
    return std::move(stage.window);
}

std::unique_ptr<QWidget> finish(Stage& stage, TestEnvironment& environment)
{
    // The map view may not exist yet, hence the null check. After the tiles load, 600 ms more of
    // test clock pass.
    waitFor([&] { return stage.screen->mapView() && !stage.screen->mapView()->isLoadingTiles(); });
    environment.scheduler().advance(600);
    return release(stage);
}

// Lets the clock run while the service answers what the screen asks on the way.
void runFor(Stage& stage, TestEnvironment& environment, qint64 ms)
{
    // Works in steps of 500 ms, each followed by up to 20 ms of real event processing, so replies
    // due at that simulated time are handled. A span that is not a multiple of 500 rounds up: 1200
    // runs three steps, 1500 ms.
    for (qint64 done = 0; done < ms; done += 500) {
        environment.scheduler().advance(500);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    Q_UNUSED(stage)
}

const ScreenShot onLoad("waiting_load", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    return finish(stage, environment);
});

const ScreenShot after15("waiting_15s", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    runFor(stage, environment, 3000);
    // Waits for nearby drivers to be drawn after the first three seconds, and again after twelve
    // more.
    waitFor([&] { return stage.screen->driverPins() > 0; });
    runFor(stage, environment, 12000);
    waitFor([&] { return stage.screen->driverPins() > 0; });
    return finish(stage, environment);
});

// Before the tip panel rises the map reaches down to the bottom bar, the locate button in its corner.
const ScreenShot beforeRise("waiting_before_tip_panel", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    runFor(stage, environment, 3000);
    waitFor([&] { return stage.screen->driverPins() > 0; });
    runFor(stage, environment, 4000);
    // The region-change handler is called directly after moving the center, so the screen reacts
    // to the new region at once.
    stage.screen->mapView()->setCenterCoordinate({ 39.95, 116.45 }, false);
    stage.screen->mapViewRegionDidChangeAnimated(stage.screen->mapView(), false);
    return finish(stage, environment);
});

// Half-way up, the tip panel and the map's lower edge move together.
const ScreenShot rising("waiting_tip_panel_rising", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    runFor(stage, environment, 10000);
    // Up to 100 steps of 50 ms, five simulated seconds, until the panel reports raised; then 100
    // ms more.
    for (int step = 0; step < 100 && !stage.screen->panelRaised(); ++step)
        environment.scheduler().advance(50);
    environment.scheduler().advance(100);
    waitFor([&] { return !stage.screen->mapView()->isLoadingTiles(); });
    // release rather than finish, so finish's extra 600 ms do not run the panel's movement
    // further.
    return release(stage);
});

// The ticker's count line comes every third step, here at 20 s, with the panel up since 15 s.
const ScreenShot countLine("waiting_count_line", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    runFor(stage, environment, 3000);
    waitFor([&] { return stage.screen->driverPins() > 0; });
    // Three and then seventeen seconds bring the clock to the 20 s of the count line; the wait
    // below checks that the ticker shows it.
    runFor(stage, environment, 17000);
    waitFor([&] { return stage.screen->tickerText().contains(QStringLiteral("位司机")); });
    return finish(stage, environment);
});

const ScreenShot cancelImmediate("waiting_cancel", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    stage.screen->cancelOrder();
    return finish(stage, environment);
});

const ScreenShot cancelBooked("waiting_cancel_booked", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // This shot and the hang shot open a booked order, with the row's isdated flag set.
    Stage stage = openWaiting(environment, true);
    stage.screen->cancelOrder();
    return finish(stage, environment);
});

const ScreenShot hang("waiting_hang", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment, true);
    stage.screen->hangDateOrder();
    return finish(stage, environment);
});

const ScreenShot raising("waiting_tip_raising", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    runFor(stage, environment, 16000);
    // A held reply to SetPrice leaves the price change pending, so the shot shows the tip while it
    // is being raised.
    ScriptedReply held = ScriptedReply::code(ServiceCommand::SetPrice, 0);
    held.hold = true;
    stage.service->setReply(ServiceCommand::SetPrice, held);
    stage.screen->add5Pressed();
    return finish(stage, environment);
});

const ScreenShot locate("waiting_locate", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    stage.screen->mapView()->setCenterCoordinate({ 39.95, 116.45 }, false);
    stage.screen->mapViewRegionDidChangeAnimated(stage.screen->mapView(), false);
    return finish(stage, environment);
});

// The tip panel up and the map moved off the pick-up point: the locate button sits in the map's corner, above
// the panel and clear of the "+N元" button.
const ScreenShot panelUpLocate("waiting_panel_up_locate", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    runFor(stage, environment, 16000);
    stage.screen->mapView()->setCenterCoordinate({ 39.95, 116.45 }, false);
    stage.screen->mapViewRegionDidChangeAnimated(stage.screen->mapView(), false);
    return finish(stage, environment);
});

const ScreenShot tooLate("waiting_cancel_too_late", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    Stage stage = openWaiting(environment);
    stage.service->setReply(ServiceCommand::CancelOrder,
        ScriptedReply::code(ServiceCommand::CancelOrder, 3003, QStringLiteral("already accepted")));
    stage.screen->cancelOrder();
    AlertView* alert = stage.screen->activeAlert();
    // The click handler is called directly and the alert dismissed without animation, as a press
    // of button 1 would do.
    stage.screen->alertViewClickedButtonAtIndex(alert, 1);
    alert->dismissWithClickedButtonIndexAnimated(1, false);
    // The left bar button's appearance is taken as the sign that the screen has moved on after the
    // alert.
    waitFor([&] { return stage.screen->navigationItem()->leftBarButtonItem() != nullptr; });
    return finish(stage, environment);
});

} // namespace
