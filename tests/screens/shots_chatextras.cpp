/*
 * Registers screenshot cases for the conversation screen's extras: the driver's distance, the
 * rating drop-down, the call alerts, the order card, the pay bar and the driver map. Each case
 * builds a ConversationStage and stores a driver order through order(). It then opens the chat
 * screen and drives it directly, either by feeding a made-up service reply to
 * cnNetworkEngineDataReceivedTag or by calling an action method. Finally settled() advances the
 * test scheduler and hands over the stage's window as the shot.
 */
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceCommand.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/trip/ConversationStage.h"
#include "trip/ChatTableHeadView.h"
#include "trip/MapViewController.h"

using namespace lantu;

namespace {

// Milliseconds the manual scheduler is advanced before each shot is taken, so timed animations and
// fades have run their course.
constexpr qint64 kSettleMs = 1500;
// Pick-up point shared by every order row and by each simulated driver position, which is measured
// from it.
const QGeoCoordinate kPickup(39.9087, 116.3975);

// Fills the stage's driver order. Its start time is offset seconds after the scheduler's clock, so
// 3600 gives a start an hour ahead and 0 gives one starting now. The tips, ecp and paytype values
// default to 5, 1 and 1, and only cardPlain passes zeros for all three.
std::shared_ptr<HistroyList> order(ConversationStage& stage, TestEnvironment& environment, double offset,
    qint64 tips = 5, int ecp = 1, qint64 paytype = 1)
{
    auto row = stage.driverOrder();
    // The time comes from the scheduler rather than the wall clock, so every run computes the same
    // start time.
    row->setStime(environment.scheduler().nowSeconds() + offset);
    row->setLat(kPickup.latitude());
    row->setLng(kPickup.longitude());
    row->setDrivermobile(QStringLiteral("13800000001"));
    row->setAcceptNum(328);
    row->setGoodNum(296);
    row->setTips(tips);
    row->setEcp(ecp);
    row->setPaytype(paytype);
    // Saves before returning, so the row is already stored when any case opens the screen with it.
    stage.store->managedObjectContext()->save();
    return row;
}

// The driver's reply as the service sends it, that far north of the pick-up point.
void driverAt(ChatMainViewController* screen, double metres)
{
    // Bearing 30 degrees from north. For 1200 m that is about 1039 m north and 600 m east of the
    // pick-up point.
    const QGeoCoordinate driver = kPickup.atDistanceAndAzimuth(metres, 30);
    // The reply has the shape of a GetDriverLocation answer: the command number, code 0 and a
    // result map holding lat and lng. Sender and tag are both null.
    screen->cnNetworkEngineDataReceivedTag(nullptr,
        { { QStringLiteral("cmd"), commandNumber(ServiceCommand::GetDriverLocation) }, { QStringLiteral("code"), 0 },
            { QStringLiteral("result"),
                QVariantMap {
                    { QStringLiteral("lat"), driver.latitude() }, { QStringLiteral("lng"), driver.longitude() } } } },
        nullptr);
}

// Advances the clock by kSettleMs, then moves the window out of the stage. This leaves
// stage.window empty, so the window outlives the stage that is destroyed when the case returns.
std::unique_ptr<QWidget> settled(ConversationStage& stage, TestEnvironment& environment)
{
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
}

// Shared by the 1200 m and 150 m cases. Only the distance passed to driverAt differs between them.
std::unique_ptr<QWidget> driverAtDistance(TestEnvironment& environment, double metres)
{
    ConversationStage stage(environment);
    ChatMainViewController* screen = stage.open(order(stage, environment, 0), true);
    driverAt(screen, metres);
    return settled(stage, environment);
}

// The order starts an hour ahead, and no driver position is ever sent.
const ScreenShot tooEarly(
    "conversation_driver_too_early", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        stage.open(order(stage, environment, 3600), true);
        return settled(stage, environment);
    });

const ScreenShot farAway("conversation_driver_1200m",
    [](TestEnvironment& environment) -> std::unique_ptr<QWidget> { return driverAtDistance(environment, 1200); });

const ScreenShot near("conversation_driver_150m",
    [](TestEnvironment& environment) -> std::unique_ptr<QWidget> { return driverAtDistance(environment, 150); });

const ScreenShot dropDown("conversation_rating_dropdown", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    ChatMainViewController* screen = stage.open(order(stage, environment, 0), true);
    // Finishes the order on the opened screen before settling.
    screen->finishOrder();
    return settled(stage, environment);
});

const ScreenShot noPhoneDriver(
    "conversation_no_phone_driver", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        ChatMainViewController* screen = stage.open(order(stage, environment, 0), true);
        // Invokes the panel's call handler as a tap would, with a null panel as sender.
        screen->chatControlPannelMakeCall(nullptr);
        return settled(stage, environment);
    });

const ScreenShot noPhoneHotline(
    "conversation_no_phone_hotline", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        // Opens the assistant's row with false instead of a driver order.
        ChatMainViewController* screen = stage.open(stage.assistantRow(), false);
        screen->callCustomService();
        // value(0) yields null when no alert is showing, in which case nothing is answered and the
        // shot shows the screen as it is.
        AlertView* ask = AlertView::visibleAlerts().value(0);
        if (ask) {
            // Answers button 1, then removes the alert without animation so it has gone before the
            // capture.
            screen->alertViewClickedButtonAtIndex(ask, 1);
            ask->dismissWithClickedButtonIndexAnimated(-1, false);
        }
        return settled(stage, environment);
    });

const ScreenShot cardPlain(
    "conversation_card_no_surcharge", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        // Tips, ecp and paytype are all zero, the start is an hour ahead, and the screen is opened
        // with false.
        stage.open(order(stage, environment, 3600, 0, 0, 0), false);
        return settled(stage, environment);
    });

const ScreenShot payBar("conversation_pay_bar", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    ChatMainViewController* screen = stage.open(order(stage, environment, 3600), true);
    // Triggers the info header's pay action, as its button would.
    screen->infoHeader()->payAction();
    return settled(stage, environment);
});

const ScreenShot driverMap("driver_map", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    // Writes the pick-up name into the shared login info's order info before the map controller is
    // created.
    CnLoginInfo::instance()->orderInfo().insert(QStringLiteral("from"), QStringLiteral("天安门西"));
    auto* map = new MapViewController();
    map->setSelfCoordinate(kPickup);
    map->setOrderId(QStringLiteral("o1"));
    stage.navigation->pushViewControllerAnimated(map, false);
    // 400 m at bearing 60 degrees, which is about 200 m north and 346 m east of the pick-up point.
    const QGeoCoordinate driver = kPickup.atDistanceAndAzimuth(400, 60);
    // The same reply shape as driverAt, sent to the map controller instead of the chat screen.
    map->cnNetworkEngineDataReceivedTag(nullptr,
        { { QStringLiteral("cmd"), commandNumber(ServiceCommand::GetDriverLocation) }, { QStringLiteral("code"), 0 },
            { QStringLiteral("result"),
                QVariantMap {
                    { QStringLiteral("lat"), driver.latitude() }, { QStringLiteral("lng"), driver.longitude() } } } },
        nullptr);
    return settled(stage, environment);
});

} // namespace
