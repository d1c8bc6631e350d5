/*
 * Drives the conversation screen (ChatMainViewController) and the driver map against the local
 * test service: polling of the driver's position and when it happens, the map pins and their
 * framing, call and hotline alerts, the rating drop-down, the driver card with its pay bar, pushed
 * messages and taps on message cells. Each test builds a Fixture, which signs a passenger in, sets
 * up a ConversationStage and makes a driver order whose time is taken from a manual clock. Replies
 * for GetDriverLocation are scripted before a screen opens, so its first poll already gets them.
 * Time moves only when a test advances that clock, which fires due timers, and settled() then
 * waits until the engine has no request left. Clicks go to the window, so stacking and hit-testing
 * pick the widget that receives them.
 */
#include "app/AppNotifications.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/OrderInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/views/AlertView.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/View.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/RecordingAsker.h"
#include "tests/support/WindowClick.h"
#include "tests/trip/ConversationStage.h"
#include "trip/AppraiseViewController.h"
#include "trip/ChatItemDelegate.h"
#include "trip/ChatListModel.h"
#include "trip/ChatTableCell.h"
#include "trip/ChatTableHeadView.h"
#include "trip/DialRules.h"
#include "trip/MapViewController.h"

#include <QListView>
#include <QRegularExpression>
#include <QTest>

using namespace lantu;

namespace {

// The texts of the queued toasts in queue order; empty when no toast is queued.
QStringList toastTexts()
{
    QStringList texts;
    for (CnToastView* toast : CnToastView::queuedToasts())
        texts << toast->textLabel()->text();
    return texts;
}

// The navigation bar's right button of a screen: "完成打车" or " 修改评价 " in a driver's order.
Button* barButton(ChatMainViewController* screen)
{
    // No right bar item gives nullptr; otherwise the button is looked up by kRightButtonTag inside
    // the item's custom view.
    BarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    return item ? qobject_cast<Button*>(View::viewWithTag(item->customView(), BaseViewController::kRightButtonTag))
                : nullptr;
}

Button* dropDownRow(ChatMainViewController* screen, const QString& title)
{
    // Returns the first button in the drop-down whose normal title matches; nullptr when none
    // does, which f.click then rejects through its QVERIFY.
    for (Button* row : screen->comtImgView()->findChildren<Button*>()) {
        if (row->title(Button::State::Normal) == title)
            return row;
    }
    return nullptr;
}

QVariantMap position(double lat, double lng)
{
    // The lat/lng map used as the result of a scripted GetDriverLocation reply.
    return { { QStringLiteral("lat"), lat }, { QStringLiteral("lng"), lng } };
}

// A signed-in passenger against the local test service with a driver's order whose time is `offset`
// seconds from now (the manual clock).
struct Fixture
{
    // stage is built from the service's environment, so the service member must already be
    // constructed; member order below ensures this.
    Fixture()
        : stage(service.env())
    {
        service.signIn("u1", "tok", 1);
    }
    ~Fixture()
    {
        // Closes every alert still showing, without animation, so that no alert is left visible
        // once the test ends.
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    std::shared_ptr<HistroyList> order(double offset)
    {
        // The pick-up is fixed at 39.90, 116.40; firstPositionFramesBothPins relies on it for its
        // midpoint. Saving makes the changes visible to the screen that reads the row.
        auto row = stage.driverOrder();
        row->setStime(clock().nowSeconds() + offset);
        row->setLat(39.90);
        row->setLng(116.40);
        row->setDrivermobile(QStringLiteral("13800000001"));
        stage.store->managedObjectContext()->save();
        return row;
    }
    // The environment's ManualScheduler: advancing it runs the timers that fall due.
    ManualScheduler& clock() { return service.env().scheduler(); }
    // A left click where a passenger makes it (the widget's centre unless given), sent to the window so that
    // stacking and hit-testing decide who gets it; then what the screen leaves until the click is over runs.
    void click(const QWidget* widget, std::optional<QPoint> at = std::nullopt)
    {
        QVERIFY(widget);
        clickInWindow(widget, at);
        // Advancing by zero runs only what is already due, such as work the screen queued during
        // the click.
        clock().advance(0);
    }
    bool settled()
    {
        // Waits up to five seconds for the engine's request array to empty; false on timeout, so
        // every caller wraps it in QVERIFY.
        return QTest::qWaitFor([this] { return service.engine().requestArray().isEmpty(); }, 5000);
    }
    // Counts every GetDriverLocation command the service has received since the fixture was built.
    int positionRequests() { return int(service.service().receivedCommand(ServiceCommand::GetDriverLocation).size()); }
    void replyPosition(const QVariant& result, qint64 code = 0)
    {
        // Replaces the scripted reply for the GetDriverLocation commands that follow; a zero code
        // carries the result, while a non-zero code such as 3001 is sent with no result.
        service.service().setReply(ServiceCommand::GetDriverLocation,
            ScriptedReply::code(ServiceCommand::GetDriverLocation, code, QString(), result));
    }

    // Declared before stage because members are constructed in declaration order and stage's
    // initialiser reads service.env().
    LocalServiceFixture service;
    ConversationStage stage;
};

} // namespace

// The conversation's driver position, calls and rating, on screen against the local test service.
class TestChatExtras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot supplies the rows for the test slot of the same name.
    void windowDecidesPolling_data();
    void windowDecidesPolling();
    void firstPositionFramesBothPins();
    void serviceDriverNearsThePickup();
    void badPositionKeepsPolling();
    void refusedPositionStopsPolling();
    void tableRaisePausesPolling();
    void nothingLeavesAfterClose();
    void callAlerts();
    void ratingOpensWithAnswer();
    void ratingByClicks_data();
    void ratingByClicks();
    void tapsElsewhereCloseTheDropDown_data();
    void tapsElsewhereCloseTheDropDown();
    void pushForThisOrderReleasesTheAmountField_data();
    void pushForThisOrderReleasesTheAmountField();
    void driverCard();
    void driverMap();
    void locationPictureOpensTheMap();
};

