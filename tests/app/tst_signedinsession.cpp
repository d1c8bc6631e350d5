/*
 * Tests SignedInSession against a local test service and a local push server: each test builds a
 * fresh Fixture, drives the session through calls such as loginOk, logOut, setUserNickName and
 * invalidToken, and checks what the recording screens, address memory, store, defaults and posted
 * notifications show afterwards. The Fixture installs shared instances and delegates before any
 * session call and removes them in its destructor. Replies are scripted per command, and a held
 * reply lets a test change who is signed in before the answer arrives. Time moves only when a test
 * advances the manual scheduler, so delays are checked at their exact edges.
 */
#include "app/AppLifecycle.h"
#include "app/AppNotifications.h"
#include "app/MessageRinger.h"
#include "app/PassengerData.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/SignedInSession.h"
#include "app/SignedInSessionDelegate.h"
#include "app/StoreOperations.h"
#include "app/store/FetchRequest.h"
#include "foundation/net/QVSockCenter.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/NotificationCenter.h"
#include "tests/app/RecordingAddressMemory.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/LogLines.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QTest>

using namespace lantu;

namespace {

// The passenger every Fixture signs in; tests compare the account's uid with it to decide whether
// a late answer should have been kept.
const QString kUid = QStringLiteral("1001");

// The screens as the session asks for them, and each step in the order it came.
class RecordingScreens final : public SignedInSessionDelegate
{
public:
    // Returned as is by screensOnTop; tests set it before logOut to choose what is on screen
    // during the sign-out.
    ScreensOnTop screens;
    // Set by showAlert and recomputed by showHomeSignedOut, so after a sign-out it stays true only
    // if some recorded alert has outlivesSignOut. This mimics a sign-out closing the other alerts.
    bool alertUp = false;
    // One label per delegate call, in call order: "in, new" or "in", "out, waiting" or "out",
    // "marked out", "refresh" and "alert".
    QStringList steps;
    // Every alert shown, including those a later sign-out counts as closed.
    QList<AppAlert> alerts;
    QStringList toasts;

    ScreensOnTop screensOnTop() const override { return screens; }
    void showHomeSignedIn(bool newRegistUser) override { steps.append(newRegistUser ? "in, new" : "in"); }
    void showHomeSignedOut(bool waitingScreenUp) override
    {
        steps.append(waitingScreenUp ? "out, waiting" : "out");
        alertUp = std::any_of(alerts.cbegin(), alerts.cend(), [](const AppAlert& a) { return a.outlivesSignOut; });
    }
    void markHomeSignedOut() override { steps.append("marked out"); }
    void refreshQuickCallTaxiView() override { steps.append("refresh"); }
    // takenOverSessionWithAnAlertUp sets alertUp directly, so an alert counts as up without any
    // entry in alerts.
    bool isAlertUp() const override { return alertUp; }
    void showAlert(const AppAlert& alert) override
    {
        alerts.append(alert);
        steps.append("alert");
        alertUp = true;
    }
    void showSharedToast(const QString& text) override { toasts.append(text); }
};

// The session with a store of its own, the push session against a local push server, the local test service,
// a signed-in passenger and recording screens and address memory; what it posts is written down.
struct Fixture
{
    // Members are built in declaration order and several take references to earlier ones. The
    // store needs the service's root, lifecycle needs tasks, push and store, and the session needs
    // store, push and events, so reordering them would hand over unbuilt objects.
    LocalServiceFixture service;
    LocalPushServer pushServer;
    QVSockCenter socket;
    IdleTimer idle;
    StoreOperations store { service.env().root() + QStringLiteral("/data.sqlite") };
    PushSession push { {} };
    BackgroundTasks tasks;
    AppLifecycle lifecycle { tasks, push, store };
    MessageRinger ringer { lifecycle };
    PushedEvents events { store, lifecycle, ringer };
    RecordingScreens screens;
    RecordingAddressMemory<AddressMemory> memory;
    // A bare object used only as the notifications' sender; nicknameReplies checks that the posted
    // notification carries it.
    QObject sender;
    SignedInSession session { store, push, events };
    QObject observer;
    // Only notifications of the two names registered in the constructor are collected here.
    QList<Notification> posted;

