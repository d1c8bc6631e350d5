/*
 * Drives PushedEvents, which handles a passenger's order events arriving by push, by TCP chat data
 * and by the order-state poll, and checks what each event leaves behind. Every test builds a
 * Fixture that owns a StoreOperations store, the app lifecycle, a message ringer and the
 * PushedEvents under test, with recording delegate, fetcher and presenter, and signs one passenger
 * in with the local test service. The test calls onDriverComing, onReceiveTcpData,
 * pushSessionDidReceiveEvent, getOrderStatusByHttp or checkUnHandledOrder, then checks the order
 * rows, stored chat messages, posted notifications, sound and vibration counts, and alerts. Time
 * is a manual scheduler, so every delay and timeout passes only when a test advances the clock.
 */
#include "app/AppLifecycle.h"
#include "app/AppNotifications.h"
#include "app/MediaFetcher.h"
#include "app/MessageRinger.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/PushedEventsDelegate.h"
#include "app/StoreOperations.h"
#include "app/WaitingScreenPresenter.h"
#include "foundation/AdvManager.h"
#include "foundation/net/CnAPIRequest.h"
#include "platform/Json.h"
#include "platform/LocalNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/Vibration.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QTest>

using namespace lantu;

namespace {

// The signed-in passenger: the fixture signs in as this id, every order made by Fixture::order
// belongs to it, and pollingSkipsOrders expects each poll to carry it as "pid".
const QString kUid = QStringLiteral("1001");
// Seconds, because order times are set from now(), which reads the scheduler in seconds;
// clock().advance takes milliseconds instead, as 60 * 1000 for a minute shows.
constexpr double kMinute = 60;

// Answers screensOnTop with whatever a test stored in screens, and keeps every alert and
// status-bar notice so tests can compare them in order.
class RecordingScreens final : public PushedEventsDelegate
{
public:
    ScreensOnTop screens;
    QList<AppAlert> alerts;
    // Each notice pairs its text with its count; chatMessage expects the order's driver name with
    // 2 after the row was given unread 1 and one more message arrives.
    QList<QPair<QString, quint32>> notices;