void TestChatExtras::windowDecidesPolling_data()
{
    // Offsets are in seconds from the manual clock's present: 29 minutes ahead polls, while 31
    // minutes ahead and 30 minutes past do not and put the matching title on the pick-up pin.
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("polls");
    QTest::addColumn<QString>("title");
    QTest::newRow("29 minutes ahead") << 29.0 * 60 << true << QString();
    QTest::newRow("31 minutes ahead") << 31.0 * 60 << false << QString::fromUtf8(DriverPosition::kTooEarlyTitle);
    QTest::newRow("30 minutes past") << -30.0 * 60 << false << QString::fromUtf8(DriverPosition::kTooLateTitle);
}

void TestChatExtras::windowDecidesPolling()
{
    QFETCH(double, offset);
    QFETCH(bool, polls);
    QFETCH(QString, title);
    Fixture f;
    f.replyPosition(position(39.91, 116.40));
    ChatMainViewController* screen = f.stage.open(f.order(offset), true);
    QVERIFY(f.settled());
    QCOMPARE(screen->isPolling(), polls);
    // A polling screen asks exactly once on opening; one that does not poll asks nothing at all.
    QCOMPARE(f.positionRequests(), polls ? 1 : 0);
    QCOMPARE(screen->pickupAnnotation()->title(), title);
    if (!polls)
        return;
    // One more poll interval must bring exactly one more request.
    f.clock().advance(DriverPosition::kPollMs);
    QVERIFY(f.settled());
    QCOMPARE(f.positionRequests(), 2);
}

void TestChatExtras::firstPositionFramesBothPins()
{
    Fixture f;
    f.replyPosition(position(39.91, 116.42));
    // The driver sits at 39.91, 116.42 and the pick-up at 39.90, 116.40, so a map framing both
    // pins is centred on the midpoint 39.905, 116.41.
    ChatMainViewController* screen = f.stage.open(f.order(0), true);
    QVERIFY(QTest::qWaitFor([&] { return screen->driverAnnotation() != nullptr; }, 5000));
    QVERIFY(screen->mapView()->annotations().contains(screen->driverAnnotation()));
    QVERIFY(screen->driverAnnotation()->title().contains(QStringLiteral("公里")));
    // The centre is read only after 2000 ms of manual time have run.
    f.clock().advance(2000);
    const QGeoCoordinate centre = screen->mapView()->centerCoordinate();
    QVERIFY(qAbs(centre.latitude() - 39.905) < 0.001);
    QVERIFY(qAbs(centre.longitude() - 116.41) < 0.001);
    // A later position moves the pin only.
    f.replyPosition(position(39.905, 116.41));
    f.clock().advance(DriverPosition::kPollMs);
    // The driver pin must reach the new position, while the map keeps the centre the first
    // position gave it.
    QVERIFY(QTest::qWaitFor(
        [&] { return qAbs(screen->driverAnnotation()->coordinate().latitude() - 39.905) < 1e-9; }, 5000));
    QCOMPARE(screen->mapView()->centerCoordinate(), centre);
}

