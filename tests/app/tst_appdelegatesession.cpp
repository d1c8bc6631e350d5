#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/HomeScreen.h"
#include "app/OrderDelegate.h"
#include "app/OrderScreen.h"
#include "app/PushedEvents.h"
#include "app/RideServices.h"
#include "app/StoreOperations.h"
#include "app/TripServices.h"
#include "app/UpdateNotice.h"
#include "app/UrlCallbackRoute.h"
#include "app/store/FetchRequest.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "tests/app/AppStandIns.h"
#include "tests/app/RecordingAddressMemory.h"
#include "tests/support/EventWait.h"
#include "tests/support/UrlCatcher.h"
#include "tools/localservice/TokenCheck.h"

#include <QSet>
#include <QTest>
#include <QWindow>

using namespace lantu;

namespace {

// The uid kept at the local service, used for booking rows and read back from the account to tell
// signed in (kUid) from signed out (empty).
const QString kUid = QStringLiteral("1001");

// Like the real home screen it shows no navigation bar, but it leaves the bar alone when told who is signed in.
class RecordingHome final : public BaseViewController, public HomeScreen, public OrderDelegate
{
public:
    // Changed only through setIsLoggedIn, so isLoggedIn reports exactly what the delegate last
    // told the home screen.
    bool loggedIn = false;
    // One entry per setNewRegistUser call, in call order; a notice carrying the new-login key
    // followed by a bare loginOk yields { true, false }.
    QList<bool> newRegist;
    // Counts orderDidExpired calls; orderOutcomes expects it to rise only while the home screen is
    // on top.
    int expired = 0;

    // A home screen with no bar is what everyJumpHomeEndsWithoutABar expects to see after each
    // jump home, even after a screen that showed the bar.
    bool showsNavigationBar() const override { return false; }
    bool isLoggedIn() const override { return loggedIn; }
    void setIsLoggedIn(bool value) override { loggedIn = value; }
    void setNewRegistUser(bool value) override { newRegist.append(value); }
    // Left empty because nothing here checks the quick-call view.
    void refreshQuickCallTaxiView(int) override { }
    void orderDidExpired() override { ++expired; }
};

// A screen that reports a fixed kind and order id through OrderScreen. Tests place waiting,
// conversation, history or other screens on the stack with it and read them back through
// dynamic_cast.
class OrderView final : public BaseViewController, public OrderScreen
{
public:
    OrderView(ScreensOnTop::Kind kind, const QString& orderId)
        : m_kind(kind)
        , m_orderId(orderId)
    {
    }
    ScreensOnTop::Kind orderScreenKind() const override { return m_kind; }
    QString orderId() const override { return m_orderId; }

private:
    ScreensOnTop::Kind m_kind;
    QString m_orderId;
};

class Ride final : public RecordingAddressMemory<RideServices>
{
public:
    // Each makeHomeViewController call replaces it with the newest home screen. The QPointer reads
    // null rather than dangling if the delegate destroys that screen.
    QPointer<RecordingHome> home;
    ViewController* makeHomeViewController() override
    {
        home = new RecordingHome;
        return home;
    }
    // Empty: no test here checks location conversion.
    void convertFromLocation() override { }
};

// The conversation and history screens the core asks for, made as plain order screens.
class Trip final : public TripServices
{
public:
    // One line per screen made, in order, so tests compare the exact sequence, such as a single
    // "history" or "chat 7001 7001 0".
    QStringList made;
    // When false, makeHistoryViewController returns nullptr and records nothing, so a filed
    // booking has no history screen to open.
    bool makesHistory = true;
    BaseViewController* makeChatMainViewController(
        const std::shared_ptr<HistroyList>& row, const QString& orderId, bool isNewRoom) override
    {
        // Row's orderid, the requested order id, then isNewRoom as a number; for booking 7001
        // opened with isNewRoom false this reads "chat 7001 7001 0".
        made.append(QStringLiteral("chat %1 %2 %3").arg(row->orderid(), orderId).arg(isNewRoom));
        return new OrderView(ScreensOnTop::Kind::Conversation, orderId);
    }
    BaseViewController* makeHistoryViewController() override
    {
        if (!makesHistory)
            return nullptr;
        made.append(QStringLiteral("history"));
        return new OrderView(ScreensOnTop::Kind::History, QString());
    }
};

// The app after its start past the guide, against the local test service and a push server of its own, with
// every outside kit on its stand-in; the session's notifications are written down.
struct Fixture : AppStandIns
{
    // Handed to AppDelegate's constructor in launch; it makes the home screen and keeps the
    // pointer the tests read.
    Ride ride;
    Trip trip;
    // Collects the URLs the app asks to open, so updateAlertButtons can compare urls.opened
    // against the offered address.
    UrlCatcher urls;
    // Built only in launch, so before launch there is no delegate, and tests must not touch it.
    std::unique_ptr<AppDelegate> delegate;
    // Serves as the observer identity for the four registrations made in the constructor.
    QObject observer;
    // Each notification with one of the four recorded names, in the order it was posted.
    QList<Notification> posted;

