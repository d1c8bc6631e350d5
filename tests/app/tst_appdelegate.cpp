/*
 * Tests the app's start and run through AppDelegate against the local test service and a push
 * server. They check whether the guide or the home navigation comes first, which requests the
 * start issues and in what order, and when a crash record is uploaded or kept. They also cover the
 * device token, the rating prompt settings, pushed ride events reaching the store, media dropped
 * at sign-out, the screens on top, alerts and the background task. Fixture builds the delegate
 * around a RecordingRide that counts home screens and collects sign-in states. Tests move time
 * only through the service's manual scheduler and wait on the commands the service received.
 */
#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/GuidesViewController.h"
#include "app/HomeScreen.h"
#include "app/LoadingViewController.h"
#include "app/MediaDownloads.h"
#include "app/OrderScreen.h"
#include "app/PushSession.h"
#include "app/RideServices.h"
#include "app/StatusBarWindow.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/net/CnAPIRequest.h"
#include "platform/AppSettings.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/RatingPrompt.h"
#include "platform/RemoteNotifications.h"
#include "platform/views/AlertView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/app/AppStandIns.h"
#include "tests/app/RecordingAddressMemory.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogLines.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace lantu;

namespace {

// A home screen that writes down how it was told to show the passenger.
class RecordingHome final : public ViewController, public HomeScreen
{
public:
    // The list belongs to the caller (RecordingRide::signedIn) and must outlive this screen.
    explicit RecordingHome(QList<bool>* log)
        : m_log(log)
    {
    }
    bool isLoggedIn() const override { return m_loggedIn; }
    // Each call appends, so a start that shows the passenger signed in and then signed out leaves
    // {true, false} in the log.
    void setIsLoggedIn(bool loggedIn) override
    {
        m_loggedIn = loggedIn;
        m_log->append(loggedIn);
    }
    void setNewRegistUser(bool) override { }
    void refreshQuickCallTaxiView(int) override { }

private:
    QList<bool>* m_log;
    bool m_loggedIn = false;
};

// A screen that shows one order, as the waiting and conversation screens do.
class OrderView final : public ViewController, public OrderScreen
{
public:
    OrderView(ScreensOnTop::Kind kind, const QString& orderId)
        : m_kind(kind)
        , m_orderId(orderId)
    {
    }
    // screensOnTop reads the kind and order id from whichever OrderView is on top.
    ScreensOnTop::Kind orderScreenKind() const override { return m_kind; }
    QString orderId() const override { return m_orderId; }

private:
    ScreensOnTop::Kind m_kind;
    QString m_orderId;
};

// Counts the home screens made and the location conversions, and collects every sign-in state the
// home screens are told.
class RecordingRide final : public RecordingAddressMemory<RideServices>
{
public:
    int made = 0;
    int conversions = 0;
    QList<bool> signedIn;

    ViewController* makeHomeViewController() override
    {
        ++made;
        return new RecordingHome(&signedIn);
    }
    void convertFromLocation() override { ++conversions; }
};

// The app's start with the local test service and a push server of its own, and every outside service on a
// test stand-in.
struct Fixture : AppStandIns
{
    RecordingRide ride;
    std::unique_ptr<AppDelegate> delegate;

    // Timed work in the delegate runs on this scheduler. A delay fires only when a test advances
    // the clock past it, as the guide switch test checks to the millisecond.
    ManualScheduler& clock() { return service.env().scheduler(); }

    // A passenger signed in during an earlier run, whose session the start finds stored.
    void keepSession()
    {
        CnLoginInfo& account = service.env().loginInfo();
        account.load();
        service.signInAndKeep("1001", "token-1001", 3);
    }

    // The commands of the requests the start-up issued, in the order it issued them.
    QList<ServiceCommand> launch()
    {
        // Each launch makes a new delegate. The engine's request list is read right after launch
        // returns, before any reply is processed, so it still holds every start-up request in
        // issue order.
        delegate = std::make_unique<AppDelegate>(&ride);
        application.launch(delegate.get());
        QList<ServiceCommand> issued;
        for (const CnAPIRequest* request : service.engine().requestArray())
            issued.append(request->requestCmd());
        return issued;
    }