    ScreensOnTop screensOnTop() const override { return screens; }
    void showAlert(const AppAlert& alert) override { alerts.append(alert); }
    void showStatusBarNoticeCount(const QString& notice, quint32 count) override { notices.append({ notice, count }); }
};

// Keeps each result passed to downloadMedia instead of fetching anything, so
// voiceAndPicturesAreFetchedFirst can check that voice and picture messages were handed over and
// not stored; forgetPassenger does nothing.
class RecordingFetcher final : public MediaFetcher
{
public:
    QList<QVariantMap> fetched;
    void downloadMedia(const QVariantMap& result, const std::shared_ptr<HistroyList>&) override
    {
        fetched.append(result);
    }
    void forgetPassenger() override { }
};

// Keeps the order id of every waiting screen it is asked to present;
// parkedAcceptancesAfterTheKeptOrder reads this to see whether the kept order was shown again.
class RecordingPresenter final : public WaitingScreenPresenter
{
public:
    QStringList presented;
    void presentWaitingScreen(const std::shared_ptr<HistroyList>& row) override { presented.append(row->orderid()); }
};

// Builds an acceptance payload from ScriptedDriver's default driver for orderId, then applies
// extra; QVariantMap::insert replaces an existing key, so acceptance("7001", {{"did", "9009"}})
// gives the same payload with another driver id.
QVariantMap acceptance(const QString& orderId, const QVariantMap& extra = {})
{
    // The service's driver takes payments; the cases here decide that themselves.
    QVariantMap result = ScriptedDriver::acceptanceResult(orderId, ScriptedDriver::Driver());
    // With both payment keys gone, paytype stays 0 unless a test row supplies dpchannel and pay
    // itself, as the acceptanceFieldsThatDepend rows do.
    result.remove(QStringLiteral("dpchannel"));
    result.remove(QStringLiteral("pay"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

// The pushed events with a store of their own, a signed-in passenger, the local test service for the
// order-state poll, and every outside service on a recording stand-in.
struct Fixture
{
    // Members are built in declaration order, and later ones use earlier ones: the store lives
    // under service.env().root(), the lifecycle takes tasks, push and store, the ringer takes the
    // lifecycle and the events take store, lifecycle and ringer. Reordering these declarations
    // would hand a constructor an object not yet built.
    LocalServiceFixture service;
    StoreOperations store { service.env().root() + QStringLiteral("/data.sqlite") };
    BackgroundTasks tasks;
    PushSession push { {} };
    AppLifecycle lifecycle { tasks, push, store };
    MessageRinger ringer { lifecycle };
    SystemSound sound;
    Vibration vibration;
    LocalNotifications notifications;
    AdvManager adverts;
    ShareKit share;
    RecordingScreens screens;
    RecordingFetcher fetcher;
    QObject sender;
    // Declared after every object it is given, so it is destroyed before them.
    PushedEvents events { store, lifecycle, ringer };
    // Owner of the notification observers registered in the constructor.
    QObject observer;
    // Every notification posted under one of the six observed names, in posting order; names not
    // observed are never recorded here.
    QList<Notification> posted;
    // Sound ids stay 0 until the constructor creates them; tests count plays per id through
    // sound.playCount.
    SystemSound::SoundId accepted = 0;
    SystemSound::SoundId nearby = 0;
    SystemSound::SoundId message = 0;

    // Installs the recording system services as the global instances before anything can play,
    // vibrate or notify, then signs the passenger in, creates the three sound ids and hands them
    // to the ringer and the events, and wires the delegate, fetcher, sender and observers.
    Fixture()
    {
        SystemSound::setInstance(&sound);
        Vibration::setInstance(&vibration);
        LocalNotifications::setInstance(&notifications);
        AdvManager::setSharedInstance(&adverts);
        ShareKit::setInstance(&share);
        service.signIn(kUid, QStringLiteral("token-1001"), 3);
        accepted = sound.createSystemSoundId(QStringLiteral(":/sounds/order_accepted.wav"));
        nearby = sound.createSystemSoundId(QStringLiteral(":/sounds/taxi_nearby.wav"));
        message = sound.createSystemSoundId(QStringLiteral(":/sounds/msg_in.wav"));
        // The ringer gets the message sound, so chatMessage and systemMessage count plays of
        // message rather than of accepted.
        ringer.setMsgInId(message);
        events.setOrderAcceptId(accepted);
        events.setDriverNearById(nearby);
        events.setDelegate(&screens);
        events.setMediaFetcher(&fetcher);
        // Posted notifications are expected to carry this object: acceptanceFillsTheOrder and
        // accountStatus compare Notification::object with &sender.
        events.setNotificationSender(&sender);
        // Subscribes to exactly these six names, so postedNames comparisons see only them.
        for (const QString& name : { AppNotifications::kReceiveDriverCome, AppNotifications::kTCPDataReceived,
                 AppNotifications::kReceiveOrderExpire, AppNotifications::kAccountFreeze, AppNotifications::kOrderHang,
                 AppNotifications::kInvalidToken }) {
            NotificationCenter::defaultCenter()->addObserver(
                &observer, name, [this](const Notification& n) { posted.append(n); });
        }
    }
    // Members are destroyed after this body runs, so the globals are cleared first and none keeps
    // pointing at a destroyed member.
    ~Fixture()
    {
        ShareKit::setInstance(nullptr);
        AdvManager::setSharedInstance(nullptr);
        LocalNotifications::setInstance(nullptr);
        Vibration::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
    }

    // The scheduler behind every delay; advance takes milliseconds, as kOrderClosedDelayMs and
    // CnAPIRequest::kTimeoutMs are passed to it.
    ManualScheduler& clock() { return service.env().scheduler(); }
    LocalStore& db() { return *store.managedObjectContext(); }
    double now() { return clock().nowSeconds(); }

    // Stores a row for kUid, with a driver when driverId is given, starting ten minutes from now
    // so a poll treats its time as not yet passed; it is saved, so tests that check hasChanges
    // start clean.
    std::shared_ptr<HistroyList> order(const QString& orderId, const QString& driverId = QString(), bool booked = false)
    {
        auto row = makeOrder(db(), orderId, kUid, driverId, now());
        row->setIsdated(booked);
        row->setStime(now() + 10 * kMinute);
        // A driver name only goes with a driver id; chatMessage expects this name in the
        // status-bar notice for order 7001.
        row->setDrivername(driverId.isEmpty() ? QString() : QStringLiteral("李师傅"));
        db().save();
        return row;
    }

    // Names in posting order, so a comparison also checks order and that nothing else was posted.
    QStringList postedNames() const
    {
        QStringList names;
        for (const Notification& n : posted)
            names.append(n.name);
        return names;
    }

    // Returns an empty list when no row has this order id, as for the unknown order "9999" in
    // chatMessage.
    QList<std::shared_ptr<ChatMessage>> messages(const QString& orderId)
    {
        const auto row = store.histroyItemForOrderId(orderId);
        return row ? row->messages(&db()) : QList<std::shared_ptr<ChatMessage>>();
    }

    // True once the service engine holds no outstanding request; tests QVERIFY it before reading
    // any poll's effect, since the poll answers asynchronously.
    bool pollsAnswered()
    {
        return waitUntil([this] { return service.engine().requestArray().isEmpty(); });
    }
};

} // namespace

class TestPushedEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One acceptance for a stored order without a driver fills every driver field, sets state 3
    // and both dates to now, saves, records the order as last accepted, vibrates and plays the
    // accept sound once, and posts kReceiveDriverCome with the payload from sender; on screen, no
    // local notification is presented.
    void acceptanceFillsTheOrder()
    {
        Fixture f;
        const auto row = f.order("7001");
        // price 5.7 is expected back as tips 5, the fraction dropped, and carpool "1" as pininfo
        // 1.
        const QVariantMap result = acceptance("7001", { { "carpool", "1" }, { "price", 5.7 } });
        f.events.onDriverComing(result);
        QCOMPARE(row->driverid(), QStringLiteral("8001"));
        QCOMPARE(row->drivername(), QStringLiteral("王师傅"));
        QCOMPARE(row->drivermobile(), QStringLiteral("13800000001"));
        QCOMPARE(row->taxino(), QStringLiteral("京B·T2046"));
        QCOMPARE(row->driverlevel(), 4.5);
        QCOMPARE(row->driverlevelup(), 120.0);
        QCOMPARE(row->integrity(), 98.0);
        QCOMPARE(row->pininfo(), 1);
        QCOMPARE(row->tips(), 5);
        QCOMPARE(row->acceptNum(), 1532);
        QCOMPARE(row->goodNum(), 1490);
        QCOMPARE(row->promInfo(), QStringLiteral("五星好评司机"));
        QCOMPARE(row->orderState(), QVariant(3));
        QCOMPARE(row->orderdate(), f.now());
        QCOMPARE(row->lastmodifydate(), f.now());
        // onDriverComing saves its changes itself; nothing is left pending.
        QVERIFY(!f.db().hasChanges());
        QCOMPARE(f.events.lastAcceptedDateOrder(), row);
        QCOMPARE(f.vibration.count(), 1);
        QCOMPARE(f.postedNames(), QStringList { AppNotifications::kReceiveDriverCome });
        QCOMPARE(f.posted.first().userInfo, result);
        QCOMPARE(f.posted.first().object, &f.sender);
        QCOMPARE(f.sound.playCount(f.accepted), 1);
        QVERIFY(f.notifications.presented().isEmpty());
    }

    // Only a country code given as non-empty text is kept; a missing, empty or numeric one leaves
    // "86". paytype takes dpchannel only when pay is a non-empty list, otherwise it stays 0.
    void acceptanceFieldsThatDepend_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<qint64>("paytype");
        QTest::newRow("no country code") << QVariantMap { { "countrycode", QVariant() } } << "86" << qint64(0);
        QTest::newRow("empty country code") << QVariantMap { { "countrycode", "" } } << "86" << qint64(0);
        QTest::newRow("country code as a number") << QVariantMap { { "countrycode", 852 } } << "86" << qint64(0);
        QTest::newRow("Hong Kong") << QVariantMap { { "countrycode", "852" } } << "852" << qint64(0);
        QTest::newRow("channel with payments")
            << QVariantMap { { "dpchannel", 2 }, { "pay", QVariantList { 1, 2 } } } << "86" << qint64(2);
        QTest::newRow("channel, empty payments")
            << QVariantMap { { "dpchannel", 2 }, { "pay", QVariantList {} } } << "86" << qint64(0);
        QTest::newRow("channel without payments") << QVariantMap { { "dpchannel", 2 } } << "86" << qint64(0);
    }

    void acceptanceFieldsThatDepend()
    {
        QFETCH(QVariantMap, extra);
        QFETCH(QString, countryCode);
        QFETCH(qint64, paytype);
        Fixture f;
        const auto row = f.order("7001");
        QVariantMap result = acceptance("7001", extra);
        // A key holding an invalid QVariant is still present in the map; the "no country code" row
        // needs the key absent altogether.
        if (extra.contains("countrycode") && !extra.value("countrycode").isValid())
            result.remove("countrycode");
        f.events.onDriverComing(result);
        QCOMPARE(row->driverCountryCode(), countryCode);
        QCOMPARE(row->paytype(), paytype);
    }

    // Rows where the acceptance cannot be applied yet: its order is not stored, or the store is
    // waiting to show a kept order again.
    void acceptanceIsParked_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("waitingForPresent");
        QTest::newRow("order not stored yet") << false << false;
        QTest::newRow("a kept order about to be shown again") << true << true;
    }