// The local test service's own driver: the order published with the pick-up as the app sends it and its row
// made as the waiting screen makes it; each poll shows the driver nearer until he stands at the pick-up.
void TestChatExtras::serviceDriverNearsThePickup()
{
    Fixture f;
    // The order record the app publishes: pick-up name and coordinates, order time, the
    // normal-order flag and the passenger id matching the fixture's signed-in user.
    const QVariantMap record { { OrderInfo::kFrom, QStringLiteral("王府井") }, { OrderInfo::kFlat, 39.9153 },
        { OrderInfo::kFlng, 116.4234 }, { OrderInfo::kStime, 300000.0 }, { OrderInfo::kIsNormalOrder, true },
        { OrderInfo::kPid, QStringLiteral("u1") } };
    CnLoginInfo::instance()->orderInfo() = record;
    RecordingAsker published;
    f.service.engine().publishOrderDelegate(record, &published);
    QVERIFY(published.waitForCalls(1));
    // The service's reply to the publish call carries the new order id at result.oid.
    const QString orderId = published.calls.first().data.value("result").toMap().value("oid").toString();
    const auto row = f.stage.store->addNewHistroyItemPassengerId(orderId, QStringLiteral("u1"));
    // Driver id 8001 with this order is what the service's own driver answers position requests
    // for in this test.
    row->setDriverid(QStringLiteral("8001"));
    f.stage.store->managedObjectContext()->save();
    ChatMainViewController* screen = f.stage.open(row, true);
    QVERIFY(QTest::qWaitFor([&] { return screen->driverAnnotation() != nullptr; }, 5000));
    QVERIFY(f.settled());
    static const QRegularExpression distance(QStringLiteral("([0-9.]+)(公里|米)"));
    // Reads the distance from the pin's title in metres: a title holding 1.5公里 gives 1.5 * 1000 =
    // 1500, while one in 米 is taken as it stands.
    const auto shownMetres = [&] {
        const QRegularExpressionMatch shown = distance.match(screen->driverAnnotation()->title());
        return shown.captured(1).toDouble() * (shown.captured(2) == QStringLiteral("公里") ? 1000 : 1);
    };
    QCOMPARE(shownMetres(), 1500.0);
    double before = 1500;
    // Polls until the distance shown reaches zero; each poll must show a strictly smaller
    // distance, and poll < 15 allows at most 14 polls.
    for (int poll = 1; before > 0; ++poll) {
        QVERIFY2(poll < 15, "the driver never arrives");
        f.clock().advance(DriverPosition::kPollMs);
        QVERIFY(f.settled());
        const double metres = shownMetres();
        QVERIFY2(metres < before, qPrintable(screen->driverAnnotation()->title()));
        before = metres;
    }
    QCOMPARE(screen->driverAnnotation()->title(), QStringLiteral("车到附近啦！距离0米"));
    // Once the driver has arrived, a further poll leaves the title unchanged.
    f.clock().advance(DriverPosition::kPollMs);
    QVERIFY(f.settled());
    QCOMPARE(screen->driverAnnotation()->title(), QStringLiteral("车到附近啦！距离0米"));
}

void TestChatExtras::badPositionKeepsPolling()
{
    Fixture f;
    // A latitude that is not a number and no longitude at all: the screen shows no driver pin,
    // leaves the map centre it opened with and keeps polling.
    f.replyPosition(QVariantMap { { QStringLiteral("lat"), QStringLiteral("x") } });
    ChatMainViewController* screen = f.stage.open(f.order(0), true);
    const QGeoCoordinate centre = screen->mapView()->centerCoordinate();
    QVERIFY(f.settled());
    QCOMPARE(screen->driverAnnotation(), nullptr);
    QCOMPARE(screen->mapView()->centerCoordinate(), centre);
    QVERIFY(screen->isPolling());
}