    Fixture()
    {
        // Port 0 lets the server pick a free port; the settings override then points the push
        // session at that port.
        pushServer.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(pushServer.port()));
        // The shared socket center and idle timer are installed before any session call and
        // cleared again in the destructor, so no test sees another test's instances.
        QVSockCenter::setSharedInstance(&socket);
        IdleTimer::setInstance(&idle);
        session.setDelegate(&screens);
        session.setAddressMemory(&memory);
        session.setNotificationSender(&sender);
        events.setNotificationSender(&sender);
        // The passenger is signed in before any test body runs, so each test starts with kUid and
        // its token.
        service.signInAndKeep(kUid, QStringLiteral("token-1001"), 3);
        // Zeroed after the sign-in above, so tests count only the forgets their own calls cause.
        memory.forgotten = 0;
        // Only these two names are observed, so postedNames compares against them alone.
        for (const QString& name : { AppNotifications::kNameSet, AppNotifications::kInvalidToken })
            NotificationCenter::defaultCenter()->addObserver(
                &observer, name, [this](const Notification& n) { posted.append(n); });
    }
    ~Fixture()
    {
        // The push socket is stopped and the globals are unhooked first, so nothing still points
        // at members while they are destroyed.
        push.stopTcpSocket();
        session.setDelegate(nullptr);
        IdleTimer::setInstance(nullptr);
        QVSockCenter::setSharedInstance(nullptr);
    }

    CnLoginInfo& account() { return service.env().loginInfo(); }
    LocalStore& db() { return *store.managedObjectContext(); }
    ManualScheduler& clock() { return service.env().scheduler(); }
    UserDefaults& defaults() { return service.env().defaults(); }
    // True once the engine has no requests outstanding; tests call it before checking anything
    // that depends on a reply.
    bool answered()
    {
        return waitUntil([this] { return service.engine().requestArray().isEmpty(); });
    }
    // How many times the local service received the command; downloads are expected exactly once
    // or not at all.
    int received(ServiceCommand cmd) { return int(service.service().receivedCommand(cmd).size()); }
    QStringList postedNames() const
    {
        QStringList names;
        for (const Notification& n : posted)
            names.append(n.name);
        return names;
    }
    // Counts HistroyList rows whose Orderid is the assistant's fixed id; a second sign-in must
    // leave this at 1.
    int assistantRows()
    {
        FetchRequest request(HistroyList::entityDescription());
        request.equal(HistroyList::Orderid, HistroyList::kAssistantOrderId);
        return int(db().fetch<HistroyList>(request).size());
    }
    // Makes an order row for kUid, with an optional driver, and saves it so later fetches and the
    // session see it.
    std::shared_ptr<HistroyList> order(const QString& orderId, const QString& driverId = QString())
    {
        auto row = makeOrder(db(), orderId, kUid, driverId);
        db().save();
        return row;
    }
};

// One home place under "homecfg". It is used both as the scripted reply and as the expected stored
// value, so the comparisons are exact.
QVariantMap quickPlaces()
{
    const QVariantList home { QVariantMap { { "lat", 39.9 }, { "lng", 116.4 }, { "addr", "家" }, { "desc", "" } } };
    return { { "homecfg", home } };
}

} // namespace

class TestSignedInSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The push session opens, the assistant's conversation is made with its fixed values, and what is not
    // stored of the address memory is downloaded and kept.
    void signingInOpensTheSession()
    {
        Fixture f;
        // Replies are scripted before loginOk so they are in place when the requests go out.
        f.service.service().setReply(ServiceCommand::DownloadMyFromTo,
            ScriptedReply::code(ServiceCommand::DownloadMyFromTo, 0, {},
                QVariantMap { { "fromarray", QVariantList { "a" } }, { "toarray", QVariantList { "b" } } }));
        f.service.service().setReply(ServiceCommand::DownloadQuickTaxi,
            ScriptedReply::code(ServiceCommand::DownloadQuickTaxi, 0, {}, quickPlaces()));
        f.session.loginOk(true);
        // This is checked before any reply is handled: the home step comes at once, while
        // "refresh" only appears after the downloads are answered (see the later compare of
        // steps).
        QCOMPARE(f.screens.steps, QStringList({ "in, new" }));
        QVERIFY(f.push.tcpActive());
        const auto row = f.store.histroyItemForOrderId(HistroyList::kAssistantOrderId);
        QVERIFY(row);
        QCOMPARE(row->userid(), kUid);
        QCOMPARE(row->driverid(), HistroyList::kAssistantOrderId);
        QCOMPARE(row->drivername(), QStringLiteral("岚途小助手"));
        QCOMPARE(row->taxino(), QStringLiteral("岚途小助手"));
        QCOMPARE(row->drivermobile(), ServiceSettings::hotline());
        // The manual clock has not moved since the sign-in, so the row's date equals the current
        // seconds exactly.
        QCOMPARE(row->orderdate(), f.clock().nowSeconds());
        QCOMPARE(row->driverlevel(), 100.0);
        QCOMPARE(row->driverlevelup(), 100.0);
        QCOMPARE(row->integrity(), 100.0);
        QVERIFY(f.answered());
        QCOMPARE(f.memory.from, QVariant(QVariantList { "a" }));
        QCOMPARE(f.memory.to, QVariant(QVariantList { "b" }));
        // memory.quick holds an optional inside an optional; the compare expects both levels set,
        // with quickPlaces() inside.
        QCOMPARE(f.memory.quick, std::optional(std::optional(quickPlaces())));
        QCOMPARE(f.screens.steps, QStringList({ "in, new", "refresh" }));
        // The push connection is asynchronous, hence the wait rather than a direct check.
        QVERIFY(waitUntil([&] { return f.pushServer.hasClient(); }));
    }

    // A second entry makes no second assistant row and no second push connection.
    void signingInAgainRepeatsNothing()
    {
        Fixture f;
        // With nothing to download, the only work left is the assistant row and the push
        // connection.
        f.memory.needAddr = f.memory.needQuick = false;
        f.session.loginOk(false);
        // The first connection must exist before the second loginOk, so a second connection made
        // by it would be counted.
        QVERIFY(waitUntil([&] { return f.pushServer.connectionCount() == 1; }));
        f.session.loginOk(false);
        QCOMPARE(f.assistantRows(), 1);
        QCOMPARE(f.screens.steps, QStringList({ "in", "in" }));
        QVERIFY(f.answered());
        QCOMPARE(f.pushServer.connectionCount(), 1);
    }

    void downloadsOnlyWhatIsMissing_data()
    {
        QTest::addColumn<bool>("needAddr");
        QTest::addColumn<bool>("needQuick");
        QTest::newRow("both") << true << true;
        QTest::newRow("histories") << true << false;
        QTest::newRow("quick-call places") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void downloadsOnlyWhatIsMissing()
    {
        QFETCH(bool, needAddr);
        QFETCH(bool, needQuick);
        Fixture f;
        f.memory.needAddr = needAddr;
        f.memory.needQuick = needQuick;
        f.session.loginOk(false);
        QVERIFY(f.answered());
        // Each download is requested exactly once when it is needed and never otherwise.
        QCOMPARE(f.received(ServiceCommand::DownloadMyFromTo), needAddr ? 1 : 0);
        QCOMPARE(f.received(ServiceCommand::DownloadQuickTaxi), needQuick ? 1 : 0);
    }

    void aDownloadForAPassengerWhoLeftIsDropped_data()
    {
        QTest::addColumn<QString>("passengerThen");
        // An empty uid stands for nobody signed in; the token is then emptied too.
        QTest::newRow("signed out") << "";
        QTest::newRow("another passenger signed in") << "1002";
        QTest::newRow("still the same passenger") << kUid;
    }

    // The histories and places a sign-in asked for are kept only while the passenger they were asked for is the one
    // signed in when they come: nobody else's memory is filled with them.
    void aDownloadForAPassengerWhoLeftIsDropped()
    {
        QFETCH(QString, passengerThen);
        Fixture f;
        for (const ServiceCommand cmd : { ServiceCommand::DownloadMyFromTo, ServiceCommand::DownloadQuickTaxi }) {
            // Held replies stay with the service until releaseHeld, so the account can be switched
            // while both downloads are pending.
            ScriptedReply held = ScriptedReply::code(cmd, 0, {},
                cmd == ServiceCommand::DownloadQuickTaxi ? QVariant(quickPlaces())
                                                         : QVariant(QVariantMap { { "fromarray", QVariantList { "a" } },
                                                             { "toarray", QVariantList { "b" } } }));
            held.hold = true;
            f.service.service().setReply(cmd, held);
        }
        f.session.loginOk(false);
        // Both requests are known to have gone out under kUid before the account changes.
        QVERIFY(waitUntil([&] { return f.service.service().heldCount() == 2; }));
        f.account().setUid(passengerThen);
        f.account().setToken(passengerThen.isEmpty() ? QString() : QStringLiteral("token-") + passengerThen);
        f.service.service().releaseHeld();
        QVERIFY(f.answered());
        // Only the "still the same passenger" row keeps anything; memory.from and memory.quick
        // being set are the signs that something was stored.
        const bool kept = passengerThen == kUid;
        QCOMPARE(f.memory.from.isValid(), kept);
        QCOMPARE(f.memory.quick.has_value(), kept);
    }

    // Every answer ends the waiting name. A confirmation is the account's only while the passenger who sent
    // the name is still the one signed in ("passenger": who is signed in when the answer comes, empty when
    // nobody is); every failure is the nickname's, network trouble included.
    void nicknameReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("passenger");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("posted");
        // Code 0 is success; the held copy is used for rows that switch passenger before the
        // answer.
        const ScriptedReply ok = ScriptedReply::code(ServiceCommand::SetName, 0);
        ScriptedReply held = ok;
        held.hold = true;
        const QStringList nameSet { AppNotifications::kNameSet };
        const QStringList invalidToken { AppNotifications::kInvalidToken };
        // For example, "stored": success for kUid with the name pending stores 小李, shows the
        // success toast and posts kNameSet. "stored, no name pending" still toasts and posts, but
        // the name stays 老王.
        QTest::newRow("stored") << ok << true << kUid << "小李"
                                << "修改昵称成功" << nameSet;
        QTest::newRow("stored, no name pending") << ok << false << kUid << "老王"
                                                 << "修改昵称成功" << nameSet;
        QTest::newRow("stored after signing out") << held << true << ""
                                                  << "老王"
                                                  << "" << QStringList {};
        QTest::newRow("stored after another passenger signed in") << held << true << "1002"
                                                                  << "老王"
                                                                  << "" << QStringList {};
        // 3025 is refused: only the failure toast, nothing posted.
        QTest::newRow("refused") << ScriptedReply::code(ServiceCommand::SetName, 3025, "不允许") << true << kUid
                                 << "老王"
                                 << "修改昵称失败" << QStringList {};
        // 2001 and -3 both post kInvalidToken and show no toast.
        QTest::newRow("session rejected")
            << ScriptedReply::code(ServiceCommand::SetName, 2001) << true << kUid << "老王"
            << "" << invalidToken;
        QTest::newRow("session rejected, -3")
            << ScriptedReply::code(ServiceCommand::SetName, -3) << true << kUid << "老王"
            << "" << invalidToken;
        // The HTTP 503, reply code 3 and a reply that is not JSON all end silently: no toast,
        // nothing posted, name unchanged.
        QTest::newRow("network trouble") << ScriptedReply::raw("down", "text/plain", 503) << true << kUid << "老王"
                                         << "" << QStringList {};
        QTest::newRow("network trouble in the reply code")
            << ScriptedReply::code(ServiceCommand::SetName, 3) << true << kUid << "老王"
            << "" << QStringList {};
        QTest::newRow("garbled reply") << ScriptedReply::raw("not json", "text/plain") << true << kUid << "老王"
                                       << "" << QStringList {};
    }

    void nicknameReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, pending);
        QFETCH(QString, passenger);
        QFETCH(QString, storedName);
        QFETCH(QString, toast);
        QFETCH(QStringList, posted);
        Fixture f;
        // The stored name starts as 老王, so a storedName of 老王 means the answer changed nothing.
        f.account().setPersonInfo(QVariantMap { { "name", "老王" }, { "countrycode", "86" } });
        f.service.service().setReply(ServiceCommand::SetName, reply);
        f.session.setUserNickName(QStringLiteral("小李"));
        // The requested name becomes the pending name as soon as the call is made, before any
        // answer.
        QCOMPARE(f.account().tmpName(), QStringLiteral("小李"));
        // Clearing it here makes the answer find no name pending.
        if (!pending)
            f.account().setTmpName(QString());
        // These rows use the held reply: the request is seen held, the passenger logs out, another
        // may sign in, and only then does the answer arrive.
        if (passenger != kUid) {
            QVERIFY(waitUntil([&] { return f.service.service().heldCount() == 1; }));
            f.session.logOut();
            if (!passenger.isEmpty())
                f.service.signIn(passenger, QStringLiteral("token-") + passenger, 4);
            f.service.service().releaseHeld();
        }
        QVERIFY(f.answered());
        // Whatever the outcome, the request carried the new name 小李.
        QCOMPARE(f.service.service().receivedCommand(ServiceCommand::SetName).value(0).params.value("name").toString(),
            QStringLiteral("小李"));
        QCOMPARE(f.account().uid(), passenger);
        QCOMPARE(f.account().personInfo()->value("name").toString(), storedName);
        QCOMPARE(f.screens.toasts, toast.isEmpty() ? QStringList() : QStringList { toast });
        QCOMPARE(f.postedNames(), posted);
        if (!posted.isEmpty())
            QCOMPARE(f.posted.first().object.data(), &f.sender);
        // Every row ends with no pending name, failures and late answers included.
        QVERIFY(f.account().tmpName().isEmpty());
    }

    // The downloads' failures show nothing beyond the common rules, and neither they nor places that are no
    // dictionary change what is stored.
    void downloadFailures_data()
    {
        QTest::addColumn<ServiceCommand>("cmd");
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QStringList>("posted");
        // An empty map is the result for rows where only the code matters.
        const QVariant none = QVariantMap();
        QTest::newRow("histories, refused") << ServiceCommand::DownloadMyFromTo << 1002 << none << QStringList {};
        QTest::newRow("histories, session rejected")
            << ServiceCommand::DownloadMyFromTo << -3 << none << QStringList { AppNotifications::kInvalidToken };
        QTest::newRow("places, refused") << ServiceCommand::DownloadQuickTaxi << 1002 << none << QStringList {};
        // Code 3 is the same code the nickname test treats as network trouble; here too nothing is
        // posted or stored.
        QTest::newRow("places, code in the network range")
            << ServiceCommand::DownloadQuickTaxi << 3 << none << QStringList {};
        // Success codes carrying a list, a text or null leave the places unstored, just as a
        // failure would.
        QTest::newRow("places that are a list")
            << ServiceCommand::DownloadQuickTaxi << 0 << QVariant(QVariantList { quickPlaces() }) << QStringList {};
        QTest::newRow("places that are a text")
            << ServiceCommand::DownloadQuickTaxi << 0 << QVariant(QStringLiteral("homecfg")) << QStringList {};
        QTest::newRow("places that are null")
            << ServiceCommand::DownloadQuickTaxi << 0 << QVariant::fromValue(nullptr) << QStringList {};
    }

    void downloadFailures()
    {
        QFETCH(ServiceCommand, cmd);
        QFETCH(int, code);
        QFETCH(QVariant, result);
        QFETCH(QStringList, posted);
        Fixture f;
        // Only the download under test is requested, so only its reply shapes the outcome.
        f.memory.needAddr = cmd == ServiceCommand::DownloadMyFromTo;
        f.memory.needQuick = cmd == ServiceCommand::DownloadQuickTaxi;
        f.service.service().setReply(cmd, ScriptedReply::code(cmd, code, {}, result));
        f.session.loginOk(false);
        QVERIFY(f.answered());
        QCOMPARE(f.postedNames(), posted);
        QVERIFY(!f.memory.from.isValid());
        QVERIFY(!f.memory.quick);
        // No "refresh" follows "in" here, unlike the successful download in
        // signingInOpensTheSession.
        QCOMPARE(f.screens.steps, QStringList({ "in" }));
    }

    // What is on screen decides whether the order is kept for the next sign-in; the sign-out itself is the same.
    void signingOutKeepsAWaitingOrder_data()
    {
        QTest::addColumn<ScreensOnTop>("screens");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("step");
        // The waiting screen presented modally inside a navigation screen for order 7001; the
        // other cases are built from it.
        const ScreensOnTop waiting { .presentsModally = true,
            .presentedIsNavigation = true,
            .kind = ScreensOnTop::Kind::Waiting,
            .orderId = "7001" };
        ScreensOnTop conversation = waiting;
        conversation.kind = ScreensOnTop::Kind::Conversation;
        ScreensOnTop pushedWaiting = waiting;
        // The same waiting screen, but pushed rather than presented, which is not enough to keep
        // the order.
        pushedWaiting.presentsModally = pushedWaiting.presentedIsNavigation = false;
        // The order is kept only while the presented waiting screen is up and no driver has taken
        // it. A voice order also keeps its audio path, and "waiting, driver came" still reports
        // "out, waiting" without keeping anything.
        QTest::newRow("waiting, text order") << waiting << ""
                                             << "" << true << "out, waiting";
        QTest::newRow("waiting, voice order") << waiting << ""
                                              << "/tmp/order.amr" << true << "out, waiting";
        QTest::newRow("waiting, driver came") << waiting << "8001"
                                              << "" << false << "out, waiting";
        QTest::newRow("conversation") << conversation << "8001"
                                      << "" << false << "out";
        QTest::newRow("waiting screen not presented") << pushedWaiting << ""
                                                      << "" << false << "out";
        QTest::newRow("home") << ScreensOnTop {} << ""
                              << "" << false << "out";
    }

    void signingOutKeepsAWaitingOrder()
    {
        QFETCH(ScreensOnTop, screens);
        QFETCH(QString, driver);
        QFETCH(QString, audio);
        QFETCH(bool, kept);
        QFETCH(QString, step);
        Fixture f;
        f.session.loginOk(false);
        QVERIFY(f.answered());
        // The row's driver, if any, decides whether the order still counts as waiting.
        f.order("7001", driver);
        f.store.setCurrentActiveOrderId("7001");
        f.account().setOrderInfo({ { "from", "国贸" }, { "to", "西单" } });
        f.account().setAudioFile(audio);
        // Starts false so the later check shows the sign-out sets it only when the order is kept.
        f.push.setCheckUnDealledOrder(false);
        f.screens.screens = screens;
        // Cleared so only the sign-out's own steps are compared.
        f.screens.steps.clear();

        f.session.logOut();
        QCOMPARE(f.screens.steps, QStringList({ step, "refresh" }));
        QCOMPARE(
            f.defaults().stringForKey(StoreOperations::kOrderIdForLaunch), kept ? QStringLiteral("7001") : QString());
        QCOMPARE(f.defaults().dictionaryForKey(StoreOperations::kOrderInfoForLaunch).value("to").toString(),
            kept ? QStringLiteral("西单") : QString());
        // The audio key exists only when the order is kept and it was a voice order.
        QCOMPARE(f.defaults().contains(StoreOperations::kOrderAudioForLaunch), kept && !audio.isEmpty());
        QCOMPARE(f.push.checkUnDealledOrder(), kept);
        // These checks are the same in every row: push closed, account emptied, memory forgotten
        // once.
        QVERIFY(!f.push.tcpActive());
        QVERIFY(f.account().uid().isEmpty());
        QVERIFY(f.account().token().isEmpty());
        QCOMPARE(f.memory.forgotten, 1);
        // After a restart the uid is still empty, so the sign-out reached stored state, not just
        // memory.
        f.service.env().restart();
        QVERIFY(f.service.env().loginInfo().uid().isEmpty());
    }

    // Nothing of the passenger who leaves reaches the next one: an acceptance parked while a kept order was
    // about to be shown again is dropped, not handled.
    void signingOutForgetsThePassenger()
    {
        Fixture f;
        // 7001 is waiting without a driver; 7002 already has driver 8002 and becomes the last
        // accepted order.
        const auto waiting = f.order("7001");
        const auto accepted = f.order("7002", "8002");
        f.store.setCurrentActiveOrderId("7001");
        // While waiting for present, acceptances are parked; both, including one for the unknown
        // 7009, are parked, as the size check shows.
        f.store.setWaitingForPresent(true);
        f.events.onDriverComing(ScriptedDriver::acceptanceResult("7001", ScriptedDriver::Driver()));
        f.events.onDriverComing(ScriptedDriver::acceptanceResult("7009", ScriptedDriver::Driver()));
        f.events.setLastAcceptedDateOrder(accepted);
        QCOMPARE(f.events.unHandledAcceptOrderArray().size(), 2);

        f.session.logOut();
        QVERIFY(f.events.unHandledAcceptOrderArray().isEmpty());
        QVERIFY(!f.events.lastAcceptedDateOrder());
        QVERIFY(f.store.currentActiveOrderId().isEmpty());
        QVERIFY(!f.store.waitingForPresent());
        // The parked acceptance was never applied to 7001.
        QVERIFY(waiting->driverid().isEmpty());
        // Advancing by the present delay would fire a pending present; afterwards nothing for 7001
        // is left unhandled.
        f.clock().advance(StoreOperations::kPresentDelayMs);
        QVERIFY(!f.events.hasUnHandledAcceptOrder("7001"));
    }

    void startingSignedOutSetsTheMemoryAside_data()
    {
        QTest::addColumn<QString>("nextUid");
        QTest::addColumn<int>("putBack");
        // The memory set aside is put back once for the same passenger and not at all for another.
        QTest::newRow("the same passenger signs in") << kUid << 1;
        QTest::newRow("another passenger signs in") << "1002" << 0;
    }

    // The keychain did not give the stored session: home shows the passenger signed out where it stands (what the
    // passenger opened meanwhile stays), and the stored passenger's address memory is set aside, home redrawing its
    // quick-call buttons without it. That passenger's own sign-in in this run puts it back; another passenger's
    // starts without it, and it is gone.
    void startingSignedOutSetsTheMemoryAside()
    {
        QFETCH(QString, nextUid);
        QFETCH(int, putBack);
        Fixture f;
        const QVariantMap records { { QStringLiteral("QuickCallTaxiLocation"), quickPlaces() } };
        f.memory.records = records;
        // A refusing keychain plus a restart and load leaves the account unable to restore its
        // session. The two warnings are expected, and QTest fails the test if either is not
        // emitted.
        f.service.env().keychain().setAnswering(MemoryKeychain::Answering::Refusing);
        f.service.env().restart();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        f.account().load();
        f.session.startSignedOut();
        // The first refresh is followed by marking home signed out and redrawing the quick-call
        // buttons.
        QCOMPARE(f.screens.steps, QStringList({ "refresh", "marked out", "refresh" }));
        QCOMPARE(f.memory.forgotten, 1);
        // The aside owner key records whose memory was set aside.
        QCOMPARE(f.defaults().stringForKey(PassengerData::kAsideOwnerKey), kUid);

        // Reset so the count below reflects only the sign-in that follows.
        f.memory.forgotten = 0;
        f.account().signInSucceeded({ nextUid, QStringLiteral("token-") + nextUid, 3, QString() });
        QCOMPARE(f.memory.forgotten, 1);
        QCOMPARE(f.memory.putBack.size(), putBack);
        if (putBack)
            QCOMPARE(f.memory.putBack.first(), records);
        // The aside key is cleared whichever passenger signs in, and the owner key moves to the
        // new passenger.
        QVERIFY(!f.defaults().contains(PassengerData::kAsideOwnerKey));
        QCOMPARE(f.defaults().stringForKey(PassengerData::kOwnerKey), nextUid);
    }

    // Only a log-out that ends a session of this run says so in the log: the start-up's log-out with nobody
    // signed in does not, nor does the second of two, while the account screen's, which empties the account
    // first, does.
    void signOutIsLoggedOncePerSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("accountEmptied");
        QTest::addColumn<int>("logOuts");
        QTest::addColumn<QStringList>("lines");
        const QStringList signingOut { QStringLiteral("signing out") };
        // Each signed-in row logs exactly one line, even with two log-outs; the row where nobody
        // signed in logs nothing.
        QTest::newRow("a passenger") << true << false << 1 << signingOut;
        QTest::newRow("from the account screen") << true << true << 1 << signingOut;
        QTest::newRow("twice in a row") << true << false << 2 << signingOut;
        QTest::newRow("nobody signed in") << false << true << 1 << QStringList();
    }

    void signOutIsLoggedOncePerSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, accountEmptied);
        QFETCH(int, logOuts);
        Fixture f;
        if (signedIn)
            f.session.loginOk(false);
        if (accountEmptied)
            f.account().reset();
        LogLines log("lantu.app");
        for (int i = 0; i < logOuts; ++i)
            f.session.logOut();
        // QTEST compares the captured lines with the row's "lines" column.
        QTEST(log.lines(), "lines");
    }

    // A burst of notices shows one alert, and each signs out half a second after it came.
    void takenOverSessionSignsOutLater()
    {
        Fixture f;
        f.session.loginOk(false);
        QVERIFY(f.answered());
        f.screens.steps.clear();
        // With D = kInvalidTokenLogOutDelayMs, the first notice comes at 0 ms and two more at 100
        // ms; only the first shows an alert.
        f.session.invalidToken();
        f.clock().advance(100);
        f.session.invalidToken();
        f.session.invalidToken();
        QCOMPARE(f.screens.alerts.size(), 1);
        QCOMPARE(f.screens.alerts.first().title, QStringLiteral("提示"));
        QCOMPARE(f.screens.alerts.first().message, QStringLiteral("您的账号已在其他地方登录，您将下线"));
        QCOMPARE(f.screens.alerts.first().cancelButtonTitle, QStringLiteral("确定"));
        QCOMPARE(f.screens.alerts.first().tag, 0);
        QVERIFY(f.screens.alerts.first().outlivesSignOut);
        // At D - 1 ms nobody has signed out yet: uid and push connection are unchanged.
        f.clock().advance(SignedInSession::kInvalidTokenLogOutDelayMs - 101);
        QCOMPARE(f.account().uid(), kUid);
        QVERIFY(f.push.tcpActive());
        // At D ms the first notice's sign-out runs: alert, out, refresh.
        f.clock().advance(1);
        QVERIFY(f.account().uid().isEmpty());
        QCOMPARE(f.screens.steps, QStringList({ "alert", "out", "refresh" }));
        // At D + 100 ms the other two notices each sign out again, adding "out" and "refresh", yet
        // memory is forgotten only once and no further alert appears.
        f.clock().advance(100);
        QCOMPARE(f.screens.steps, QStringList({ "alert", "out", "refresh", "out", "refresh", "out", "refresh" }));
        QCOMPARE(f.memory.forgotten, 1);
        QCOMPARE(f.screens.alerts.size(), 1);
        QVERIFY(!f.push.tcpActive());
    }

    // An alert that is up already keeps the notice's own from showing; the sign-out still follows.
    void takenOverSessionWithAnAlertUp()
    {
        Fixture f;
        // The alert is marked up directly; the notice then adds no alert, and the sign-out still
        // happens after the full delay.
        f.screens.alertUp = true;
        f.session.invalidToken();
        QVERIFY(f.screens.alerts.isEmpty());
        f.clock().advance(SignedInSession::kInvalidTokenLogOutDelayMs);
        QVERIFY(f.account().uid().isEmpty());
    }

    // The alert comes after the sign-out, which closes the alerts that were up, so it stays.
    void signingOutWithAnAlert_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<QString>("message");
        QTest::newRow("failed sign-in") << false << "登录失败，请重试";
        QTest::newRow("frozen account") << true << "您的账号已被冻结，禁止登录";
    }

    void signingOutWithAnAlert()
    {
        QFETCH(bool, frozen);
        QFETCH(QString, message);
        Fixture f;
        if (frozen)
            f.session.accountFreezed();
        else
            f.session.loginFailed();
        // The alert comes after "out" and "refresh", so the sign-out's recomputation of alertUp
        // does not close it even though outlivesSignOut is false.
        QCOMPARE(f.screens.steps, QStringList({ "out", "refresh", "alert" }));
        QCOMPARE(f.screens.alerts.first().message, message);
        QCOMPARE(f.screens.alerts.first().title, QStringLiteral("提示"));
        QVERIFY(!f.screens.alerts.first().outlivesSignOut);
        QVERIFY(f.account().uid().isEmpty());
    }
};

QTEST_MAIN(TestSignedInSession)
#include "tst_signedinsession.moc"