    // A parked acceptance only joins unHandledAcceptOrderArray: no vibration, notification or
    // alert, and a stored row keeps no driver.
    void acceptanceIsParked()
    {
        QFETCH(bool, stored);
        QFETCH(bool, waitingForPresent);
        Fixture f;
        if (stored)
            f.order("7001");
        f.store.setWaitingForPresent(waitingForPresent);
        const QVariantMap result = acceptance("7001");
        f.events.onDriverComing(result);
        QCOMPARE(f.events.unHandledAcceptOrderArray(), QList<QVariantMap> { result });
        QCOMPARE(f.vibration.count(), 0);
        QVERIFY(f.posted.isEmpty());
        QVERIFY(f.screens.alerts.isEmpty());
        if (stored)
            QVERIFY(f.store.histroyItemForOrderId("7001")->driverid().isEmpty());
        // Asking about another order returns nothing and leaves the parked one in place.
        QCOMPARE(f.events.hasUnHandledAcceptOrder("7002"), std::nullopt);
        // The first question for the parked order returns its payload and removes it, so the
        // second returns nothing.
        QCOMPARE(f.events.hasUnHandledAcceptOrder("7001"), std::optional(result));
        QCOMPARE(f.events.hasUnHandledAcceptOrder("7001"), std::nullopt);
    }