void TestChatExtras::refusedPositionStopsPolling()
{
    Fixture f;
    // Code 3001 with no result stops polling and queues exactly one toast; two further intervals
    // bring no request beyond the first.
    f.replyPosition(QVariant(), 3001);
    ChatMainViewController* screen = f.stage.open(f.order(0), true);
    QVERIFY(f.settled());
    QVERIFY(!screen->isPolling());
    QCOMPARE(toastTexts(), QStringList { QString::fromUtf8(DriverPosition::kRefusedNewText) });
    f.clock().advance(DriverPosition::kPollMs * 2);
    QCOMPARE(f.positionRequests(), 1);
}

void TestChatExtras::tableRaisePausesPolling()
{
    Fixture f;
    f.replyPosition(position(39.91, 116.40));
    ChatMainViewController* screen = f.stage.open(f.order(0), true);
    QVERIFY(f.settled());
    // Raising the chat table pauses polling; lowering it resumes polling and asks at once, since
    // the count reaches 2 without the clock moving.
    screen->showChatTable(true, false);
    QVERIFY(!screen->isPolling());
    screen->showChatTable(false, false);
    QVERIFY(screen->isPolling());
    QVERIFY(f.settled());
    QCOMPARE(f.positionRequests(), 2);
}

void TestChatExtras::nothingLeavesAfterClose()
{
    Fixture f;
    f.replyPosition(position(39.91, 116.40));
    f.stage.open(f.order(0), true);
    QVERIFY(f.settled());
    f.stage.navigation->popViewControllerAnimated(false);
    // Delivers the deferred delete so the popped screen is really gone before the clock is
    // advanced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Three poll intervals after closing still leave only the request from opening.
    f.clock().advance(DriverPosition::kPollMs * 3);
    QVERIFY(f.settled());
    QCOMPARE(f.positionRequests(), 1);
}

void TestChatExtras::callAlerts()
{
    Fixture f;
    // 86401 seconds past the order time is too late to call: a toast is queued and no alert shows.
    ChatMainViewController* screen = f.stage.open(f.order(-86401), false);
    screen->chatControlPannelMakeCall(nullptr);
    QCOMPARE(toastTexts(), QStringList { QString::fromUtf8(DialRules::kTooLateText) });
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    // Exactly 86400 seconds past is still in time: the call ends in the no-phone alert for the
    // driver's number and sets the row's country code to 86.
    screen->histroyListItem()->setStime(f.clock().nowSeconds() - 86400);
    screen->chatControlPannelMakeCall(nullptr);
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->title(), DialRules::noPhoneDriverTitle(QStringLiteral("13800000001")));
    QCOMPARE(screen->histroyListItem()->driverCountryCode(), QStringLiteral("86"));
    AlertView::visibleAlerts().first()->dismissWithClickedButtonIndexAnimated(-1, false);
    // The hotline asks first; its cancel button dials nothing, "呼叫" ends in the no-phone alert.
    screen->callCustomService();
    AlertView* ask = AlertView::visibleAlerts().first();
    QCOMPARE(ask->tag(), ChatMainViewController::kHotlineAlertTag);
    // The test calls the delegate directly and then dismisses the alert itself; button 0 dials
    // nothing, so no alert is left.
    screen->alertViewClickedButtonAtIndex(ask, 0);
    ask->dismissWithClickedButtonIndexAnimated(-1, false);
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    screen->callCustomService();
    ask = AlertView::visibleAlerts().first();
    // Button 1 goes on to the no-phone alert, which is then the only one showing.
    screen->alertViewClickedButtonAtIndex(ask, 1);
    ask->dismissWithClickedButtonIndexAnimated(-1, false);
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->title(), QString::fromUtf8(DialRules::kNoPhoneText));
}

