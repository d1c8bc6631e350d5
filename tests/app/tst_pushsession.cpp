/*
 * Tests the push session and the message builders it relies on against a local push server, on a
 * manual clock so heartbeat ticks and reconnect delays happen only when a test advances it.
 * Fixture starts the server on a free port, points the settings, the shared socket center and the
 * idle timer at test objects, signs in, and attaches RecordingEvents to see what the session hands
 * on. Its helpers chain: open() waits for a fresh connection and its authentication, tick()
 * advances one heartbeat period, reconnect() drops the link and waits out the delay, and each ends
 * in sync(). sync() acknowledges a marker event, so anything the server sent earlier has already
 * been read by the time a test checks the result. Each test builds its own Fixture, because the
 * constructor installs global instances and the destructor removes them again.
 */
#include "app/PushMessages.h"
#include "app/PushSession.h"
#include "app/PushSessionDelegate.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/Json.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalPushServer.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <limits>

using namespace lantu;

namespace {

// Delegate that keeps every event with its result in arrival order and counts the two other
// call-backs, so tests can assert how often each happened.
class RecordingEvents final : public PushSessionDelegate
{
public:
    // sync() removes its own marker from the end of this list, so tests see only the events they
    // caused.
    QList<QPair<PushCommand, QVariant>> events;
    // Calls to checkUnHandledOrder; tests expect exactly one after the first accepted
    // authentication and none after a refused one or a reconnection.
    int checks = 0;
    // Calls to getOrderStatusByHttp; tests expect one per lost connection and one per refused
    // attempt, e.g. 4 after a drop followed by three refusals.
    int polls = 0;

    void pushSessionDidReceiveEvent(PushCommand cmd, const QVariant& result) override
    {
        events.append({ cmd, result });
    }
    void checkUnHandledOrder() override { ++checks; }
    void getOrderStatusByHttp() override { ++polls; }
};

// Yields an empty map when the bytes are not a JSON object, so garbage can be filtered without
// failing.
QVariantMap parsed(const QByteArray& message)
{
    return Json::parseObject(message).value_or(QVariantMap());
}

// The session against a local push server, signed in as passenger 1001 with index 3, on a manual clock.
struct Fixture
{
    TestEnvironment env;
    LocalPushServer server;
    QVSockCenter socket;
    IdleTimer idle;
    bool guideShown = false;
    RecordingEvents events;
    // The session asks this callable whether the guide is showing; it captures this, so it relies
    // on guideShown being declared, and therefore initialised, before session.
    PushSession session { [this] { return guideShown; } };

    Fixture()
    {
        // Port 0 lets the system pick a free port, which port() then reads back for the settings
        // override, so the session connects to this server.
        server.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(server.port()));
        // The session finds the socket center and idle timer through these globals; the destructor
        // clears them in reverse order.
        QVSockCenter::setSharedInstance(&socket);
        IdleTimer::setInstance(&idle);
        session.setDelegate(&events);
        // These three values become pid, tkn and idx in the authentication request that tests
        // compare byte for byte.
        env.loginInfo().setUid(QStringLiteral("1001"));
        env.loginInfo().setToken(QStringLiteral("token-1001"));
        env.loginInfo().setIdx(3);
    }
    // Stopping the session and detaching the delegate first keeps late call-backs from reaching
    // objects about to be destroyed or globals already cleared.
    ~Fixture()
    {
        session.stopTcpSocket();
        session.setDelegate(nullptr);
        IdleTimer::setInstance(nullptr);
        QVSockCenter::setSharedInstance(nullptr);
    }

    // Scheduled work runs only inside advance(), which makes reconnect delays and heartbeat ticks
    // exact.
    ManualScheduler& clock() { return env.scheduler(); }

    // Every message the server has received whose parsed command is cmd, in the order received.
    QList<QByteArray> sent(PushCommand cmd) const
    {
        QList<QByteArray> messages;
        for (const QByteArray& message : server.receivedMessages()) {
            if (pushCommandOf(parsed(message)) == cmd)
                messages.append(message);
        }
        return messages;
    }