    int received(ServiceCommand cmd) { return int(service.service().receivedCommand(cmd).size()); }
    int pushed(PushCommand cmd) const
    {
        int count = 0;
        for (const QByteArray& message : pushServer.receivedMessages())
            count += pushCommandOf(Json::parseObject(message).value_or(QVariantMap())) == cmd;
        return count;
    }
    // Signed in and past the guide, with the push session authenticated.
    bool launchSignedIn()
    {
        CnHelper::closeGuides();
        keepSession();
        launch();
        // Waits for a connected client that has authenticated exactly once, so a test starts with
        // a live push session.
        return waitUntil([this] { return pushServer.hasClient() && pushed(PushCommand::Authenticate) == 1; });
    }
    std::shared_ptr<HistroyList> waitingOrder(const QString& orderId)
    {
        StoreOperations* store = delegate->storeOperations();
        auto row = store->managedObjectContext()->insertNewObject<HistroyList>();
        row->setOrderid(orderId);
        row->setUserid("1001");
        // The start time is ten minutes past the scheduler's now; for example, now 1000 gives
        // 1600. The row is saved so that the delegate's store sees it.
        row->setStime(clock().nowSeconds() + 600);
        store->managedObjectContext()->save();
        return row;
    }
    // Requests leave the engine's list as they are answered, so an empty list means every issued
    // request was answered.
    bool allAnswered() { return service.engine().requestArray().isEmpty(); }
    QString crashFile() const { return CnHelper::documentPath() + QStringLiteral("/crashLog.plist"); }
    void leaveCrashRecord() const
    {
        // A minimal record in the crash file that the start picks up and uploads before anything
        // else (see startUpRequestsInOrder).
        PropertyList::writeFile(
            crashFile(), QVariantMap { { "Callstack", QVariantList { "0 lantu main" } }, { "ExceptionName", "E" } });
    }
    GuidesViewController* guide() const
    {
        // Null whenever the root is not the guide, for example after the switch to the home
        // navigation.
        return qobject_cast<GuidesViewController*>(delegate->window()->rootViewController());
    }
};

} // namespace

class TestAppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The guide is up: no home screen, no silent sign-in, and no push session though a session is stored.
    void firstStartOfAVersionShowsTheGuide()
    {
        Fixture f;
        f.keepSession();
        f.launch();
        QVERIFY(f.guide());
        QCOMPARE(f.ride.made, 0);
        QVERIFY(!f.delegate->homeViewController());
        QVERIFY(!f.delegate->loadingVC());
        QVERIFY(f.delegate->customWindow());
        QCOMPARE(f.delegate->customWindow()->parentWidget(), f.delegate->window());
        QCOMPARE(f.application.applicationState(), Application::State::Active);
        // No push session while the guide is up, even with a stored session.
        QVERIFY(!f.delegate->tcpActive());
        QCOMPARE(f.ride.conversions, 1);
        // Analytics must have seen exactly these two calls, in this order.
        QCOMPARE(f.analytics.calls(), QStringList({ "start channel=3001", "crashReport=on" }));
        QCOMPARE(f.messenger.calls(), QStringList({ "registerApp" }));
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::GetCityConfig), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.allAnswered(), 5000);
        QCOMPARE(f.received(ServiceCommand::VerifyToken), 0);
    }

    // Nobody had signed in, so nobody signs out: the log says nothing of it.
    void startWithoutPassengerEndsSignedOut()
    {
        Fixture f;
        CnHelper::closeGuides();
        LogLines log("lantu.app");
        f.launch();
        QVERIFY(!log.lines().contains(QStringLiteral("signing out")));
        QVERIFY(f.delegate->rootNaviViewController());
        QCOMPARE(f.delegate->window()->rootViewController(), f.delegate->rootNaviViewController());
        QCOMPARE(f.ride.made, 1);
        // With nobody signed in, the home screen is told true and then false.
        QCOMPARE(f.ride.signedIn, QList<bool>({ true, false }));
        QVERIFY(f.delegate->loadingVC());
        QVERIFY(!f.delegate->tcpActive());
    }

    void startUpRequestsInOrder_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("crashRecord");
        QTest::addColumn<QList<ServiceCommand>>("issued");
        // Expected order in every row: crash upload first, then the token check when signed in,
        // then the city configuration.
        QTest::newRow("signed out") << false << false << QList<ServiceCommand> { ServiceCommand::GetCityConfig };
        QTest::newRow("signed out, crash record")
            << false << true << QList<ServiceCommand> { ServiceCommand::UploadCrashLog, ServiceCommand::GetCityConfig };
        QTest::newRow("signed in") << true << false
                                   << QList<ServiceCommand> { ServiceCommand::VerifyToken,
                                          ServiceCommand::GetCityConfig };
        QTest::newRow("signed in, crash record") << true << true
                                                 << QList<ServiceCommand> { ServiceCommand::UploadCrashLog,
                                                        ServiceCommand::VerifyToken, ServiceCommand::GetCityConfig };
    }

    void startUpRequestsInOrder()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, crashRecord);
        QFETCH(QList<ServiceCommand>, issued);
        Fixture f;
        // Both flags are off, so the list compared below must be the whole of the start's traffic.
        f.ride.needAddr = f.ride.needQuick = false;
        CnHelper::closeGuides();
        if (signedIn)
            f.keepSession();
        if (crashRecord)
            f.leaveCrashRecord();
        // Compares the commands in issue order; for example, signed in with a crash record gives
        // UploadCrashLog, VerifyToken, GetCityConfig.
        QCOMPARE(f.launch(), issued);
        for (const ServiceCommand cmd : issued)
            QTRY_COMPARE_WITH_TIMEOUT(f.received(cmd), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.allAnswered(), 5000);
        // The service received nothing beyond the issued commands.
        QCOMPARE(f.service.service().received().size(), issued.size());
        // The push session starts only when the start was signed in.
        QCOMPARE(f.delegate->tcpActive(), signedIn);
    }

    void crashRecordGoesOnlyWhenAccepted_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("kept");
        // Only code 0 removes the file. A non-zero code or an HTTP 500 keeps it for a later start.
        QTest::newRow("accepted") << ScriptedReply::code(ServiceCommand::UploadCrashLog, 0) << false;
        QTest::newRow("refused") << ScriptedReply::code(ServiceCommand::UploadCrashLog, 1, "busy") << true;
        QTest::newRow("server error") << ScriptedReply::raw("down", "text/plain", 500) << true;
    }

    void crashRecordGoesOnlyWhenAccepted()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, kept);
        Fixture f;
        f.service.service().setReply(ServiceCommand::UploadCrashLog, reply);
        f.leaveCrashRecord();
        f.launch();
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::UploadCrashLog), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.allAnswered(), 5000);
        QCOMPARE(QFile::exists(f.crashFile()), kept);
    }

    // The flag is set at once; the home navigation replaces the guide a second later.
    void guideStartButtonSwitchesAfterASecond()
    {
        Fixture f;
        f.launch();
        GuidesViewController* guide = f.guide();
        QVERIFY(guide);
        guide->enterBtn()->click();
        // The guide flag clears at the click, before any switch happens.
        QVERIFY(!CnHelper::needShowGuides());
        QVERIFY(guide->isSwitchPending());
        // One millisecond short of the delay, the guide is still the root and no home screen has
        // been made.
        f.clock().advance(GuidesViewController::kSwitchDelayMs - 1);
        QCOMPARE(f.guide(), guide);
        QCOMPARE(f.ride.made, 0);
        // The last millisecond triggers the switch.
        f.clock().advance(1);
        QVERIFY(!f.guide());
        QCOMPARE(f.delegate->window()->rootViewController(), f.delegate->rootNaviViewController());
        QCOMPARE(f.ride.made, 1);
        QCOMPARE(f.ride.signedIn, QList<bool>({ true, false }));
        QVERIFY(f.delegate->loadingVC());
    }

    void leavingTheGuideCancelsTheSwitch()
    {
        Fixture f;
        f.launch();
        GuidesViewController* guide = f.guide();
        guide->enterBtn()->click();
        // Disappearing cancels the pending switch, so even ten times the delay never replaces the
        // guide.
        guide->viewWillDisappear(false);
        QVERIFY(!guide->isSwitchPending());
        f.clock().advance(10 * GuidesViewController::kSwitchDelayMs);
        QCOMPARE(f.guide(), guide);
        QCOMPARE(f.ride.made, 0);
    }

    void deviceTokenIsKeptAndReported_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }

    void deviceTokenIsKeptAndReported()
    {
        QFETCH(bool, signedIn);
        Fixture f;
        if (signedIn)
            f.keepSession();
        f.launch();
        QCOMPARE(f.remote.registeredTypes(),
            RemoteNotifications::TypeBadge | RemoteNotifications::TypeSound | RemoteNotifications::TypeAlert);
        // The eight bytes render as lowercase hex in two groups of four inside angle brackets,
        // giving <0a1b2c3d 4e5f6071>.
        f.remote.deliverDeviceToken(QByteArray::fromHex("0a1b2c3d4e5f6071"));
        QCOMPARE(f.service.env().loginInfo().deviceToken(), QStringLiteral("<0a1b2c3d 4e5f6071>"));
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::GetCityConfig), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.allAnswered(), 5000);
        const auto checks = f.service.service().receivedCommand(ServiceCommand::VerifyToken);
        // The token is stored in both rows. Only the signed-in start sends a token check, and it
        // carries the token under "apple".
        QCOMPARE(checks.size(), signedIn ? 1 : 0);
        if (signedIn)
            QCOMPARE(checks.first().params.value("apple").toString(), QStringLiteral("<0a1b2c3d 4e5f6071>"));
    }

    void ratingPromptAsksOnceAndNeverAtLaunch()
    {
        RatingPrompt prompt;
        // The prompt is installed before initialize configures it and removed afterwards, so later
        // tests find no instance.
        RatingPrompt::setInstance(&prompt);
        AppDelegate::initialize();
        const RatingPrompt::Configuration set = prompt.configuration();
        QCOMPARE(set.applicationBundleId, QStringLiteral("cn.lantu.passenger"));
        QVERIFY(!set.onlyPromptIfLatestVersion);
        QVERIFY(!set.promptAtLaunch);
        QVERIFY(set.promptOnce);
        // Checked as a sum, so any set of thresholds that adds up to zero passes.
        QCOMPARE(set.usesUntilPrompt + set.daysUntilPrompt + set.eventsUntilPrompt, 0);
        RatingPrompt::setInstance(nullptr);
    }

    // The whole way of a ride's events: the session authenticates and beats, a driver accepts and writes, a
    // picture arrives, and after the service drops the channel it comes back.
    void pushedEventsReachTheStore()
    {
        Fixture f;
        QVERIFY(f.launchSignedIn());
        ScriptedDriver driver(f.service.service(), f.pushServer);
        const auto row = f.waitingOrder("7001");
        driver.accept("7001");
        // The acceptance arrives over the push channel. Polling the row works because the
        // delegate's last accepted order is this same row object, as the next comparisons show.
        QVERIFY(waitUntil([&] { return !row->driverid().isEmpty(); }));
        QCOMPARE(row->drivername(), QStringLiteral("王师傅"));
        QCOMPARE(f.delegate->lastAcceptedDateOrder(), row);
        QCOMPARE(f.vibration.count(), 1);
        const QList<AlertView*> alerts = AlertView::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        // The acceptance alert has the delegate as its delegate, and its second button leads to
        // the order.
        QCOMPARE(alerts.first()->tag(), 1005);
        QCOMPARE(alerts.first()->delegate(), f.delegate.get());
        QCOMPARE(alerts.first()->buttonTitleAtIndex(1), QStringLiteral("去看看"));

        driver.say("7001", "我到了");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        driver.sendPicture("7001", buffer.data());
        LocalStore* store = f.delegate->storeOperations()->managedObjectContext();
        // The text lands at index 0 and the picture at index 1. The picture row counts as done
        // only once its download finishes.
        QVERIFY(waitUntil([&] { return row->messages(store).size() == 2; }));
        QVERIFY(waitUntil([&] { return row->messages(store).at(1)->state() == ChatMessage::StateDone; }));
        QCOMPARE(row->messages(store).at(0)->msgcontent(), QStringLiteral("我到了"));
        QCOMPARE(row->unread(), 2);
        // One acknowledged index for each pushed event here: the acceptance, the text and the
        // picture.
        QCOMPARE(f.pushServer.acknowledgedIndexes().size(), 3);

        // One tick of the session sends one heartbeat.
        f.clock().advance(PushSession::kTickMs);
        QVERIFY(waitUntil([&] { return f.pushed(PushCommand::Heartbeat) == 1; }));
        f.pushServer.resetConnection();
        // A dropped connection schedules a reconnect, which fires only after kReconnectDelayMs; it
        // ends in a second connection and a second authentication.
        QVERIFY(waitUntil([&] { return f.delegate->pushSession()->isReconnectPending(); }));
        f.clock().advance(PushSession::kReconnectDelayMs);
        QVERIFY(
            waitUntil([&] { return f.pushServer.connectionCount() == 2 && f.pushed(PushCommand::Authenticate) == 2; }));
    }

    // Voice and picture files still on their way when the passenger signs out are dropped: nothing lands in
    // the order of the passenger who left, and nobody hears of a new message.
    void mediaUnderWayIsDroppedAtSignOut()
    {
        Fixture f;
        QVERIFY(f.launchSignedIn());
        ScriptedDriver driver(f.service.service(), f.pushServer);
        const auto row = f.waitingOrder("7001");
        driver.accept("7001");
        QVERIFY(waitUntil([&] { return !row->driverid().isEmpty(); }));
        // Held replies stay unanswered until releaseHeld, which keeps both the voice and the
        // picture download in flight at sign-out.
        ScriptedReply held = ScriptedReply::raw("#!AMR\n", "audio/amr");
        held.hold = true;
        f.service.service().setFileReply(held);
        driver.sendVoice("7001", "#!AMR\n", 3);
        driver.sendPicture("7001", "not even a picture");
        QVERIFY(waitUntil([&] { return f.service.service().heldCount() == 2; }));
        int announced = 0;
        QObject observer;
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kTCPDataReceived, [&](const Notification&) { ++announced; });

        f.delegate->logOut();
        // Sign-out empties the pending downloads at once, before the held files are released.
        QCOMPARE(f.delegate->mediaDownloads()->pendingCount(), 0);
        f.service.service().releaseHeld();
        LocalStore* store = f.delegate->storeOperations()->managedObjectContext();
        // The wait is expected to time out: for 300 ms after the release, no message lands and no
        // data notification goes out.
        QVERIFY(!waitUntil([&] { return !row->messages(store).isEmpty() || announced != 0; }, 300));
        // Neither file was written to the received folders.
        QVERIFY(QDir(CnHelper::getReceivedAudioFolder()).isEmpty());
        QVERIFY(QDir(CnHelper::getReceivedImageFolder()).isEmpty());
    }

    void screensOnTopShowTheirOrders()
    {
        using Kind = ScreensOnTop::Kind;
        Fixture f;
        CnHelper::closeGuides();
        f.launch();
        NavigationController* home = f.delegate->rootNaviViewController();
        ScreensOnTop screens = f.delegate->screensOnTop();
        // With only the home navigation up, nothing is presented and the kind is Other.
        QVERIFY(!screens.presentsModally);
        QCOMPARE(screens.kind, Kind::Other);

        home->pushViewControllerAnimated(new OrderView(Kind::Conversation, "6001"), false);
        screens = f.delegate->screensOnTop();
        QCOMPARE(screens.kind, Kind::Conversation);
        QCOMPARE(screens.orderId, QStringLiteral("6001"));

        // A navigation controller presented over the top screen is looked into, so its OrderView
        // decides the kind and the order id.
        home->topViewController()->presentViewControllerAnimatedCompletion(
            new NavigationController(new OrderView(Kind::Waiting, "7001")), false);
        screens = f.delegate->screensOnTop();
        QVERIFY(screens.presentsModally);
        QVERIFY(screens.presentedIsNavigation);
        QCOMPARE(screens.kind, Kind::Waiting);
        QCOMPARE(screens.orderId, QStringLiteral("7001"));

        home->topViewController()->dismissViewControllerAnimatedCompletion(false);
        // A screen presented on its own, outside a navigation controller, is not read, so the kind
        // stays Other even though it is an OrderView.
        home->presentViewControllerAnimatedCompletion(new OrderView(Kind::Waiting, "7002"), false);
        screens = f.delegate->screensOnTop();
        QVERIFY(screens.presentsModally);
        QVERIFY(!screens.presentedIsNavigation);
        QCOMPARE(screens.kind, Kind::Other);
    }

    // "去看看" replaces an alert that is up; the others come beside it.
    void acceptanceAlertClosesAnOpenOne()
    {
        Fixture f;
        CnHelper::closeGuides();
        f.launch();
        auto* open = new AlertView("提示", "x", nullptr, "确定");
        open->show();
        // An alert without closesOpenAlert is shown beside the one already up.
        f.delegate->showAlert({ .title = "恭喜您", .message = "a", .cancelButtonTitle = "知道了" });
        QCOMPARE(AlertView::visibleAlerts().size(), 2);
        f.delegate->showAlert(
            { .title = "恭喜您", .message = "b", .cancelButtonTitle = "返回", .tag = 1005, .closesOpenAlert = true });
        // The closing is awaited rather than checked at once. The count stays two because the
        // alert that was open goes and the new one takes its place.
        QVERIFY(waitUntil([] { return AlertView::visibleAlerts().size() == 2; }));
        QCOMPARE(AlertView::visibleAlerts().last()->tag(), 1005);
        QVERIFY(!AlertView::visibleAlerts().contains(open));
    }

    // Minimising the window begins the background task; showing it again ends it.
    void windowDrivesTheBackgroundTask()
    {
        Fixture f;
        CnHelper::closeGuides();
        f.launch();
        QCOMPARE(f.delegate->bgTask(), BackgroundTasks::kInvalid);
        f.delegate->window()->setWindowState(Qt::WindowMinimized);
        // Minimising begins a task; restoring the window ends it and sets it back to kInvalid.
        QVERIFY(f.delegate->bgTask() != BackgroundTasks::kInvalid);
        f.delegate->window()->setWindowState(Qt::WindowNoState);
        QCOMPARE(f.delegate->bgTask(), BackgroundTasks::kInvalid);
        // The icon badge is 0 at the end of the test.
        QCOMPARE(f.application.applicationIconBadgeNumber(), 0);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