void TestChatExtras::ratingOpensWithAnswer()
{
    Fixture f;
    ChatMainViewController* screen = f.stage.open(f.order(0), true);
    // finishOrder shows the drop-down, and a background tap hides it again.
    screen->finishOrder();
    QVERIFY(screen->comtImgView()->isVisible());
    screen->backgroundTaped();
    QVERIFY(!screen->comtImgView()->isVisible());
    screen->finishOrder();
    // Answer index 1 pushes the rating screen with isComplete 0, with the conversation screen as
    // its delegate, and hides the drop-down.
    screen->commentButtonPressed(1);
    QVERIFY(!screen->comtImgView()->isVisible());
    auto* appraise = qobject_cast<AppraiseViewController*>(f.stage.navigation->topViewController());
    QVERIFY(appraise);
    QCOMPARE(appraise->isComplete(), 0);
    QCOMPARE(appraise->delegate(), static_cast<AppraiseCallBackDelegate*>(screen));
}

// The navigation button opens and closes the drop-down; each of its rows opens the rating with its answer.
void TestChatExtras::ratingByClicks_data()
{
    QTest::addColumn<bool>("newRoom");
    QTest::addColumn<QString>("buttonTitle");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("complete");
    // A new room's button reads 完成打车, a history room's reads 修改评价 with a space on each side,
    // compared exactly; 已上车 gives complete 1 and 未上车 gives 0.
    QTest::newRow("new room, on board") << true << "完成打车"
                                        << "已上车" << 1;
    QTest::newRow("new room, not on board") << true << "完成打车"
                                            << "未上车" << 0;
    QTest::newRow("history, on board") << false << " 修改评价 "
                                       << "已上车" << 1;
    QTest::newRow("history, not on board") << false << " 修改评价 "
                                           << "未上车" << 0;
}

void TestChatExtras::ratingByClicks()
{
    QFETCH(bool, newRoom);
    QFETCH(QString, buttonTitle);
    QFETCH(QString, answer);
    QFETCH(int, complete);
    Fixture f;
    ChatMainViewController* screen = f.stage.open(f.order(3600), newRoom);
    Button* button = barButton(screen);
    QVERIFY(button);
    QCOMPARE(button->title(Button::State::Normal), buttonTitle);
    // The first click opens the drop-down, the second closes it, and the third opens it again for
    // the row click.
    f.click(button);
    QVERIFY(screen->comtImgView()->isVisible());
    f.click(button);
    QVERIFY(!screen->comtImgView()->isVisible());
    f.click(button);
    f.click(dropDownRow(screen, answer));
    auto* appraise = qobject_cast<AppraiseViewController*>(f.stage.navigation->topViewController());
    QVERIFY(appraise);
    QCOMPARE(appraise->isComplete(), complete);
    QCOMPARE(appraise->delegate(), static_cast<AppraiseCallBackDelegate*>(screen));
    QVERIFY(!screen->comtImgView()->isVisible());
}

// A tap on the map or on the list closes the drop-down and takes the keyboard from the amount field, while
// the map or the list still gets it; a tap into the field leaves the field its keyboard.
void TestChatExtras::tapsElsewhereCloseTheDropDown_data()
{
    QTest::addColumn<bool>("onList");
    QTest::newRow("map") << false;
    QTest::newRow("message list") << true;
}

