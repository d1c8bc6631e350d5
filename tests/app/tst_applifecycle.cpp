/*
 * Tests the app life cycle, the push session and the message ringer working together over the test
 * environment's virtual clock. The Fixture builds them as members in dependency order and points
 * the push channel at a local push server, so opening and closing shows as connection counts.
 * Process-wide instances are installed in its constructor and cleared in reverse in its
 * destructor. Tests call didEnterBackground, willEnterForeground and didBecomeActive, advance the
 * scheduler and check the push channel, the idle timer, the relaunch keys written to defaults,
 * local notifications and sound play counts.
 */
#include "app/AppLifecycle.h"
#include "app/MessageRinger.h"
#include "app/PushSession.h"
#include "app/StoreOperations.h"
#include "foundation/AdvManager.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/LocalNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalPushServer.h"

#include <QTest>

using namespace lantu;

namespace {

const QString kUid = QStringLiteral("1001");
// Background allowance in milliseconds; the cast to qint64 comes before the multiply so the
// product cannot overflow int.
const qint64 kAllowanceMs = qint64(BackgroundTasks::kDefaultAllowanceSeconds) * 1000;

// The life cycle with everything it reaches put on test stand-ins; the push channel goes to a local
// push server, so opening and closing it shows as connections.
struct Fixture
{
    TestEnvironment env;
    // The database lives under the test environment's root.
    StoreOperations store { env.root() + QStringLiteral("/data.sqlite") };
    BackgroundTasks tasks;
    LocalPushServer server;
    QVSockCenter socket;
    IdleTimer idle;
    LocalNotifications notifications;
    SystemSound sound;
    ShareKit share;
    AdvManager adverts;
    bool guideShown = false;
    // The lambda reads guideShown on every call, so a test may set it after construction but
    // before didBecomeActive.
    PushSession push { [this] { return guideShown; } };
    // Members are built in declaration order, so tasks, push and store exist before lifecycle is
    // constructed with them, and ringer comes after lifecycle.
    AppLifecycle lifecycle { tasks, push, store };
    MessageRinger ringer { lifecycle };

    Fixture()
    {
        // Port 0 takes any free port; the chosen port goes into the settings override that the
        // push session reads.
        server.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(server.port()));
        QVSockCenter::setSharedInstance(&socket);
        IdleTimer::setInstance(&idle);
        LocalNotifications::setInstance(&notifications);
        SystemSound::setInstance(&sound);
        ShareKit::setInstance(&share);
        AdvManager::setSharedInstance(&adverts);
        // Registers the message sound; the tests count its plays with playCount(1).
        ringer.setMsgInId(sound.createSystemSoundId(QStringLiteral(":/sounds/msg_in.wav")));
    }
    ~Fixture()
    {
        // The push channel is stopped first, while the instances it was opened with are still
        // installed.
        push.stopTcpSocket();
        AdvManager::setSharedInstance(nullptr);
        ShareKit::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
        LocalNotifications::setInstance(nullptr);
        IdleTimer::setInstance(nullptr);
        QVSockCenter::setSharedInstance(nullptr);
    }

    // Sets only uid and token; an empty token leaves the push channel closed, as the table below
    // shows.
    void signIn(const QString& token = QStringLiteral("token-1001"))
    {
        env.loginInfo().setUid(kUid);
        env.loginInfo().setToken(token);
    }
};

} // namespace

class TestAppLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Row says whether order 7001 is absent, stored waiting, or stored with driver d9. Keys are
    // written only for an order on screen without a driver, the audio key only when an audio file
    // is set; "waiting, spoken" writes all three.
    void backgroundKeepsAnOrderWithoutDriver_data()
    {
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<QString>("row"); // none, waiting or taken
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QStringList>("written");

        const QString id = StoreOperations::kOrderIdForLaunch;
        const QString info = StoreOperations::kOrderInfoForLaunch;
        const QString audio = StoreOperations::kOrderAudioForLaunch;
        QTest::newRow("no order on screen") << QString() << "none" << QString() << QStringList {};
        QTest::newRow("published, not stored yet") << "7001"
                                                   << "none" << QString() << QStringList { id, info };
        QTest::newRow("waiting, typed") << "7001"
                                        << "waiting" << QString() << QStringList { id, info };
        QTest::newRow("waiting, spoken") << "7001"
                                         << "waiting"
                                         << "/voice/7001.amr" << QStringList { id, info, audio };
        // With a driver assigned nothing is written, even though an audio file is set.
        QTest::newRow("driver took it") << "7001"
                                        << "taken"
                                        << "/voice/7001.amr" << QStringList {};
    }

    void backgroundKeepsAnOrderWithoutDriver()
    {
        QFETCH(QString, onScreen);
        QFETCH(QString, row);
        QFETCH(QString, audio);
        QFETCH(QStringList, written);
        Fixture f;
        f.signIn();
        const QVariantMap request { { "from", "人民广场" }, { "to", "虹桥机场" } };
        f.env.loginInfo().setOrderInfo(request);
        f.env.loginInfo().setAudioFile(audio);
        if (row != "none") {
            // The driver id is set only for "taken", and the save makes the row visible to the
            // life cycle.
            makeOrder(*f.store.managedObjectContext(), "7001", kUid, row == "taken" ? "d9" : QString());
            f.store.managedObjectContext()->save();
        }
        f.store.setCurrentActiveOrderId(onScreen);

        f.lifecycle.didEnterBackground();
        // Collects only the keys present, in a fixed order, so comparing with written checks both
        // presence and absence.
        QStringList keys;
        for (const QString& key : { StoreOperations::kOrderIdForLaunch, StoreOperations::kOrderInfoForLaunch,
                 StoreOperations::kOrderAudioForLaunch }) {
            if (f.env.defaults().contains(key))
                keys.append(key);
        }
        QCOMPARE(keys, written);
        if (written.isEmpty())
            return;
        QCOMPARE(f.env.defaults().stringForKey(StoreOperations::kOrderIdForLaunch), onScreen);
        QCOMPARE(f.env.defaults().dictionaryForKey(StoreOperations::kOrderInfoForLaunch), request);
    }

    void pushSessionAcrossTheBackground()
    {
        Fixture f;
        f.signIn();
        f.lifecycle.didBecomeActive();
        QVERIFY(f.push.tcpActive());
        QVERIFY(f.idle.isIdleTimerDisabled());
        // The connection happens asynchronously, hence the timed wait.
        QTRY_COMPARE_WITH_TIMEOUT(f.server.connectionCount(), 1, 5000);

        // Back before the allowance is over: the channel was never closed and stays open.
        f.lifecycle.didEnterBackground();
        QVERIFY(f.lifecycle.isInBackground());
        // One millisecond short of the allowance, so the channel must still be open.
        f.env.scheduler().advance(kAllowanceMs - 1);
        QVERIFY(f.push.tcpActive());
        f.lifecycle.didBecomeActive();
        QVERIFY(!f.lifecycle.isInBackground());
        QVERIFY(f.push.tcpActive());
        // A full allowance after returning does not close the channel, and the background task is
        // gone.
        f.env.scheduler().advance(kAllowanceMs);
        QVERIFY(f.push.tcpActive());
        QCOMPARE(f.tasks.outstandingCount(), 0);

        // Back after it: the channel closed when it ran out and opens again.
        f.lifecycle.didEnterBackground();
        // A full allowance in the background closes the channel, enables the idle timer again and
        // leaves isInBackground false even before didBecomeActive.
        f.env.scheduler().advance(kAllowanceMs);
        QVERIFY(!f.push.tcpActive());
        QVERIFY(!f.idle.isIdleTimerDisabled());
        QVERIFY(!f.lifecycle.isInBackground());
        f.lifecycle.didBecomeActive();
        QVERIFY(f.push.tcpActive());
        QTRY_COMPARE_WITH_TIMEOUT(f.server.connectionCount(), 2, 5000);
    }

    // The channel opens only with a non-empty token and no guide shown; the idle timer is disabled
    // exactly when it opens.
    void pushOpensWithATokenAndWithoutTheGuide_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("guide");
        QTest::addColumn<bool>("opens");
        QTest::newRow("signed in") << "token-1001" << false << true;
        QTest::newRow("no token") << QString() << false << false;
        QTest::newRow("guide on screen") << "token-1001" << true << false;
    }

    void pushOpensWithATokenAndWithoutTheGuide()
    {
        QFETCH(QString, token);
        QFETCH(bool, guide);
        QFETCH(bool, opens);
        Fixture f;
        f.signIn(token);
        f.guideShown = guide;
        f.lifecycle.didBecomeActive();
        QCOMPARE(f.push.tcpActive(), opens);
        QCOMPARE(f.idle.isIdleTimerDisabled(), opens);
    }

    // willEnterForeground and didBecomeActive each withdraw presented notifications; the share kit
    // hears only applicationDidBecomeActive.
    void comingBackWithdrawsNotifications()
    {
        Fixture f;
        f.notifications.presentLocalNotificationNow({ .alertBody = QStringLiteral("您有新消息") });
        f.lifecycle.willEnterForeground();
        QVERIFY(f.notifications.presented().isEmpty());
        f.notifications.presentLocalNotificationNow({ .alertBody = QStringLiteral("您有新消息") });
        f.lifecycle.didBecomeActive();
        QVERIFY(f.notifications.presented().isEmpty());
        QCOMPARE(f.share.calls(), QStringList({ "applicationDidBecomeActive" }));
    }

    // Messages at 0, 300, 600 and 900 ms ring once; at 1000 ms still not (more than a second must pass),
    // at 1001 ms again.
    void messagesWithinASecondRingOnce()
    {
        Fixture f;
        // The first message rings at 0; three 300 ms steps bring the clock to 900.
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                f.env.scheduler().advance(300);
            f.ringer.ringForMessageIn();
        }
        QCOMPARE(f.sound.playCount(1), 1);
        // Now 1000 ms after the ring, which is not more than a second, so it stays silent.
        f.env.scheduler().advance(100);
        f.ringer.ringForMessageIn();
        QCOMPARE(f.sound.playCount(1), 1);
        // 1001 ms after the ring, so it rings a second time.
        f.env.scheduler().advance(1);
        f.ringer.ringForMessageIn();
        QCOMPARE(f.sound.playCount(1), 2);
    }

    void clockSetBackDoesNotSilence()
    {
        Fixture f;
        f.ringer.ringForMessageIn();
        // Setting the wall clock back an hour must not delay the next ring; ring times are kept on
        // the monotonic clock, as lastMsgInRingTime shows.
        f.env.scheduler().setNow(f.env.scheduler().now() - 3600 * 1000);
        f.env.scheduler().advance(1001);
        f.ringer.ringForMessageIn();
        QCOMPARE(f.sound.playCount(1), 2);
    }

    // Muted, nothing plays but the ring time still moves, so unmuting and ringing 500 ms later is
    // still silent.
    void muteMovesTheRingTimeButPlaysNothing()
    {
        Fixture f;
        f.signIn();
        f.env.loginInfo().setSettingInfo(QVariantMap { { "mute", true } });
        f.ringer.ringForMessageIn();
        QCOMPARE(f.sound.playCount(1), 0);
        QCOMPARE(f.ringer.lastMsgInRingTime(), f.env.scheduler().monotonicNow());
        f.env.loginInfo().setSettingInfo(QVariantMap { { "mute", false } });
        f.env.scheduler().advance(500);
        f.ringer.ringForMessageIn();
        QCOMPARE(f.sound.playCount(1), 0);
    }

    // In the background even muted messages, three in a row within a second, each present a local
    // notification and play nothing.
    void inTheBackgroundEveryMessageNotifies()
    {
        Fixture f;
        f.signIn();
        f.env.loginInfo().setSettingInfo(QVariantMap { { "mute", true } });
        f.lifecycle.didEnterBackground();
        for (int i = 0; i < 3; ++i)
            f.ringer.ringForMessageIn();
        QCOMPARE(f.sound.playCount(1), 0);
        QCOMPARE(f.notifications.presented().size(), 3);
        const LocalNotification& notice = f.notifications.presented().first();
        QCOMPARE(notice.alertBody, QStringLiteral("您有新消息"));
        QCOMPARE(notice.soundName, QStringLiteral("msg_in.wav"));
        QCOMPARE(notice.alertAction, QStringLiteral("确定"));
    }
};

// GUI-less main: this test builds no windows.
QTEST_GUILESS_MAIN(TestAppLifecycle)
#include "tst_applifecycle.moc"