    Fixture()
    {
        ride.needAddr = ride.needQuick = false;
        // Only these four names land in posted. Notices that tests post themselves, such as
        // kLoginOk or kOrderFinished, never show up in postedNames.
        for (const QString& name : { AppNotifications::kNameNotSet, AppNotifications::kHasUpdate,
                 AppNotifications::kWeixinShare, AppNotifications::kInvalidToken })
            NotificationCenter::defaultCenter()->addObserver(
                &observer, name, [this](const Notification& n) { posted.append(n); });
    }
    // Members go in reverse declaration order, which would destroy observer and posted before
    // delegate. The explicit reset runs the delegate down first, while every other member is still
    // alive.
    ~Fixture() { delegate.reset(); }

    CnLoginInfo& account() { return service.env().loginInfo(); }
    ManualScheduler& clock() { return service.env().scheduler(); }
    // Leaves the account loaded and kUid signed in and kept at the local service, so a later
    // launch finds a stored session whose token check the test has scripted.
    void keepSession()
    {
        account().load();
        service.signInAndKeep(kUid, QStringLiteral("token-1001"), 3);
    }
    // With pastGuide the guides are closed first and the delegate roots the home navigation. With
    // false the guide stays root, and rootNaviViewController is null until something builds it.
    void launch(bool pastGuide = true)
    {
        if (pastGuide)
            CnHelper::closeGuides();
        delegate = std::make_unique<AppDelegate>(&ride);
        // Set before application.launch so the trip services are in place from the delegate's
        // first start.
        delegate->setTripServices(&trip);
        application.launch(delegate.get());
    }
    // True once the service engine holds no pending request, meaning each request the delegate
    // sent so far has been answered. Tests wrap it in QVERIFY.
    bool answered()
    {
        return waitUntil([this] { return service.engine().requestArray().isEmpty(); });
    }
    QStringList postedNames() const
    {
        QStringList names;
        for (const Notification& n : posted)
            names.append(n.name);
        return names;
    }
    // Messages in the order AlertView::visibleAlerts gives, so a test's QCOMPARE also checks that
    // no extra alert is up.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const AlertView* alert : AlertView::visibleAlerts())
            messages.append(alert->message());
        return messages;
    }
    // Lets the custom push and pop transitions end.
    void settle() { clock().advance(1000); }
    // Top of the root navigation's pushed stack; a controller presented over it is not counted
    // here.
    ViewController* top() const { return delegate->rootNaviViewController()->topViewController(); }
    // Counts HistroyList rows in the delegate's store whose Orderid equals kAssistantOrderId. A
    // signed-in start and a notice sign-in are each expected to leave exactly one.
    int assistantRows()
    {
        FetchRequest request(HistroyList::entityDescription());
        request.equal(HistroyList::Orderid, HistroyList::kAssistantOrderId);
        return int(delegate->storeOperations()->managedObjectContext()->fetch<HistroyList>(request).size());
    }
    // Scripts CheckUpdate to answer code 0 with result as its payload, asks the delegate to check,
    // and waits until the answer has been handled.
    void offerUpdate(const QVariantMap& result)
    {
        service.service().setReply(
            ServiceCommand::CheckUpdate, ScriptedReply::code(ServiceCommand::CheckUpdate, 0, {}, result));
        delegate->checkForUpdate(QStringLiteral("北京"));
        QVERIFY(answered());
    }
    // First visible alert carrying tag, or nullptr; callers press a button on the result straight
    // away.
    AlertView* alertTagged(int tag) const
    {
        for (AlertView* alert : AlertView::visibleAlerts()) {
            if (alert->tag() == tag)
                return alert;
        }
        return nullptr;
    }
};

// Opened through the application with the wallet route in the wallet jump home; the scripted
// AliWalletCallbackLogin reply then signs kUid in.
const QString kWalletSignInUrl = QStringLiteral("QeltAliCall://login?app_id=2021&version=1.0"
                                                "&alipay_user_id=2088000012345678&auth_code=ac-1");

// An offer whose ver 2.1 is not the app's own version (the own-version row uses 2.3.0). The alert
// built from it is titled with 2.1 and shows desc followed by the update question.
const QVariantMap kOffer { { "ver", "2.1" }, { "url", "https://example.com/lantu-2.1" }, { "desc", "更快" } };