void TestChatExtras::tapsElsewhereCloseTheDropDown()
{
    QFETCH(bool, onList);
    Fixture f;
    auto row = f.order(3600);
    // A tip, ecp and paytype 1 give the card its pay button; the failed message is dated 600
    // seconds before the order time.
    row->setTips(5);
    row->setEcp(1);
    row->setPaytype(1);
    auto failed = f.stage.add(
        row, ChatMessage::SidePassenger, ChatMessage::TypeText, "在吗", row->stime() - 600, ChatMessage::StateFailed);
    ChatMainViewController* screen = f.stage.open(row, true);
    // The focus checks below need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(f.stage.window.get()));
    ChatTableHeadView* card = screen->infoHeader();
    f.click(card->payBtn());
    f.click(card->payMoneyField());
    QVERIFY(card->payMoneyField()->hasFocus());
    if (onList)
        screen->showChatTable(true, false);
    // Opening the drop-down leaves the amount field its focus.
    f.click(barButton(screen));
    QVERIFY(screen->comtImgView()->isVisible());
    QVERIFY(card->payMoneyField()->hasFocus());
    if (onList) {
        QListView* table = screen->chatTable();
        const QRect rowRect = table->visualRect(screen->listModel()->index(0));
        const ChatTableCell& cell = screen->itemDelegate()->messageCellForRow(0, rowRect.width());
        // A click on the failed message's warning mark puts the message back to pending, proving
        // the list still received the click.
        f.click(table->viewport(), rowRect.topLeft() + cell.warningFrame().center().toPoint());
        QCOMPARE(failed->state(), qint64(ChatMessage::StatePending));
        QVERIFY(f.settled());
    } else {
        MapView* map = screen->mapView();
        QVERIFY(map->selectedAnnotation());
        // A click 40 pixels from the map's left edge at mid-height clears the selected annotation,
        // proving the map still received the click.
        f.click(map, QPoint(40, map->height() / 2));
        QVERIFY(!map->selectedAnnotation());
    }
    QVERIFY(!screen->comtImgView()->isVisible());
    QVERIFY(!card->payMoneyField()->hasFocus());
}

void TestChatExtras::pushForThisOrderReleasesTheAmountField_data()
{
    QTest::addColumn<QString>("oid");
    QTest::addColumn<bool>("released");
    // o1 is the order the screen shows; a push for o9 must change nothing.
    QTest::newRow("this order") << "o1" << true;
    QTest::newRow("another order") << "o9" << false;
}

// A message pushed for this order takes the keyboard from the amount field before the list rises over it.
void TestChatExtras::pushForThisOrderReleasesTheAmountField()
{
    QFETCH(QString, oid);
    QFETCH(bool, released);
    Fixture f;
    auto row = f.order(0);
    row->setPaytype(1);
    ChatMainViewController* screen = f.stage.open(row, true);
    QVERIFY(QTest::qWaitForWindowActive(f.stage.window.get()));
    ChatTableHeadView* card = screen->infoHeader();
    f.click(card->payBtn());
    f.click(card->payMoneyField());
    QVERIFY(card->payMoneyField()->hasFocus());
    // A type 1 message pushed for the given order id; after kRaiseMs the field has lost focus and
    // the table has risen only when the id is this order's.
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kTCPDataReceived, nullptr, { { "oid", oid }, { "type", 1 } });
    f.clock().advance(ChatMainViewController::kRaiseMs);
    QCOMPARE(card->payMoneyField()->hasFocus(), !released);
    QCOMPARE(screen->isTableRaised(), released);
}

void TestChatExtras::driverCard()
{
    Fixture f;
    auto row = f.order(0);
    row->setTips(5);
    row->setEcp(1);
    row->setPaytype(1);
    ChatMainViewController* screen = f.stage.open(row, true);
    ChatTableHeadView* card = screen->infoHeader();
    // A tip of 5 reads +5元, and the pin image shows.
    QCOMPARE(card->tipInfo()->text(), QStringLiteral("+5元"));
    QVERIFY(!card->pinImageView()->isHidden());
    QVERIFY(card->payBtn());
    // payAction slides the pay bar to kBarOpenX; backPayBar(false) hides it and puts the pay
    // button back at kPayButtonX.
    card->payAction();
    QCOMPARE(card->alipayView()->x(), ChatTableHeadView::kBarOpenX);
    card->backPayBar(false);
    QVERIFY(card->alipayView()->isHidden());
    QCOMPARE(card->payBtn()->x(), ChatTableHeadView::kPayButtonX);

    // A plain order o2 with default fields: its tip reads 不加价, the pin is hidden and the card has
    // no pay button.
    auto plain = f.stage.driverOrder(QStringLiteral("o2"));
    ChatMainViewController* other = f.stage.open(plain, false);
    QCOMPARE(other->infoHeader()->tipInfo()->text(), QStringLiteral("不加价"));
    QVERIFY(other->infoHeader()->pinImageView()->isHidden());
    QVERIFY(!other->infoHeader()->payBtn());
}