    // An acceptance naming an order that already has its driver (accepted a moment ago, or a ride long
    // finished and rated) leaves the order, its rating and its conversation as they were, and tells nobody.
    void acceptanceOfAnOrderWithADriverChangesNothing_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::newRow("accepted a moment ago") << false;
        QTest::newRow("finished and rated") << true;
    }

    // With finished, a chat message arrives, three hours pass and the order is rated 5 with a
    // remark before the second acceptance.
    void acceptanceOfAnOrderWithADriverChangesNothing()
    {
        QFETCH(bool, finished);
        Fixture f;
        const auto row = f.order("7001");
        f.events.onDriverComing(acceptance("7001"));
        if (finished) {
            f.events.onReceiveTcpData(
                { { "oid", "7001" }, { "type", 1 }, { "txt", "您好，我已接单，马上到" }, { "upt", f.clock().now() } });
            // Three hours in milliseconds.
            f.clock().advance(3 * 3600 * 1000);
            f.store.updateHistroyItemUseridCommentEvaluateReamrkOrderState(
                "7001", QString(), 5, QStringLiteral("准时礼貌"), QVariant());
        }
        const double orderdate = row->orderdate();
        const double lastmodifydate = row->lastmodifydate();
        const qsizetype messages = f.messages("7001").size();
        const qsizetype posted = f.posted.size();
        // A minute passes so that any rewrite of orderdate or lastmodifydate would show a later
        // time than the saved values.
        f.clock().advance(60 * 1000);
        // Same order, another driver id and name; the row must keep the first driver.
        f.events.onDriverComing(acceptance("7001", { { "did", "9009" }, { "name", "赵师傅" } }));
        const auto stored = f.store.histroyItemForOrderId("7001");
        QCOMPARE(stored, row);
        QCOMPARE(row->driverid(), QStringLiteral("8001"));
        QCOMPARE(row->drivername(), QStringLiteral("王师傅"));
        QCOMPARE(row->orderdate(), orderdate);
        QCOMPARE(row->lastmodifydate(), lastmodifydate);
        QCOMPARE(row->orderState(), QVariant(3));
        QCOMPARE(row->comment(), finished ? QVariant(5) : QVariant());
        QCOMPARE(row->evaluateReamrk(), finished ? QStringLiteral("准时礼貌") : QString());
        QCOMPARE(f.messages("7001").size(), messages);
        QVERIFY(!f.db().hasChanges());
        QVERIFY(f.events.unHandledAcceptOrderArray().isEmpty());
        // These counts of 1 come from the first acceptance alone; the second added none.
        QCOMPARE(f.vibration.count(), 1);
        QCOMPARE(f.posted.size(), posted);
        QCOMPARE(f.sound.playCount(f.accepted), 1);
        QCOMPARE(f.screens.alerts.size(), 1);
    }

    // The alert title is fixed and its message depends on what is on screen; an empty message
    // means no alert is expected.
    void alertFollowsTheScreen_data()
    {
        using Kind = ScreensOnTop::Kind;
        QTest::addColumn<ScreensOnTop>("screens");
        QTest::addColumn<QString>("message"); // empty: no alert
        const QString goAndSee = "您的预约打车已被抢，快去和司机师傅联系吧";
        const QString overModal = "您的预约打车已被抢，可以去「历史」中查看详情哦";
        const QString overOther = "您的预约打车已被抢单，可以去「历史」中查看详情哦";
        QTest::newRow("home") << ScreensOnTop {} << goAndSee;
        // Designated initializers set kind and order id only; the positional rows below also set
        // the two flags before them.
        QTest::newRow("its waiting screen") << ScreensOnTop { .kind = Kind::Waiting, .orderId = "7001" } << QString();
        QTest::newRow("its conversation")
            << ScreensOnTop { .kind = Kind::Conversation, .orderId = "7001" } << QString();
        QTest::newRow("another conversation")
            << ScreensOnTop { .kind = Kind::Conversation, .orderId = "6001" } << overOther;
        QTest::newRow("presented: its waiting screen")
            << ScreensOnTop { true, true, Kind::Waiting, "7001" } << QString();
        QTest::newRow("presented: another waiting screen")
            << ScreensOnTop { true, true, Kind::Waiting, "6001" } << overModal;
        QTest::newRow("presented: no order") << ScreensOnTop { true, true, Kind::Other, {} } << overModal;
        QTest::newRow("presented without navigation") << ScreensOnTop { true, false, Kind::Other, {} } << QString();
    }

    // Only the go-and-see alert carries kAcceptedAlertTag, closes an open alert and offers a
    // second button; the others offer just the cancel button.
    void alertFollowsTheScreen()
    {
        QFETCH(ScreensOnTop, screens);
        QFETCH(QString, message);
        Fixture f;
        f.order("7001");
        f.screens.screens = screens;
        f.events.onDriverComing(acceptance("7001"));
        QCOMPARE(f.screens.alerts.size(), message.isEmpty() ? 0 : 1);
        if (message.isEmpty())
            return;
        const AppAlert alert = f.screens.alerts.first();
        QCOMPARE(alert.title, QStringLiteral("恭喜您"));
        QCOMPARE(alert.message, message);
        const bool goAndSee = alert.tag == PushedEvents::kAcceptedAlertTag;
        // The go-and-see alert is expected exactly when nothing is presented modally and the
        // screen kind is Other; the home row, a default ScreensOnTop, is the only row expected to
        // meet this.
        QCOMPARE(goAndSee, !screens.presentsModally && screens.kind == ScreensOnTop::Kind::Other);
        QCOMPARE(alert.closesOpenAlert, goAndSee);
        QCOMPARE(alert.cancelButtonTitle, goAndSee ? QStringLiteral("返回") : QStringLiteral("知道了"));
        QCOMPARE(alert.otherButtonTitles, goAndSee ? QStringList { "去看看" } : QStringList {});
    }

    // Vibration always happens once; the accept sound plays only on screen and unmuted, while in
    // the background a local notification is presented whether muted or not.
    void soundOrNotice_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("notices");
        QTest::newRow("on screen") << false << false << 1 << 0;
        QTest::newRow("on screen, muted") << false << true << 0 << 0;
        QTest::newRow("in the background") << true << false << 0 << 1;
        QTest::newRow("in the background, muted") << true << true << 0 << 1;
    }

    void soundOrNotice()
    {
        QFETCH(bool, background);
        QFETCH(bool, mute);
        QFETCH(int, plays);
        QFETCH(int, notices);
        Fixture f;
        f.order("7001");
        // Mute is read from the signed-in passenger's settings under MessageRinger::kMuteKey.
        f.service.env().loginInfo().setSettingInfo(QVariantMap { { MessageRinger::kMuteKey, mute } });
        if (background)
            f.lifecycle.didEnterBackground();
        f.events.onDriverComing(acceptance("7001"));
        QCOMPARE(f.vibration.count(), 1);
        QCOMPARE(f.sound.playCount(f.accepted), plays);
        QCOMPARE(f.notifications.presented().size(), notices);
        if (notices) {
            QCOMPARE(f.notifications.presented().first().alertBody, QStringLiteral("您已被抢单"));
            QCOMPARE(f.notifications.presented().first().soundName, QStringLiteral("order_accepted.wav"));
        }
        // The alert is shown in every row, background or muted included.
        QCOMPARE(f.screens.alerts.size(), 1);
    }

    void keptOrderForgottenOnceAccepted_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("this order") << "7001" << true;
        QTest::newRow("another order") << "7002" << false;
    }

    // The three launch keys describe the order kept for the next start; accepting that order
    // removes all three, while accepting another leaves them.
    void keptOrderForgottenOnceAccepted()
    {
        QFETCH(QString, kept);
        QFETCH(bool, forgotten);
        Fixture f;
        f.order("7001");
        UserDefaults& defaults = f.service.env().defaults();
        defaults.setObjectForKey(kept, StoreOperations::kOrderIdForLaunch);
        defaults.setObjectForKey(QVariantMap { { "from", "人民广场" } }, StoreOperations::kOrderInfoForLaunch);
        defaults.setObjectForKey("/voice.amr", StoreOperations::kOrderAudioForLaunch);
        f.events.onDriverComing(acceptance("7001"));
        for (const QString& key : { StoreOperations::kOrderIdForLaunch, StoreOperations::kOrderInfoForLaunch,
                 StoreOperations::kOrderAudioForLaunch })
            QCOMPARE(defaults.contains(key), !forgotten);
    }

    // onScreen is the current active order id, conversation the order whose messages are checked,
    // banner whether a status-bar notice is expected, stored whether a message is added and read
    // whether it is marked read.
    void chatMessage_data()
    {
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("read");
        const QVariantMap text { { "oid", "7001" }, { "type", 1 }, { "txt", "我到了" }, { "upt", 1700000000000LL } };
        QVariantMap position = text;
        position.insert("type", 4);
        QVariantMap assistant = text;
        assistant.remove("oid");
        QVariantMap unknown = text;
        unknown.insert("oid", "9999");
        QTest::newRow("nothing on screen") << "" << text << "7001" << false << true << false;
        QTest::newRow("its conversation on screen") << "7001" << text << "7001" << false << true << true;
        QTest::newRow("another order on screen") << "7002" << text << "7001" << true << true << false;
        QTest::newRow("position, another order on screen") << "7002" << position << "7001" << true << false << false;
        // Without an oid the message goes to the assistant's conversation, the row stored under
        // HistroyList::kAssistantOrderId.
        QTest::newRow("no order: the assistant") << "" << assistant << "100000" << false << true << false;
        QTest::newRow("unknown order") << "7002" << unknown << "9999" << false << false << false;
    }

    // Order 7001 has driver 8001 and one unread driver message before the new one arrives; 7002
    // and the assistant row exist so messages can land elsewhere.
    void chatMessage()
    {
        QFETCH(QString, onScreen);
        QFETCH(QVariantMap, result);
        QFETCH(QString, conversation);
        QFETCH(bool, banner);
        QFETCH(bool, stored);
        QFETCH(bool, read);
        Fixture f;
        const auto row = f.order("7001", "8001");
        f.order("7002", "8002");
        f.order(HistroyList::kAssistantOrderId, HistroyList::kAssistantOrderId);
        makeMessage(f.db(), row, ChatMessage::SideDriver, ChatMessage::TypeText, false, 1);
        row->setUnread(1);
        f.db().save();
        f.store.setCurrentActiveOrderId(onScreen);
        f.events.onReceiveTcpData(result);
        using Notices = QList<QPair<QString, quint32>>;
        // Expected as order 7001's driver name with count 2: the unread 1 set above plus the
        // arriving message.
        const Notices notices = banner ? Notices { { QStringLiteral("李师傅"), 2u } } : Notices {};
        QCOMPARE(f.screens.notices, notices);
        const auto messages = f.messages(conversation);
        // QList::value returns a null pointer when the index is out of range, so an empty list
        // yields no message instead of failing.
        const auto added = stored ? messages.value(messages.size() - 1) : nullptr;
        QCOMPARE(f.postedNames(), stored ? QStringList { AppNotifications::kTCPDataReceived } : QStringList {});
        QCOMPARE(f.sound.playCount(f.message), stored ? 1 : 0);
        QVERIFY(f.fetcher.fetched.isEmpty());
        if (!stored)
            return;
        QCOMPARE(added->msgcontent(), QStringLiteral("我到了"));
        QCOMPARE(added->msgside(), ChatMessage::SideDriver);
        QCOMPARE(added->msgtype(), ChatMessage::TypeText);
        QCOMPARE(added->state(), ChatMessage::StateDone);
        // upt is in milliseconds and date in seconds: 1700000000000 becomes 1700000000.0.
        QCOMPARE(added->date(), 1700000000.0);
        QCOMPARE(added->isread(), read);
    }

    // Voice (type 2) and picture (type "3", as text) messages go to the media fetcher and are
    // neither stored nor posted here; the type is read whether number or text.
    void voiceAndPicturesAreFetchedFirst()
    {
        Fixture f;
        f.order("7001", "8001");
        const QVariantMap voice { { "oid", "7001" }, { "type", 2 }, { "snd", "v1" } };
        const QVariantMap picture { { "oid", "7001" }, { "type", "3" }, { "img", "p1" } };
        f.events.onReceiveTcpData(voice);
        f.events.onReceiveTcpData(picture);
        QCOMPARE(f.fetcher.fetched, QList<QVariantMap>({ voice, picture }));
        QVERIFY(f.messages("7001").isEmpty());
        QVERIFY(f.posted.isEmpty());
    }

    // A system message is stored for an order that has a driver, or for the assistant when oid is
    // empty; an order without a driver, or a payload that is not a dictionary, stores and posts
    // nothing.
    void systemMessage_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("stored");
        const QVariantMap notice { { "oid", "7001" }, { "msg", "司机已到达" }, { "upt", 1700000000000LL } };
        QVariantMap waiting = notice;
        waiting.insert("oid", "7002");
        QVariantMap assistant = notice;
        assistant.insert("oid", "");
        QTest::newRow("accepted order") << QVariant(notice) << "7001" << true;
        QTest::newRow("order without driver") << QVariant(waiting) << "7002" << false;
        QTest::newRow("no order: the assistant") << QVariant(assistant) << "100000" << true;
        QTest::newRow("not a dictionary") << QVariant(QVariantList { notice }) << "7001" << false;
    }

    void systemMessage()
    {
        QFETCH(QVariant, result);
        QFETCH(QString, conversation);
        QFETCH(bool, stored);
        Fixture f;
        f.order("7001", "8001");
        f.order("7002");
        f.order(HistroyList::kAssistantOrderId, HistroyList::kAssistantOrderId);
        f.events.pushSessionDidReceiveEvent(PushCommand::SystemMessage, result);
        const auto messages = f.messages(conversation);
        QCOMPARE(messages.size(), stored ? 1 : 0);
        QCOMPARE(f.postedNames(), stored ? QStringList { AppNotifications::kTCPDataReceived } : QStringList {});
        if (!stored)
            return;
        QCOMPARE(messages.first()->msgside(), ChatMessage::SideSystem);
        QCOMPARE(messages.first()->msgtype(), ChatMessage::TypeSystem);
        // The stored content is JSON text that parses back to the whole pushed dictionary.
        QCOMPARE(Json::parseObject(messages.first()->msgcontent().toUtf8()), std::optional(result.toMap()));
        QCOMPARE(messages.first()->date(), 1700000000.0);
        QCOMPARE(f.sound.playCount(f.message), 1);
    }

    // deleted says whether the closed order and its messages are removed: immediate orders without
    // a driver are, booked ones only when their own waiting screen is presented, and orders with a
    // driver never are.
    void orderClosedByTheService_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<bool>("driver");
        QTest::addColumn<ScreensOnTop>("screens");
        QTest::addColumn<bool>("deleted");
        const ScreensOnTop home;
        const ScreensOnTop presented { true, true, ScreensOnTop::Kind::Waiting, "7001" };
        const ScreensOnTop presentedScreen { true, false, ScreensOnTop::Kind::Other, {} };
        QTest::newRow("immediate") << false << false << home << true;
        QTest::newRow("immediate, its waiting screen presented") << false << false << presented << true;
        QTest::newRow("booked") << true << false << home << false;
        QTest::newRow("booked, its waiting screen presented") << true << false << presented << true;
        QTest::newRow("booked, a screen without navigation presented") << true << false << presentedScreen << false;
        QTest::newRow("immediate with a driver") << false << true << home << false;
        QTest::newRow("booked with a driver, presented") << true << true << presented << false;
    }

    void orderClosedByTheService()
    {
        QFETCH(bool, booked);
        QFETCH(bool, driver);
        QFETCH(ScreensOnTop, screens);
        QFETCH(bool, deleted);
        Fixture f;
        const auto row = f.order("7001", driver ? "8001" : QString(), booked);
        makeMessage(f.db(), row, ChatMessage::SideDriver, ChatMessage::TypeText, true, 1);
        f.db().save();
        f.screens.screens = screens;
        f.store.setWaitingForPresent(true);
        const QVariantMap result { { "oid", "7001" } };
        f.events.pushSessionDidReceiveEvent(PushCommand::OrderClosed, result);
        // Waiting-for-present is cleared at once, before the delayed notice.
        QVERIFY(!f.store.waitingForPresent());
        // One millisecond short of the delay nothing is posted; the last millisecond posts
        // kReceiveOrderExpire with the payload.
        f.clock().advance(PushedEvents::kOrderClosedDelayMs - 1);
        QVERIFY(f.posted.isEmpty());
        f.clock().advance(1);
        QCOMPARE(f.postedNames(), QStringList { AppNotifications::kReceiveOrderExpire });
        QCOMPARE(f.posted.first().userInfo, result);
        QCOMPARE(row->isDeleted(), deleted);
        // Counts every ChatMessage in the store; only order 7001's one exists, so 0 means it went
        // with the order.
        QCOMPARE(f.db().count(FetchRequest(ChatMessage::entityDescription())), deleted ? 0 : 1);
        QVERIFY(!f.db().hasChanges());
    }

    void driverNearby_data()
    {
        // Order start time in minutes relative to now, converted with kMinute.
        QTest::addColumn<double>("orderTime"); // minutes from now; NaN: no order
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("plays");
        QTest::newRow("order in ten minutes") << 10.0 << false << true;
        QTest::newRow("order 29 minutes ago") << -29.0 << false << true;
        // 29 minutes past still plays and 31 does not, so the cut-off lies between them.
        QTest::newRow("order 31 minutes ago") << -31.0 << false << false;
        QTest::newRow("muted") << 10.0 << true << false;
        QTest::newRow("no order") << qQNaN() << false << false;
    }

    void driverNearby()
    {
        QFETCH(double, orderTime);
        QFETCH(bool, mute);
        QFETCH(bool, plays);
        Fixture f;
        if (!qIsNaN(orderTime))
            f.order("7001", "8001")->setStime(f.now() + orderTime * kMinute);
        f.service.env().loginInfo().setSettingInfo(QVariantMap { { MessageRinger::kMuteKey, mute } });
        f.events.pushSessionDidReceiveEvent(PushCommand::DriverNearby, QVariantMap { { "oid", "7001" } });
        QCOMPARE(f.sound.playCount(f.nearby), plays ? 1 : 0);
    }

    // Status 4, as a number or as text, posts kAccountFreeze from sender; any other value or none
    // posts nothing.
    void accountStatus_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("frozen");
        QTest::newRow("frozen") << QVariant(4) << true;
        QTest::newRow("frozen, as text") << QVariant("4") << true;
        QTest::newRow("normal") << QVariant(1) << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void accountStatus()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, frozen);
        Fixture f;
        f.events.pushSessionDidReceiveEvent(PushCommand::AccountStatus, QVariantMap { { "status", status } });
        QCOMPARE(f.postedNames(), frozen ? QStringList { AppNotifications::kAccountFreeze } : QStringList {});
        if (frozen)
            QCOMPARE(f.posted.first().object, &f.sender);
    }

    // Only orders still waiting, whose time has not passed and whose last known state is none, 0 or 2.
    void pollingSkipsOrders()
    {
        Fixture f;
        // Held, as the last known state lives only as long as its row object.
        const QList<std::shared_ptr<HistroyList>> rows { f.order("7001"), f.order("7002"), f.order("7003"),
            f.order("7004"), f.order("7005", "8001"), makeOrder(f.db(), "7006", "2002") };
        // 7002's time has passed, 7003's state is 4, 7004's state 2 still qualifies, 7005 has a
        // driver and 7006 belongs to passenger "2002" though its time is ahead, so only 7001 and
        // 7004 are polled.
        rows[1]->setStime(f.now() - 1);
        rows[2]->setOrderState(4);
        rows[3]->setOrderState(2);
        rows[5]->setStime(f.now() + 600);
        f.db().save();
        f.events.getOrderStatusByHttp();
        QVERIFY(f.pollsAnswered());
        QStringList polled;
        // Every order-info request must carry the signed-in passenger as pid.
        for (const ReceivedRequest& request : f.service.service().receivedCommand(ServiceCommand::GetOrderInfo)) {
            QCOMPARE(request.params.value("pid").toString(), kUid);
            polled.append(request.params.value("oid").toString());
        }
        // Sorted because the polls are not compared in any order of sending.
        polled.sort();
        QCOMPARE(polled, QStringList({ "7001", "7004" }));
    }

    // stored is the state the row ends with, invalid when the answer leaves it unchanged; posted
    // lists the notifications the answer must raise.
    void orderStateAnswers_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("1") << 1 << QVariant(1) << QStringList {};
        QTest::newRow("2") << 2 << QVariant(2) << QStringList {};
        QTest::newRow("-1") << -1 << QVariant(-1) << QStringList {};
        QTest::newRow("3: accepted") << 3 << QVariant(3) << QStringList { AppNotifications::kReceiveDriverCome };
        QTest::newRow("4: filed") << 4 << QVariant(4) << QStringList { AppNotifications::kOrderHang };
        QTest::newRow("7: unknown") << 7 << QVariant() << QStringList {};
        QTest::newRow("0: nothing to report") << 0 << QVariant() << QStringList {};
        QTest::newRow("2001: session rejected")
            << 2001 << QVariant() << QStringList { AppNotifications::kInvalidToken };
        QTest::newRow("-3: session rejected") << -3 << QVariant() << QStringList { AppNotifications::kInvalidToken };
    }

    void orderStateAnswers()
    {
        QFETCH(int, state);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, posted);
        Fixture f;
        LocalPushServer push;
        ScriptedDriver driver(f.service.service(), push);
        const auto row = f.order("7001");
        // State 3 is produced by a driver acceptance, so the reply carries the driver that the row
        // is expected to get.
        if (state == ScriptedDriver::kAcceptedState)
            driver.accept("7001");
        else
            driver.setOrderState("7001", state);
        f.events.getOrderStatusByHttp("7001");
        QVERIFY(f.pollsAnswered());
        QCOMPARE(row->orderState(), stored);
        QCOMPARE(f.postedNames(), posted);
        // Only an accepted answer fills the driver, 8001 from ScriptedDriver.
        QCOMPARE(row->driverid(), state == 3 ? QStringLiteral("8001") : QString());
    }

    void orderStateFailureChangesNothing()
    {
        Fixture f;
        const auto row = f.order("7001");
        // A 503 plain-text reply leaves the order state unset and posts nothing.
        f.service.service().setReply(ServiceCommand::GetOrderInfo, ScriptedReply::raw("down", "text/plain", 503));
        f.events.getOrderStatusByHttp("7001");
        QVERIFY(f.pollsAnswered());
        QCOMPARE(row->orderState(), QVariant());
        QVERIFY(f.posted.isEmpty());
    }

    // A poll that times out carries no reply command: nothing is set and nothing shown.
    void orderStateTimeOutChangesNothing()
    {
        Fixture f;
        const auto row = f.order("7001");
        // The reply is held at the service, so the request stays unanswered until the timeout ends
        // it.
        ScriptedReply held = ScriptedReply::code(ServiceCommand::GetOrderInfo, 3);
        held.hold = true;
        f.service.service().setReply(ServiceCommand::GetOrderInfo, held);
        f.events.getOrderStatusByHttp("7001");
        // Waits until the service actually holds the request, so that advancing by kTimeoutMs acts
        // on a request in flight.
        QVERIFY(waitUntil([&] { return f.service.service().heldCount() == 1; }));
        f.service.env().scheduler().advance(CnAPIRequest::kTimeoutMs);
        QVERIFY(f.pollsAnswered());
        QCOMPARE(row->orderState(), QVariant());
        QVERIFY(f.posted.isEmpty());
        // Lets the held reply go before the fixture is destroyed.
        f.service.service().releaseHeld();
    }

    // While a kept order is about to be shown again every acceptance waits; once it has been shown (or not),
    // those of other orders are handled, and its own waits for its waiting screen.
    void parkedAcceptancesAfterTheKeptOrder_data()
    {
        // ending names how the wait for the kept order ends; accepted lists orders that get their
        // driver and parked those whose acceptance is still waiting.
        QTest::addColumn<QString>("ending"); // shown, declined or closed
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("parked");
        QTest::newRow("kept order shown again") << "shown" << QStringList { "7002" } << QStringList { "7001" };
        QTest::newRow("showing declined") << "declined" << QStringList { "7001", "7002" } << QStringList {};
        QTest::newRow("another order closed") << "closed" << QStringList { "7001", "7002" } << QStringList {};
    }

    void parkedAcceptancesAfterTheKeptOrder()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, parked);
        Fixture f;
        RecordingPresenter presenter;
        // In the declined row no presenter is set, so the kept order is not shown again.
        if (ending != "declined")
            f.store.setWaitingScreenPresenter(&presenter);
        f.order("7001");
        f.order("7002");
        f.order("7003");
        // Order 7001 is the one kept for the next start; checkUnHandledOrder sees it and sets
        // waiting-for-present.
        f.service.env().defaults().setObjectForKey("7001", StoreOperations::kOrderIdForLaunch);
        f.events.checkUnHandledOrder();
        QVERIFY(f.store.waitingForPresent());
        f.events.onDriverComing(acceptance("7001"));
        f.events.onDriverComing(acceptance("7002"));
        // Both acceptances are parked while the kept order waits to be shown.
        QCOMPARE(f.events.unHandledAcceptOrderArray().size(), 2);
        // Closing an unrelated order, 7003, also ends the wait, and the queued acceptances are
        // handled.
        if (ending == "closed")
            f.events.pushSessionDidReceiveEvent(PushCommand::OrderClosed, QVariantMap { { "oid", "7003" } });
        // After kPresentDelayMs the kept order is shown, or not, and the parked acceptances are
        // handled as the row expects.
        f.clock().advance(StoreOperations::kPresentDelayMs);
        QCOMPARE(presenter.presented, ending == "shown" ? QStringList { "7001" } : QStringList {});
        for (const char* orderId : { "7001", "7002" })
            QCOMPARE(f.store.histroyItemForOrderId(orderId)->driverid().isEmpty(), !accepted.contains(orderId));
        QStringList left;
        for (const QVariantMap& result : f.events.unHandledAcceptOrderArray())
            left.append(result.value("oid").toString());
        QCOMPARE(left, parked);
        // The presenter is a local declared after f and is destroyed first, so the store must stop
        // pointing at it.
        f.store.setWaitingScreenPresenter(nullptr);
    }
};

QTEST_MAIN(TestPushedEvents)
#include "tst_pushedevents.moc"