// The passenger's booking 7001 just accepted; the alert that says so.
AppAlert bookingAccepted(Fixture& f)
{
    // The row is inserted but never saved; the pushed events are handed the row object itself.
    LocalStore* db = f.delegate->storeOperations()->managedObjectContext();
    auto row = db->insertNewObject<HistroyList>();
    row->setOrderid("7001");
    row->setUserid(kUid);
    f.delegate->pushedEvents()->setLastAcceptedDateOrder(row);
    // Button 0 is "返回" and button 1 is "去看看". The accepted-alert tag lets alertTagged find the
    // alert among others.
    return { .title = "恭喜您",
        .message = "您的预约打车已被抢，快去和司机师傅联系吧",
        .cancelButtonTitle = "返回",
        .otherButtonTitles = { "去看看" },
        .tag = PushedEvents::kAcceptedAlertTag };
}

} // namespace

// Qt Test runs each private slot as a test. Each _data slot feeds rows to the function of the same
// name, and cleanup runs after each test function.
class TestAppDelegateSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Dismissed with index -1 and no animation, so leftover alerts leave visibleAlerts empty for
    // the next test.
    void cleanup()
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    // The stored session is checked at start, and the app ends as the service answers.
    void storedSessionAtStart_data()
    {
        // Rows give the scripted token-check outcome, whether the session survives, and the
        // notices and alerts expected. A rejected token posts kInvalidToken and shows the
        // taken-over alert; a frozen account posts nothing and shows only its own alert.
        QTest::addColumn<TokenCheck::Outcome>("outcome");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("ok") << TokenCheck::Outcome::Ok << true << QStringList {} << QStringList {};
        QTest::newRow("no nickname") << TokenCheck::Outcome::NameNotSet << true
                                     << QStringList { AppNotifications::kNameNotSet } << QStringList {};
        QTest::newRow("taken over") << TokenCheck::Outcome::Rejected << false
                                    << QStringList { AppNotifications::kInvalidToken }
                                    << QStringList { "您的账号已在其他地方登录，您将下线" };
        QTest::newRow("frozen") << TokenCheck::Outcome::Frozen << false << QStringList {}
                                << QStringList { "您的账号已被冻结，禁止登录" };
    }

    void storedSessionAtStart()
    {
        QFETCH(TokenCheck::Outcome, outcome);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, posted);
        QFETCH(QStringList, alerts);
        Fixture f;
        // Scripted before the session is kept and the app launched, so the check made at start
        // meets this outcome.
        f.service.service().tokenCheck().setOutcome(outcome);
        f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        // A sign-out after a rejected session falls due 500 ms after the notice, as takenOverBurst
        // shows. Advancing 500 lets it land before the account is read.
        f.clock().advance(500);
        QCOMPARE(f.postedNames(), posted);
        QCOMPARE(f.alertMessages(), alerts);
        QCOMPARE(f.account().uid(), signedIn ? kUid : QString());
        QCOMPARE(f.ride.home->isLoggedIn(), signedIn);
        QCOMPARE(f.delegate->tcpActive(), signedIn);
        // Whatever the outcome, the window's root ends as the home navigation.
        QCOMPARE(f.delegate->window()->rootViewController(), f.delegate->rootNaviViewController());
        if (signedIn) {
            // Only a surviving session keeps one assistant row and connects to the test push
            // server.
            QCOMPARE(f.assistantRows(), 1);
            QVERIFY(waitUntil([&] { return f.pushServer.hasClient(); }));
        }
    }

    // The sign-in screens' notice ends signed in for real; a second one repeats nothing.
    void signInScreenSignsIn()
    {
        Fixture f;
        f.launch();
        QVERIFY(!f.ride.home->isLoggedIn());
        // The account is filled before the notice is posted, so the delegate finds uid, token and
        // idx already set when it handles kLoginOk.
        f.account().setUid(kUid);
        f.account().setToken(QStringLiteral("token-1001"));
        f.account().setIdx(3);
        // The new-login key set to 1 makes the first setNewRegistUser call carry true.
        NotificationCenter::defaultCenter()->postNotificationName(
            AppNotifications::kLoginOk, nullptr, { { AppNotifications::kNewLoginKey, 1 } });
        QVERIFY(f.ride.home->isLoggedIn());
        QVERIFY(f.delegate->tcpActive());
        QVERIFY(waitUntil([&] { return f.pushServer.hasClient(); }));
        // A second sign-in with no user info: it records false, but adds no assistant row and
        // opens no second push connection.
        f.delegate->loginOk(nullptr);
        QCOMPARE(f.ride.home->newRegist, QList<bool>({ true, false }));
        QCOMPARE(f.assistantRows(), 1);
        QCOMPARE(f.pushServer.connectionCount(), 1);
    }

    // Signing out with the guide as the root builds the home navigation, signed out, as the root.
    void signOutFromTheGuide()
    {
        Fixture f;
        f.keepSession();
        // The guide stays the window's root, so no home navigation exists yet.
        f.launch(false);
        QVERIFY(!f.delegate->rootNaviViewController());
        // Signing out here has to build the home navigation and make it root, with the home screen
        // told it is signed out.
        f.delegate->logOut();
        QVERIFY(f.delegate->rootNaviViewController());
        QCOMPARE(f.delegate->window()->rootViewController(), f.delegate->rootNaviViewController());
        QVERIFY(!f.ride.home->isLoggedIn());
        QVERIFY(f.account().uid().isEmpty());
    }

    // The waiting screen of an order without a driver is closed and its order kept; a conversation is closed
    // with nothing kept. The alerts that were up go.
    void signOutClosesTheScreens_data()
    {
        // A waiting screen leaves its order id stored for launch; a conversation leaves nothing
        // stored.
        QTest::addColumn<ScreensOnTop::Kind>("kind");
        QTest::addColumn<bool>("kept");
        QTest::newRow("waiting") << ScreensOnTop::Kind::Waiting << true;
        QTest::newRow("conversation") << ScreensOnTop::Kind::Conversation << false;
    }

    void signOutClosesTheScreens()
    {
        QFETCH(ScreensOnTop::Kind, kind);
        QFETCH(bool, kept);
        Fixture f;
        f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        LocalStore* db = f.delegate->storeOperations()->managedObjectContext();
        auto row = db->insertNewObject<HistroyList>();
        row->setOrderid("7001");
        row->setUserid(kUid);
        // Saved so the order exists in the store when the sign-out decides what to keep for the
        // next launch.
        db->save();
        f.delegate->setCurrentActiveOrderId("7001");
        NavigationController* home = f.delegate->rootNaviViewController();
        // A plain screen pushed without animation, under the presented screen, so the sign-out has
        // to pop it as well as dismiss.
        home->pushViewControllerAnimated(new OrderView(ScreensOnTop::Kind::Other, {}), false);
        // The screen under test is presented wrapped in its own navigation controller, as order
        // 7001.
        home->presentViewControllerAnimatedCompletion(new NavigationController(new OrderView(kind, "7001")), false);
        (new AlertView("提示", "open", nullptr, "确定"))->show();

        f.delegate->logOut();
        // Lets the custom transitions of the sign-out finish before the stack is read.
        f.settle();
        QVERIFY(!home->presentedViewController());
        QCOMPARE(f.top(), f.ride.home.data());
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        // kOrderIdForLaunch holds 7001 after a waiting screen and is empty after a conversation.
        QCOMPARE(defaults->stringForKey(StoreOperations::kOrderIdForLaunch), kept ? QStringLiteral("7001") : QString());
        QVERIFY(f.delegate->currentActiveOrderId().isEmpty());
    }

    // A burst of taken-over notices: one alert, and the sign-out half a second after each.
    void takenOverBurst()
    {
        Fixture f;
        f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        // Three notices posted at the same clock instant, so the 500 ms deadline is the same
        // whichever one set it.
        for (int i = 0; i < 3; ++i)
            NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken);
        // The burst shows only one alert, not one per notice.
        QCOMPARE(f.alertMessages(), QStringList({ "您的账号已在其他地方登录，您将下线" }));
        // At 499 ms the passenger is still signed in; the next millisecond brings the sign-out,
        // pinning the delay at exactly 500.
        f.clock().advance(499);
        QCOMPARE(f.account().uid(), kUid);
        f.clock().advance(1);
        QVERIFY(f.account().uid().isEmpty());
        QVERIFY(!f.ride.home->isLoggedIn());
        // The alert that announced the sign-out stays up after it.
        QCOMPARE(f.alertMessages(), QStringList({ "您的账号已在其他地方登录，您将下线" }));
    }

    void updateOffer_data()
    {
        // Offered when ver is the string "2.1" or the number 2.1. Not offered when ver is the
        // app's own 2.3.0, empty, missing, or when the result is empty.
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<bool>("offered");
        QVariantMap ownVersion = kOffer;
        ownVersion.insert("ver", "2.3.0");
        QVariantMap emptyVersion = kOffer;
        emptyVersion.insert("ver", "");
        QVariantMap numberVersion = kOffer;
        // A double, expected back as the string "2.1", so a numeric ver is turned into text rather
        // than rejected.
        numberVersion.insert("ver", 2.1);
        QTest::newRow("version") << kOffer << true;
        QTest::newRow("version as a number") << numberVersion << true;
        QTest::newRow("the app's own version") << ownVersion << false;
        QTest::newRow("empty version") << emptyVersion << false;
        QTest::newRow("no version") << QVariantMap { { "url", "https://example.com" } } << false;
        QTest::newRow("no result") << QVariantMap {} << false;
    }

    // An offered version other than the app's own is kept and shown once; none clears what was kept.
    void updateOffer()
    {
        QFETCH(QVariantMap, result);
        QFETCH(bool, offered);
        Fixture f;
        f.launch();
        // Stale values are preset so a result without an offer is seen to clear them to empty, not
        // merely leave them alone.
        f.delegate->setVersionString("1.0");
        f.delegate->setVersionUrl("https://old");
        // Offered twice: kHasUpdate is posted both times, but one alert stays visible.
        f.offerUpdate(result);
        f.offerUpdate(result);
        QCOMPARE(f.delegate->versionString(), offered ? QStringLiteral("2.1") : QString());
        QCOMPARE(f.delegate->versionUrl(), offered ? QStringLiteral("https://example.com/lantu-2.1") : QString());
        QCOMPARE(f.postedNames().count(AppNotifications::kHasUpdate), offered ? 2 : 0);
        QCOMPARE(AlertView::visibleAlerts().size(), offered ? 1 : 0);
        if (offered) {
            AlertView* alert = f.alertTagged(UpdateNotice::kAlertTag);
            QVERIFY(alert);
            QCOMPARE(alert->title(), QStringLiteral("检测到新版本 2.1"));
            QCOMPARE(alert->message(), QStringLiteral("更快\n马上更新？"));
        }
    }

    // "取消" is remembered only for a signed-in passenger; "升级" opens only a web address and always counts.
    void updateAlertButtons_data()
    {
        // Button 0 is "取消" and button 1 is "升级". Only http and https addresses open; an empty,
        // file or javascript address opens nothing. Declining is remembered only when signed in.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("opened");
        QTest::newRow("declined, signed in") << true << 0 << "https://example.com/a" << true << false;
        QTest::newRow("declined, signed out") << false << 0 << "https://example.com/a" << false << false;
        QTest::newRow("upgrade") << false << 1 << "https://example.com/a" << false << true;
        QTest::newRow("upgrade, plain http") << true << 1 << "http://example.com/a" << false << true;
        QTest::newRow("upgrade, no address") << false << 1 << "" << false << false;
        QTest::newRow("upgrade, a file") << false << 1 << "file:///etc/passwd" << false << false;
        QTest::newRow("upgrade, a script") << false << 1 << "javascript:alert(1)" << false << false;
    }

    void updateAlertButtons()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, button);
        QFETCH(QString, url);
        QFETCH(bool, remembered);
        QFETCH(bool, opened);
        Fixture f;
        if (signedIn)
            f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        QVariantMap offer = kOffer;
        // The offer's address is replaced by the row's url, so the alert's upgrade button meets
        // that address.
        offer.insert("url", url);
        f.offerUpdate(offer);
        // Moves the clock 5 s on, so the remembered value, the scheduler's time in whole seconds,
        // can be compared with the clock's now divided by 1000.
        f.clock().advance(5000);
        f.alertTagged(UpdateNotice::kAlertTag)->buttonAtIndex(button)->click();
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        QCOMPARE(defaults->contains(UpdateNotice::kCheckUpdateIntervalKey), remembered);
        if (remembered)
            QCOMPARE(
                defaults->objectForKey(UpdateNotice::kCheckUpdateIntervalKey).toLongLong(), f.clock().now() / 1000);
        QCOMPARE(f.urls.opened, opened ? QList<QUrl> { QUrl(url) } : QList<QUrl> {});
        QCOMPARE(f.analytics.calls().contains("event Update"), button == 1);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }

    // "去看看" on an accepted booking: the conversation opens from the home screen, unless a waiting screen is up.
    void goAndSeeTheAcceptedBooking()
    {
        Fixture f;
        f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        // Row 7001 is set as the last accepted booking, and the alert is built once and shown
        // three times below.
        const AppAlert accepted = bookingAccepted(f);
        NavigationController* home = f.delegate->rootNaviViewController();
        // A waiting screen for another order is presented over the home navigation, which blocks
        // "去看看".
        home->presentViewControllerAnimatedCompletion(
            new NavigationController(new OrderView(ScreensOnTop::Kind::Waiting, "7002")), false);
        f.delegate->showAlert(accepted);
        f.alertTagged(PushedEvents::kAcceptedAlertTag)->buttonAtIndex(1)->click();
        // Instead of a conversation, the waiting message appears and no screen is made.
        QCOMPARE(f.alertMessages(), QStringList({ "正在等待司机接单，无法查看，请稍后到历史中查看。" }));
        QVERIFY(f.trip.made.isEmpty());
        // Closes the waiting message so the next alert is found alone.
        AlertView::visibleAlerts().first()->buttonAtIndex(0)->click();

        home->dismissViewControllerAnimatedCompletion(false);
        f.delegate->showAlert(accepted);
        // "返回" closes the alert and makes no screen.
        f.alertTagged(PushedEvents::kAcceptedAlertTag)->buttonAtIndex(0)->click();
        QVERIFY(f.trip.made.isEmpty());
        f.delegate->showAlert(accepted);
        f.alertTagged(PushedEvents::kAcceptedAlertTag)->buttonAtIndex(1)->click();
        f.settle();
        // Exactly one conversation, made for 7001 with isNewRoom false.
        QCOMPARE(f.trip.made, QStringList({ "chat 7001 7001 0" }));
        QCOMPARE(dynamic_cast<OrderScreen*>(f.top())->orderId(), QStringLiteral("7001"));
    }

    // A screen presented over the home navigation other than a waiting screen goes before the conversation
    // opens: pushed under it, the conversation would be out of sight.
    void goAndSeeOverAPresentedScreen()
    {
        Fixture f;
        f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        const AppAlert accepted = bookingAccepted(f);
        NavigationController* home = f.delegate->rootNaviViewController();
        // Held by QPointer because dismissing may destroy the presented navigation; the later
        // check accepts either destroyed or hidden.
        QPointer<ViewController> contacts = new NavigationController(new OrderView(ScreensOnTop::Kind::Other, {}));
        home->presentViewControllerAnimatedCompletion(contacts, false);
        f.delegate->showAlert(accepted);
        f.alertTagged(PushedEvents::kAcceptedAlertTag)->buttonAtIndex(1)->click();
        f.settle();
        QCOMPARE(f.trip.made, QStringList({ "chat 7001 7001 0" }));
        QVERIFY(!home->presentedViewController());
        QVERIFY(!contacts || !contacts->isVisible());
        QCOMPARE(dynamic_cast<OrderScreen*>(f.top())->orderId(), QStringLiteral("7001"));
        // The delegate's own view of the top screens also ends as a conversation.
        QCOMPARE(f.delegate->screensOnTop().kind, ScreensOnTop::Kind::Conversation);
    }

    // Every jump home leaves the home screen on top without a bar, whatever bar the screen popped had; the
    // bar goes with the screen left on top.
    void everyJumpHomeEndsWithoutABar_data()
    {
        // jump names the route home; signedIn is the state before it, false for the two sign-ins
        // and true for the rest.
        QTest::addColumn<QString>("jump");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("sign-in by the sign-in screens' notice") << "notice" << false;
        QTest::newRow("sign-in by the wallet's call-back") << "wallet" << false;
        QTest::newRow("sign-out") << "sign-out" << true;
        QTest::newRow("rating finished") << "rated" << true;
        QTest::newRow("ride finished") << "finished" << true;
        QTest::newRow("booking filed, no history screen") << "filed" << true;
    }

    void everyJumpHomeEndsWithoutABar()
    {
        QFETCH(QString, jump);
        QFETCH(bool, signedIn);
        Fixture f;
        // With no history screen made, the filed-booking jump has to end on the home screen like
        // the others.
        f.trip.makesHistory = false;
        if (signedIn)
            f.keepSession();
        f.launch();
        QVERIFY(f.answered());
        QCOMPARE(f.ride.home->isLoggedIn(), signedIn);
        NavigationController* home = f.delegate->rootNaviViewController();
        // The pushed screen keeps the default bar, so the bar is shown before the jump, as checked
        // next.
        f.ride.home->pushViewControllerCustom(new OrderView(ScreensOnTop::Kind::Other, {}));
        f.settle();
        QVERIFY(!home->isNavigationBarHidden());

        NotificationCenter* center = NotificationCenter::defaultCenter();
        if (jump == "notice") {
            // The session exists at the service before the notice, so the sign-in notice ends
            // signed in for real.
            f.service.signIn(kUid, QStringLiteral("token-1001"), 3);
            center->postNotificationName(AppNotifications::kLoginOk);
        } else if (jump == "wallet") {
            // The passenger payload the scripted wallet call-back login returns, with kUid, idx 3
            // and the token.
            const QVariantMap passenger { { "pid", kUid }, { "idx", 3 }, { "token", "token-1001" },
                { "passengerinfo", QVariantMap { { "mob", "13800138000" }, { "name", "乘客" } } } };
            f.service.service().setReply(ServiceCommand::AliWalletCallbackLogin,
                ScriptedReply::code(ServiceCommand::AliWalletCallbackLogin, 0, {}, passenger));
            f.application.openUrlFromApplication(kWalletSignInUrl, UrlCallbackRoute::kWalletApp);
            // Waits for the call-back login request so the sign-in has happened before the clock
            // is advanced.
            QVERIFY(f.answered());
        } else if (jump == "sign-out") {
            f.delegate->logOut();
        } else if (jump == "rated") {
            f.delegate->gotoHomeView();
        } else if (jump == "finished") {
            center->postNotificationName(AppNotifications::kOrderFinished);
        } else {
            center->postNotificationName(AppNotifications::kOrderHang);
        }
        f.settle();
        // After each jump but sign-out the home screen is told it is signed in.
        QCOMPARE(f.ride.home->isLoggedIn(), jump != "sign-out");
        QCOMPARE(f.top(), f.ride.home.data());
        QVERIFY(home->isNavigationBarHidden());
    }

    // The order outcomes reach the screen on top; a booking filed in the history opens it once.
    void orderOutcomes()
    {
        Fixture f;
        f.launch();
        NotificationCenter* center = NotificationCenter::defaultCenter();
        // With home on top, an expiry reaches the home screen once.
        center->postNotificationName(AppNotifications::kOrderExpired);
        QCOMPARE(f.ride.home->expired, 1);
        NavigationController* home = f.delegate->rootNaviViewController();
        home->pushViewControllerAnimated(new OrderView(ScreensOnTop::Kind::Conversation, "7001"), false);
        // With a conversation on top, the expiry does not reach home; the count stays 1.
        center->postNotificationName(AppNotifications::kOrderExpired);
        QCOMPARE(f.ride.home->expired, 1);
        // A cancellation leaves the conversation on top, while a finished order pops back to home.
        center->postNotificationName(AppNotifications::kOrderCanceled);
        QVERIFY(f.top() != f.ride.home.data());
        center->postNotificationName(AppNotifications::kOrderFinished);
        QCOMPARE(f.top(), f.ride.home.data());

        home->pushViewControllerAnimated(new OrderView(ScreensOnTop::Kind::Conversation, "7001"), false);
        // A filed booking over a conversation replaces it with the history screen, leaving home
        // and history on the stack.
        center->postNotificationName(AppNotifications::kOrderHang);
        f.settle();
        QCOMPARE(f.trip.made, QStringList({ "history" }));
        QCOMPARE(dynamic_cast<OrderScreen*>(f.top())->orderScreenKind(), ScreensOnTop::Kind::History);
        QCOMPARE(home->viewControllers().size(), 2);
        // A second filed notice while the history is on top makes no second history screen; the
        // stack stays at two.
        center->postNotificationName(AppNotifications::kOrderHang);
        f.settle();
        QCOMPARE(f.trip.made, QStringList({ "history" }));
        QCOMPARE(home->viewControllers().size(), 2);
    }

    void aSignInNotKeptStaysMarkedUntilItsToastIsOnTheWindow_data()
    {
        // earlierRun says whether the mark was left on disk by a last run or set by a refused
        // keychain in this run; before says what precedes the toast.
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<QString>("before");
        QTest::newRow("the last run's, the window's first toast") << true << "nothing";
        QTest::newRow("the last run's, behind another toast of the window") << true << "window toast";
        QTest::newRow("the last run's, behind the toast of a screen that leaves") << true << "screen toast";
        QTest::newRow("the last run's, the window off screen until it has faded in") << true << "off screen";
        QTest::newRow("this run's, the window's first toast") << false << "nothing";
        QTest::newRow("this run's, behind another toast of the window") << false << "window toast";
    }

    // A sign-in the keychain did not keep (the last run's, or this run's) is told with a toast on the window, and stays
    // marked for the next start to tell until that toast has been drawn whole on the window on screen: not while it
    // waits behind another toast, nor while it fades in or its window is off screen. It comes once in the run.
    void aSignInNotKeptStaysMarkedUntilItsToastIsOnTheWindow()
    {
        QFETCH(bool, earlierRun);
        QFETCH(QString, before);
        Fixture f;
        TestEnvironment& env = f.service.env();
        const QString mark = QStringLiteral("keychain_session_undecided");
        // Flushes defaults and reads the property-list file from disk, so it sees what the next
        // start would read, not the value held in memory.
        const auto markOnDisk = [&env, &mark] {
            env.defaults().synchronize();
            return PropertyList::readDictionaryFile(env.defaults().filePath()).value_or(QVariantMap()).contains(mark);
        };
        if (earlierRun) {
            // The mark is written and flushed before launch, as a last run would have left it.
            env.defaults().setObjectForKey(QStringLiteral("1999999"), mark);
            QVERIFY(env.defaults().synchronize());
        }
        f.launch();
        Window* window = f.delegate->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (!earlierRun) {
            QVERIFY(f.answered());
            // The keychain refuses, so the sign-in of 1002 succeeds but ends in the
            // SignedInNotKept state.
            env.keychain().setAnswering(MemoryKeychain::Answering::Refusing);
            QVERIFY(f.account().signInSucceeded({ QStringLiteral("1002"), QStringLiteral("token-1002"), 3, {} }));
            QVERIFY(waitUntil(
                [&f] { return f.account().sessionState().session == SessionLife::Session::SignedInNotKept; }));
        }
        // The mark is still on disk here, before any toast has been drawn.
        QVERIFY2(markOnDisk(), "the mark went when the notice was posted");
        QPointer<QWidget> screen;
        if (before == "window toast") {
            CnToastView::toastInViewWithText(window, QStringLiteral("登录失败"));
        } else if (before == "screen toast") {
            // A child widget covering the window carries its own toast; it is deleted at 1000 ms.
            screen = new QWidget(window);
            screen->resize(window->size());
            screen->show();
            CnToastView::toastInViewWithText(screen, QStringLiteral("网络异常，请检查"));
        } else if (before == "off screen") {
            // The window is hidden and shown again at 1000 ms, so the toast cannot count as drawn
            // while off screen.
            window->hide();
        }
        const QString text = QString::fromUtf8(
            earlierRun ? AppDelegate::kEarlierSessionNotKeptText : AppDelegate::kSessionNotKeptText);
        // Distinct toasts carrying the text; exactly one is expected in the whole run.
        QSet<CnToastView*> told;
        bool drawnWhole = false;
        // Steps of 10 ms for at most 8000 ms, ending early once the mark has left the disk.
        for (int ms = 0; ms <= 8000 && markOnDisk(); ms += 10) {
            if (ms == 1000 && screen)
                delete screen;
            if (ms == 1000 && before == "off screen")
                window->show();
            for (CnToastView* toast : CnToastView::queuedToasts()) {
                if (toast->textLabel()->text() != text)
                    continue;
                told.insert(toast);
                // Seen whole only when the toast is visible, belongs to this window, the window is
                // exposed, and its alpha has reached 1.0, that is after the fade-in.
                drawnWhole = drawnWhole
                    || (toast->isVisible() && toast->window() == window && window->windowHandle()->isExposed()
                        && View::alpha(toast) == 1.0);
            }
            // Runs painting and pending work, which is where the mark may be removed.
            QCoreApplication::processEvents();
            // drawnWhole was taken before this step's events ran, so the mark may only go after a
            // step in which the toast was already seen whole.
            QVERIFY2(markOnDisk() || drawnWhole,
                qPrintable(QStringLiteral("the mark went at %1 ms, before the toast was on the window").arg(ms)));
            f.clock().advance(10);
        }
        // The mark is gone within the 8000 ms.
        QVERIFY(!markOnDisk());
        QCOMPARE(told.size(), 1);
    }

    // Only the answer to a message sent through the messenger is passed on, with its code.
    void messengerAnswers()
    {
        Fixture f;
        f.launch();
        // A request from the messenger posts nothing, and neither does a response of another kind.
        f.delegate->messengerRequestReceived({ MessengerRequest::Kind::ShowMessage });
        f.delegate->messengerResponseReceived({ MessengerResponse::Kind::Other, 0 });
        QVERIFY(f.posted.isEmpty());
        // Only a send-message response posts kWeixinShare, carrying the code -2 under
        // kShareResultKey and the delegate as its object.
        f.delegate->messengerResponseReceived({ MessengerResponse::Kind::SendMessage, -2 });
        QCOMPARE(f.postedNames(), QStringList({ AppNotifications::kWeixinShare }));
        QCOMPARE(f.posted.first().userInfo.value(AppNotifications::kShareResultKey), QVariant(-2));
        QCOMPARE(f.posted.first().object.data(), f.delegate.get());
    }

    // Failures of the app's own requests: network trouble shows nothing, a rejected session signs out.
    void ownRequestFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("posted");
        // A raw 503 text reply and a refusal with code 1002 post nothing; code 2001 posts
        // kInvalidToken.
        QTest::newRow("network trouble") << ScriptedReply::raw("down", "text/plain", 503) << QStringList {};
        QTest::newRow("refused") << ScriptedReply::code(ServiceCommand::CheckUpdate, 1002) << QStringList {};
        QTest::newRow("session rejected") << ScriptedReply::code(ServiceCommand::CheckUpdate, 2001)
                                          << QStringList { AppNotifications::kInvalidToken };
    }

    void ownRequestFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, posted);
        Fixture f;
        f.launch();
        // Waits out the start's own requests so only the scripted CheckUpdate is observed.
        QVERIFY(f.answered());
        f.service.service().setReply(ServiceCommand::CheckUpdate, reply);
        f.delegate->checkForUpdate(QStringLiteral("北京"));
        QVERIFY(f.answered());
        QCOMPARE(f.postedNames(), posted);
        // An alert appears exactly when a notice was posted: none for the first two rows and one
        // for a rejected session.
        QVERIFY(AlertView::visibleAlerts().size() == posted.size());
    }
};

// Builds main, which creates the application and runs the test object's slots.
QTEST_MAIN(TestAppDelegateSession)
#include "tst_appdelegatesession.moc"