void TestChatExtras::driverMap()
{
    Fixture f;
    CnLoginInfo::instance()->orderInfo().insert(QStringLiteral("from"), QStringLiteral("西单北大街"));
    // Code 9 comes with no result, and unlike 3001 it leaves the map polling after its first
    // request.
    f.service.service().setReply(
        ServiceCommand::GetDriverLocation, ScriptedReply::code(ServiceCommand::GetDriverLocation, 9, QString()));
    auto* map = new MapViewController();
    map->setSelfCoordinate(QGeoCoordinate(39.90, 116.40));
    map->setOrderId(QStringLiteral("o1"));
    f.stage.navigation->pushViewControllerAnimated(map, false);
    QVERIFY(f.settled());
    QCOMPARE(f.positionRequests(), 1);
    QVERIFY(map->isPolling());
    // The pick-up pin takes its title from the from field of the signed-in user's order info.
    QCOMPARE(map->anno()->title(), QStringLiteral("西单北大街"));
    f.replyPosition(position(39.91, 116.41));
    f.clock().advance(DriverPosition::kMapPollMs);
    QVERIFY(QTest::qWaitFor([&] { return map->driverAnno() != nullptr; }, 5000));
    QCOMPARE(map->driverAnno()->title(), QStringLiteral("西单北大街"));
    // 3001 stops polling with a toast; the count stays at 3, the opening request plus two polls,
    // across two further intervals.
    f.replyPosition(QVariant(), 3001);
    f.clock().advance(DriverPosition::kMapPollMs);
    QVERIFY(f.settled());
    QVERIFY(!map->isPolling());
    QCOMPARE(toastTexts(), QStringList { QString::fromUtf8(MapViewController::kRefusedText) });
    f.clock().advance(DriverPosition::kMapPollMs * 2);
    QCOMPARE(f.positionRequests(), 3);
}

// The map picture of a location message opens the driver map at the message's position, with the
// conversation's title on its back button; the bubble's rim around the picture opens nothing.
void TestChatExtras::locationPictureOpensTheMap()
{
    Fixture f;
    auto row = f.order(0);
    // A driver message carrying GPS coordinates, shown as a location cell with a map picture.
    auto location = f.stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, "王府井大街", 1000);
    location->setHasgps(true);
    location->setLat(39.915);
    location->setLon(116.411);
    f.stage.store->managedObjectContext()->save();
    ChatMainViewController* screen = f.stage.open(row);
    screen->showChatTable(true, false);
    // The table is raised and its kRaiseMs elapse before any cell geometry is read.
    f.clock().advance(ChatMainViewController::kRaiseMs);
    QListView* table = screen->chatTable();
    const QRect rowRect = table->visualRect(screen->listModel()->index(0));
    const ChatTableCell& cell = screen->itemDelegate()->messageCellForRow(0, rowRect.width());
    const QRectF picture = cell.pictureFrame();
    // A point at the picture's horizontal centre, halfway between the picture's bottom and the
    // bubble's bottom, lies on the rim and must open nothing.
    const QPointF rim(picture.center().x(), (picture.bottom() + cell.bubbleFrame().bottom()) / 2);
    f.click(table->viewport(), rowRect.topLeft() + rim.toPoint());
    QCOMPARE(f.stage.navigation->topViewController(), screen);
    f.click(table->viewport(), rowRect.topLeft() + picture.center().toPoint());
    auto* map = qobject_cast<MapViewController*>(f.stage.navigation->topViewController());
    QVERIFY(map);
    // The pin's coordinate is checked only after a further second of manual time.
    f.clock().advance(1000);
    QCOMPARE(map->anno()->coordinate(), QGeoCoordinate(39.915, 116.411));
    auto* back = map->navigationItem()->leftBarButtonItem()->customView()->findChild<Button*>();
    QVERIFY(back);
    // The back button carries the conversation's title as the stage sets it.
    QCOMPARE(back->title(Button::State::Normal), QStringLiteral("京B·T2817"));
    QVERIFY(f.settled());
    const auto requests = f.service.service().receivedCommand(ServiceCommand::GetDriverLocation);
    QVERIFY(!requests.isEmpty());
    // The map polls the service for the conversation's order o1.
    QCOMPARE(requests.last().params.value("oid"), QStringLiteral("o1"));
}

// A full QApplication, because these tests need widgets, windows and focus.
QTEST_MAIN(TestChatExtras)
#include "tst_chatextras.moc"