    // Everything the server sent before has been read by the session: an event sent now comes back
    // acknowledged. The event's own record is taken out again.
    bool sync()
    {
        // AccountStatus with code 0 is a handled event, so the session both acknowledges it and
        // records it; a negative index means nothing was sent, and the wait is skipped.
        const qint64 index = server.sendEvent(PushCommand::AccountStatus, { { "status", 1 } });
        const bool acknowledged = index >= 0 && waitUntil([&] { return server.acknowledgedIndexes().contains(index); });
        // Drops the marker's record only once it is known to have arrived, so a failed sync leaves
        // the list as it was.
        if (acknowledged && !events.events.isEmpty())
            events.events.removeLast();
        return acknowledged;
    }

    // Opened and authenticated, with the service's answer read.
    bool open()
    {
        // The count before starting tells a new connection from the old one; on a first open (0
        // connections) it needs one connection and at least one authentication.
        const int connections = server.connectionCount();
        session.startTcpSocket();
        return waitUntil([&] { return server.connectionCount() > connections && server.hasClient(); })
            && waitUntil([&] { return sent(PushCommand::Authenticate).size() >= connections + 1; }) && sync();
    }

    // One heartbeat tick; answers whether a heartbeat went out, once the service's answer has been read.
    bool tick()
    {
        // A heartbeat went out on this tick exactly when beatRate() is back at 0 after advancing.
        const qsizetype before = sent(PushCommand::Heartbeat).size();
        clock().advance(PushSession::kTickMs);
        const bool beat = session.beatRate() == 0;
        if (beat)
            waitUntil([&] { return sent(PushCommand::Heartbeat).size() > before; });
        // The heartbeat reply may carry a new interval in "t"; reading it before the next tick
        // keeps the cadence deterministic.
        sync();
        return beat;
    }

    // Numbers, from 1, of the ticks that sent a heartbeat, e.g. {1, 4, 7} when the interval
    // becomes 35 s after the first beat.
    QList<int> beatingTicks(int ticks)
    {
        QList<int> beats;
        for (int i = 1; i <= ticks; ++i) {
            if (tick())
                beats.append(i);
        }
        return beats;
    }

    // Drops the connection from the service's side and lets the session reconnect.
    bool reconnect()
    {
        // Counting before the reset lets it require one more connection, and one more
        // authentication than connections seen before, since each connection authenticates once.
        const int connections = server.connectionCount();
        server.resetConnection();
        if (!waitUntil([&] { return session.isReconnectPending(); }))
            return false;
        clock().advance(PushSession::kReconnectDelayMs);
        return waitUntil([&] { return server.connectionCount() > connections && server.hasClient(); })
            && waitUntil([&] { return sent(PushCommand::Authenticate).size() > connections; }) && sync();
    }
};

} // namespace

class TestPushSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With a German locale the decimal separator is a comma, so a formatter that followed the
    // locale would write 31,230416 and break the exact comparisons below.
    void initTestCase()
    {
        // Numbers on the channel never follow the user's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }

    // Pins the exact bytes of each builder; the strings are compared whole, so member order and
    // number formatting matter as well as content.
    void messagesAreExact_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("authentication") << PushMessages::authentication(
            "1001", 3, "token-1001") << QByteArray(R"({"cmd":1,"request":{"pid":"1001","idx":3,"tkn":"token-1001"}})");
        // Quotes and backslashes in pid and tkn must be escaped, so the token's attempt to add
        // "idx":9 stays inside the string.
        QTest::newRow("authentication with quotes and backslashes")
            << PushMessages::authentication("10\"01", 3, "t\\k\",\"idx\":9,\"x\":\"")
            << QByteArray("{\"cmd\":1,\"request\":{\"pid\":\"10\\\"01\",\"idx\":3,\"tkn\":\"t\\\\k\\\",\\\"idx\\\":9,"
                          "\\\"x\\\":\\\"\"}}");
        QTest::newRow("heartbeat without position")
            << PushMessages::heartbeat(3, {}) << QByteArray(R"({"cmd":7,"i":3})");
        // No position is sent while both coordinates are below 1; the next row shows that one
        // coordinate at 1 or above is enough to send both, each with six decimals.
        QTest::newRow("heartbeat, both below 1")
            << PushMessages::heartbeat(3, { 0.5, 0.999 }) << QByteArray(R"({"cmd":7,"i":3})");
        QTest::newRow("heartbeat with position") << PushMessages::heartbeat(3, { 31.230416, 121.473701 })
                                                 << QByteArray(R"({"cmd":7,"i":3,"lat":31.230416,"lng":121.473701})");
        QTest::newRow("heartbeat, one coordinate below 1") << PushMessages::heartbeat(
            3, { 0.2, 121.5 }) << QByteArray(R"({"cmd":7,"i":3,"lat":0.200000,"lng":121.500000})");
        QTest::newRow("acknowledgement beyond a double's precision")
            << PushMessages::acknowledgement(9007199254740993ULL) << QByteArray(R"({"cmd":10,"idx":9007199254740993})");
        // The largest quint64 is written as -1.
        QTest::newRow("acknowledgement of the largest unsigned index") << PushMessages::acknowledgement(
            std::numeric_limits<quint64>::max()) << QByteArray(R"({"cmd":10,"idx":-1})");
    }

    void messagesAreExact()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, expected);
        QCOMPARE(message, expected);
    }

    // However the texts are made, the request keeps its three members and their values.
    void authenticationKeepsItsMembers()
    {
        // The token tries to close its string and add idx and evil members; comparing the whole
        // parsed request shows that exactly the three members survive with these values.
        const QString token = QStringLiteral("a\"b\\c\",\"idx\":99,\"evil\":\"1");
        const QVariantMap request = parsed(PushMessages::authentication("u\"1", 3, token)).value("request").toMap();
        QCOMPARE(request, (QVariantMap { { "pid", "u\"1" }, { "idx", 3 }, { "tkn", token } }));
    }

    // eventIndex gets both the raw frame and its parsed map, so values above 2^53 come out exact.
    // A negative value wraps (-5 becomes 2^64 - 5), a missing one gives 0, text "12" gives 12 and
    // 7.9 is cut to 7.
    void eventIndexIsExact_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<quint64>("index");
        QTest::newRow("beyond a double") << QByteArray(R"({"cmd":8003,"idx":9007199254740993})") << 9007199254740993ULL;
        QTest::newRow("largest unsigned")
            << QByteArray(R"({"cmd":8003,"idx":18446744073709551615})") << std::numeric_limits<quint64>::max();
        QTest::newRow("above the signed range")
            << QByteArray(R"({"idx" : 9223372036854775809 ,"cmd":8003})") << 9223372036854775809ULL;
        QTest::newRow("negative") << QByteArray(R"({"cmd":8003,"idx":-5})") << quint64(-5);
        // The nested result has its own idx and a string holding "idx":1; only the outer member
        // counts.
        QTest::newRow("the outer one, not the result's") << QByteArray(
            "{\"result\":{\"idx\":18446744073709551614,\"t\":\"\\\"idx\\\":1\"},\"idx\":18000000000000000000}")
                                                         << 18000000000000000000ULL;
        QTest::newRow("missing") << QByteArray(R"({"cmd":8003})") << quint64(0);
        QTest::newRow("text") << QByteArray(R"({"cmd":8003,"idx":"12"})") << quint64(12);
        QTest::newRow("fraction") << QByteArray(R"({"cmd":8003,"idx":7.9})") << quint64(7);
    }

    void eventIndexIsExact()
    {
        QFETCH(QByteArray, frame);
        QFETCH(quint64, index);
        QCOMPARE(PushMessages::eventIndex(frame, parsed(frame)), index);
    }

    void startDeclines_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("already active") << "active";
        QTest::newRow("guide is the root") << "guide";
        QTest::newRow("no token") << "token";
    }

    // In every case startTcpSocket must change nothing: an active session stays active with one
    // connection, and an idle one makes no connection, so sync fails with no client to
    // acknowledge.
    void startDeclines()
    {
        QFETCH(QString, reason);
        Fixture f;
        if (reason == "active")
            QVERIFY(f.open());
        f.guideShown = reason == "guide";
        if (reason == "token")
            f.env.loginInfo().setToken(QString());
        const bool wasActive = f.session.tcpActive();
        f.session.startTcpSocket();
        QCOMPARE(f.session.tcpActive(), wasActive);
        QCOMPARE(f.idle.isIdleTimerDisabled(), wasActive);
        QVERIFY(f.sync() == wasActive);
        QCOMPARE(f.server.connectionCount(), wasActive ? 1 : 0);
    }

    // The flag goes up before the answer, so the writable call-backs after each heartbeat send nothing more.
    void authenticatesOncePerConnection()
    {
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.idle.isIdleTimerDisabled());
        QCOMPARE(f.events.checks, 1);
        f.beatingTicks(3);
        // One authentication across three heartbeats, each of which makes the channel writable
        // again.
        QCOMPARE(f.sent(PushCommand::Authenticate),
            QList<QByteArray> { R"({"cmd":1,"request":{"pid":"1001","idx":3,"tkn":"token-1001"}})" });
        QVERIFY(f.reconnect());
        QCOMPARE(f.sent(PushCommand::Authenticate).size(), 2);
        // The kept order is checked only after the first authentication, and not after the
        // reconnection.
        QCOMPARE(f.events.checks, 1); // a kept order is looked at after the first authentication only
        f.session.stopTcpSocket();
        QVERIFY(!f.idle.isIdleTimerDisabled());
    }

    // A refusal only clears the flag; the next time the channel turns writable (after any write) the
    // authentication goes out again.
    void refusedAuthenticationIsSentAgain()
    {
        // The server refuses until accept is set; at least two authentications on one connection
        // show that a refusal leads to a resend.
        Fixture f;
        bool accept = false;
        f.server.setAuthenticator([&accept](const QVariantMap&) { return accept; });
        QVERIFY(f.open());
        QVERIFY(waitUntil([&] { return f.sent(PushCommand::Authenticate).size() >= 2; }));
        QCOMPARE(f.events.checks, 0);
        accept = true;
        // Each tick writes a heartbeat, making the channel writable and sending the authentication
        // again; three ticks bound the wait.
        for (int tick = 0; tick < 3 && f.events.checks == 0; ++tick)
            f.tick();
        QVERIFY(f.sync());
        QVERIFY(f.session.isTcpAuthed());
        QCOMPARE(f.events.checks, 1);
    }

    // interval is set before opening; servedMs is the "t" the server puts in its heartbeat
    // replies. The row names give 10 s ticks, so 35 s beats every third tick and 19 s every tick.
    void heartbeatCadence_data()
    {
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<qint64>("servedMs");
        QTest::addColumn<QList<int>>("beats");
        QTest::newRow("10 s, the launch value: every tick") << 10u << qint64(10000) << QList<int> { 1, 2, 3, 4 };
        QTest::newRow("60 s: every sixth tick") << 60u << qint64(60000) << QList<int> { 6, 12 };
        QTest::newRow("\"t\" 35000 after the first: every third tick")
            << 10u << qint64(35000) << QList<int> { 1, 4, 7 };
        QTest::newRow("below 20 s: every tick") << 19u << qint64(19000) << QList<int> { 1, 2, 3 };
    }

    void heartbeatCadence()
    {
        QFETCH(quint32, interval);
        QFETCH(qint64, servedMs);
        QFETCH(QList<int>, beats);
        Fixture f;
        f.server.setHeartbeatIntervalMs(servedMs);
        f.session.setCustomBeatInterval(interval);
        QVERIFY(f.open());
        QCOMPARE(f.beatingTicks(beats.last()), beats);
        // The served value wins after the first reply, in whole seconds: 35000 becomes 35.
        QCOMPARE(f.session.customBeatInterval(), quint32(servedMs / 1000));
        QCOMPARE(f.sent(PushCommand::Heartbeat).size(), beats.size());
    }

    // Four ticks at 60 s send nothing; after the lowered interval arrives the next tick beats and
    // then every second tick, {1, 3}. The server's replies are lowered too so they do not restore
    // 60.
    void loweredIntervalBeatsOnTheNextTick()
    {
        Fixture f;
        f.server.setHeartbeatIntervalMs(60000);
        f.session.setCustomBeatInterval(60);
        QVERIFY(f.open());
        QVERIFY(f.beatingTicks(4).isEmpty());
        f.server.setHeartbeatIntervalMs(20000);
        f.server.sendEvent(PushCommand::HeartbeatInterval, { { "stime", 20000 } });
        QVERIFY(f.sync());
        QCOMPARE(f.session.customBeatInterval(), 20u);
        QCOMPARE(f.beatingTicks(4), QList<int>({ 1, 3 }));
    }

    // The tick count survives the reconnect, so with 4 of 6 ticks already used the next beat comes
    // on the second tick after it.
    void countCarriesAcrossReconnection()
    {
        Fixture f;
        f.server.setHeartbeatIntervalMs(60000);
        f.session.setCustomBeatInterval(60);
        QVERIFY(f.open());
        QVERIFY(f.beatingTicks(4).isEmpty());
        QVERIFY(f.reconnect());
        QCOMPARE(f.session.beatRate(), 4u);
        QCOMPARE(f.beatingTicks(3), QList<int>({ 2 }));
    }

    void heartbeatCarriesThePosition()
    {
        Fixture f;
        // The position is set before opening, and the first heartbeat carries it in six-decimal
        // form.
        f.session.setCurrentLocation({ 39.908722, 116.397499 });
        QVERIFY(f.open());
        QVERIFY(f.tick());
        QCOMPARE(f.sent(PushCommand::Heartbeat),
            QList<QByteArray> { R"({"cmd":7,"i":3,"lat":39.908722,"lng":116.397499})" });
    }

    // Starting from 60 s, only a heartbeat reply with c 0 and a positive number t, or a
    // new-interval frame with code 0 and a positive stime, changes the interval.
    void badIntervalsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<quint32>("interval");
        QTest::newRow("reply with 35000") << QByteArray(R"({"cmd":7,"c":0,"t":35000})") << 35u;
        QTest::newRow("reply refused") << QByteArray(R"({"cmd":7,"c":1,"t":35000})") << 60u;
        QTest::newRow("reply without t") << QByteArray(R"({"cmd":7,"c":0})") << 60u;
        QTest::newRow("reply with t 0") << QByteArray(R"({"cmd":7,"c":0,"t":0})") << 60u;
        QTest::newRow("reply with a negative t") << QByteArray(R"({"cmd":7,"c":0,"t":-10000})") << 60u;
        QTest::newRow("reply with a text t") << QByteArray(R"({"cmd":7,"c":0,"t":"abc"})") << 60u;
        QTest::newRow("new interval 20000") << QByteArray(R"({"cmd":2,"code":0,"result":{"stime":20000}})") << 20u;
        QTest::newRow("new interval refused") << QByteArray(R"({"cmd":2,"code":3,"result":{"stime":20000}})") << 60u;
        QTest::newRow("new interval missing") << QByteArray(R"({"cmd":2,"code":0,"result":{}})") << 60u;
        QTest::newRow("new interval negative") << QByteArray(R"({"cmd":2,"code":0,"result":{"stime":-1}})") << 60u;
        QTest::newRow("new interval null") << QByteArray(R"({"cmd":2,"code":0,"result":{"stime":null}})") << 60u;
    }

    void badIntervalsAreIgnored()
    {
        QFETCH(QByteArray, frame);
        QFETCH(quint32, interval);
        Fixture f;
        f.session.setCustomBeatInterval(60);
        // With the server's automatic answers off, the hand-sent frame is the only one that can
        // change the interval.
        f.server.setAnswering(false);
        QVERIFY(f.open());
        f.server.sendFrame(frame);
        QVERIFY(f.sync());
        QCOMPARE(f.session.customBeatInterval(), interval);
    }

    // The six event commands are handled (acknowledged and passed to the delegate) only with code
    // 0; an unknown command, an authentication answer and a new interval are neither.
    void acknowledgesEventsWithCodeZero_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("handled");
        const QList<PushCommand> events { PushCommand::OrderAccepted, PushCommand::DriverMessage,
            PushCommand::SystemMessage, PushCommand::OrderClosed, PushCommand::DriverNearby,
            PushCommand::AccountStatus };
        for (const PushCommand cmd : events) {
            QTest::addRow("%d, code 0", commandNumber(cmd)) << commandNumber(cmd) << 0 << true;
            QTest::addRow("%d, code 1", commandNumber(cmd)) << commandNumber(cmd) << 1 << false;
        }
        QTest::newRow("unknown event") << commandNumber(PushCommand::OrderAccepted) + 1 << 0 << false;
        QTest::newRow("authentication answer") << commandNumber(PushCommand::Authenticate) << 0 << false;
        QTest::newRow("new interval") << commandNumber(PushCommand::HeartbeatInterval) << 0 << false;
    }

    void acknowledgesEventsWithCodeZero()
    {
        QFETCH(int, cmd);
        QFETCH(int, code);
        QFETCH(bool, handled);
        Fixture f;
        QVERIFY(f.open());
        const QVariantMap result { { "oid", "7001" } };
        const qint64 index = f.server.sendEvent(static_cast<PushCommand>(cmd), result, code);
        QVERIFY(f.sync());
        QCOMPARE(f.server.acknowledgedIndexes().contains(index), handled);
        // A handled event reaches the delegate once, with its result map unchanged.
        QCOMPARE(f.events.events.size(), handled ? 1 : 0);
        if (handled)
            QCOMPARE(f.events.events.first(), qMakePair(static_cast<PushCommand>(cmd), QVariant(result)));
    }

    // The index goes back as the digits came, never through a double; an event sent twice is handled twice.
    void echoesTheIndexExactly()
    {
        Fixture f;
        QVERIFY(f.open());
        const QByteArray frame = R"({"cmd":8013,"code":0,"idx":9007199254740993,"result":{"oid":"7001"}})";
        // Two identical frames with the same index are not merged: each is acknowledged and
        // delivered.
        f.server.sendFrames({ frame, frame });
        QVERIFY(f.sync());
        QCOMPARE(f.sent(PushCommand::Acknowledge).count(R"({"cmd":10,"idx":9007199254740993})"), 2);
        QCOMPARE(f.events.events.size(), 2);
    }

    void garbageIsIgnored()
    {
        Fixture f;
        QVERIFY(f.open());
        const qsizetype acknowledged = f.server.acknowledgedIndexes().size();
        f.server.sendGarbage(300);
        // A JSON array, a cut-off object, null, an empty object and an object without cmd must all
        // be dropped without ending the session.
        f.server.sendFrames({ "[1,2]", "{\"cmd\":", "null", "{}", R"({"code":0,"idx":5})" });
        QVERIFY(f.sync());
        QCOMPARE(f.server.acknowledgedIndexes().size(), acknowledged + 1); // the sync event's only
        QVERIFY(f.events.events.isEmpty());
        QVERIFY(f.session.tcpActive());
    }

    void reconnectsFiveSecondsAfterAnError_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("connection reset") << true;
        QTest::newRow("connection closed") << false;
    }

    // Both a reset and an orderly close must clear the session's state, enable the idle timer
    // again and ask once for the order status over HTTP.
    void reconnectsFiveSecondsAfterAnError()
    {
        QFETCH(bool, reset);
        Fixture f;
        QVERIFY(f.open());
        reset ? f.server.resetConnection() : f.server.closeConnection();
        QVERIFY(waitUntil([&] { return f.session.isReconnectPending(); }));
        QVERIFY(!f.session.tcpActive());
        QVERIFY(!f.session.isTcpAuthed());
        QVERIFY(!f.session.isHeartBeating());
        QVERIFY(!f.idle.isIdleTimerDisabled());
        QCOMPARE(f.events.polls, 1);
        // One millisecond short of the delay nothing happens; the last millisecond starts attempt
        // 1, and a completed authentication sets the count back to 0.
        f.clock().advance(PushSession::kReconnectDelayMs - 1);
        QVERIFY(f.session.isReconnectPending());
        QCOMPARE(f.session.retryCount(), 0);
        f.clock().advance(1);
        QCOMPARE(f.session.retryCount(), 1);
        QVERIFY(waitUntil([&] { return f.server.connectionCount() == 2 && f.server.hasClient(); }));
        QVERIFY(f.sync());
        QCOMPARE(f.session.retryCount(), 0);
        QVERIFY(f.session.isTcpAuthed());
        QVERIFY(f.session.isHeartBeating());
    }

    // Each refused attempt counts; the first that opens sets the count back.
    void refusedAttemptsCount()
    {
        // Closing the listener makes each attempt fail; every delay adds one to the count and
        // schedules the next attempt.
        Fixture f;
        QVERIFY(f.open());
        const quint16 port = f.server.port();
        f.server.close();
        QVERIFY(waitUntil([&] { return f.session.isReconnectPending(); }));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            f.clock().advance(PushSession::kReconnectDelayMs);
            QCOMPARE(f.session.retryCount(), attempt);
            QVERIFY(waitUntil([&] { return f.session.isReconnectPending(); }));
        }
        QCOMPARE(f.events.polls, 4);
        // Listening again on the same port lets the next attempt succeed.
        QVERIFY(f.server.listen(port));
        f.clock().advance(PushSession::kReconnectDelayMs);
        QVERIFY(waitUntil([&] { return f.server.hasClient(); }));
        QVERIFY(f.sync());
        QCOMPARE(f.session.retryCount(), 0);
    }

    // reConnectHander is called directly, without waiting. After kMaxRetryCount + 1 calls the
    // count stands at 10000 with the heartbeat still running; one call more clears the count and
    // stops the heartbeat.
    void givesUpAfterTenThousandAttempts()
    {
        Fixture f;
        QVERIFY(f.open());
        f.session.startHeartBeat();
        for (int call = 1; call <= PushSession::kMaxRetryCount + 1; ++call)
            f.session.reConnectHander();
        QCOMPARE(f.session.retryCount(), 10000);
        QVERIFY(f.session.isHeartBeating());
        f.session.reConnectHander();
        QCOMPARE(f.session.retryCount(), 0);
        QVERIFY(!f.session.isHeartBeating());
    }

    // With the token cleared, the restart after the delay declines, and no further attempt is
    // scheduled, so the clock is left with nothing pending.
    void declinedStartEndsTheChain()
    {
        Fixture f;
        QVERIFY(f.open());
        f.env.loginInfo().setToken(QString());
        f.server.resetConnection();
        QVERIFY(waitUntil([&] { return f.session.isReconnectPending(); }));
        f.clock().advance(PushSession::kReconnectDelayMs);
        QVERIFY(!f.session.tcpActive());
        QVERIFY(!f.session.isReconnectPending());
        QCOMPARE(f.clock().pendingCount(), 0);
    }

    // Stopping while a reconnection waits cancels it: ten delays later there is still only the
    // first connection.
    void stopEndsAPendingReconnection()
    {
        Fixture f;
        QVERIFY(f.open());
        f.server.resetConnection();
        QVERIFY(waitUntil([&] { return f.session.isReconnectPending(); }));
        f.session.stopTcpSocket();
        f.clock().advance(10 * PushSession::kReconnectDelayMs);
        QVERIFY(!f.session.tcpActive());
        QCOMPARE(f.server.connectionCount(), 1);
    }
};

QTEST_MAIN(TestPushSession)
#include "tst_pushsession.moc"
