/*
 * Checks ScriptedDriver, which answers orders for the app's engine and pushes acceptances,
 * messages and closings to the passenger over the local push channel. Fixture joins a
 * LocalServiceFixture, a LocalPushServer, the driver bound to both, and a Passenger socket that
 * collects each framed push in order. Time moves only through the ManualScheduler's advance(), so
 * acceptance delays, kFirstLineDelayMs and kRaceGapMs are stepped exactly, while waitUntil runs
 * events until a push or answer arrives. Engine calls report through a RecordingAsker, whose first
 * call holds the data or the error.
 */
#include "foundation/net/PushFramer.h"
#include "platform/Json.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/RecordingAsker.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace lantu;

namespace {

// A passenger's end of the push channel that only reads what is pushed.
struct Passenger
{
    // Connection to the push server, opened in the constructor.
    QTcpSocket socket;
    PushFramer framer;
    // Every parsed push in arrival order; a message that is not a JSON object is kept as an empty
    // map.
    QList<QVariantMap> pushed;

    explicit Passenger(const LocalPushServer& server)
    {
        // Each read feeds the framer, which hands over one whole message at a time.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            framer.feed(socket.readAll(), [this](const QByteArray& message) {
                pushed.append(Json::parseObject(message).value_or(QVariantMap()));
                return true;
            });
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    }

    // Command numbers of the pushes, in arrival order.
    QList<int> commands() const
    {
        QList<int> cmds;
        for (const QVariantMap& message : pushed)
            cmds.append(message.value("cmd").toInt());
        return cmds;
    }
};

struct Fixture
{
    LocalServiceFixture service;
    LocalPushServer push;
    // The driver is built from `service` and `push`, so both must be declared before it.
    ScriptedDriver driver { service.service(), push };
    std::unique_ptr<Passenger> passenger;

    Fixture()
    {
        push.listen(0);
        passenger = std::make_unique<Passenger>(push);
        // Waits for the server to register the passenger, so later pushes have someone to reach.
        waitUntil([this] { return push.hasClient(); });
    }

    ManualScheduler& clock() { return service.env().scheduler(); }

    // The order-state poll's answer for the order: its code and result.
    Error orderState(const QString& orderId)
    {
        RecordingAsker asker;
        // The order state comes back as an error whose code is the state, such as kWaitingState or
        // kAcceptedState.
        service.engine().getOrderInfoDelegateWithInfo({ { "oid", orderId }, { "pid", "1001" } }, &asker);
        asker.waitForCalls(1);
        // value(0) gives a default call when none was recorded.
        return asker.calls.value(0).error;
    }

    // A spoken request's recording, in the test's folder.
    QString voiceClip()
    {
        // Writes a small AMR file into the test folder; a failed open or write returns an empty
        // path.
        const QString path = service.env().root() + QStringLiteral("/voice.amr");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!AMR\n0123456789") < 0)
            return QString();
        return path;
    }

    // Asks for the drivers around a point, naming the order.
    void askNearby(const QString& orderId)
    {
        RecordingAsker asker;
        // Naming the order in a nearby query is enough for the driver to hear of it.
        service.engine().getNearbyDriversDelegate(
            { { "oid", orderId }, { "pid", "1001" }, { "lat", 39.91 }, { "lng", 116.41 } }, &asker);
        asker.waitForCalls(1);
    }
};

} // namespace

class TestScriptedDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A published order gets an id and a polling period; a few seconds later the driver accepts and writes.
    void acceptsPublishedOrders()
    {
        Fixture f;
        // The driver accepts published orders 5000 ms after it hears of them.
        f.driver.acceptPublishedOrders(5000);
        QSignalSpy announced(&f.driver, &ScriptedDriver::orderPublished);
        RecordingAsker asker;
        f.service.engine().publishOrderDelegate({ { "from", "人民广场" } }, &asker);
        QVERIFY(asker.waitForCalls(1));
        const QVariantMap result = asker.calls.first().data.value("result").toMap();
        const QString orderId = result.value("oid").toString();
        QVERIFY(!orderId.isEmpty());
        // The publish result carries the polling period in seconds as `pd`.
        QCOMPARE(result.value("pd").toInt(), ScriptedDriver::kPollingPeriodSeconds);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().toString(), orderId);
        // Before the delay passes, the order is still waiting.
        QCOMPARE(f.orderState(orderId).code, ScriptedDriver::kWaitingState);

        // Advancing by the delay yields the acceptance; a further kFirstLineDelayMs yields the
        // driver's first message.
        f.service.env().scheduler().advance(5000);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 1; }));
        f.service.env().scheduler().advance(ScriptedDriver::kFirstLineDelayMs);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 2; }));
        QCOMPARE(f.passenger->commands(),
            QList<int>({ commandNumber(PushCommand::OrderAccepted), commandNumber(PushCommand::DriverMessage) }));
        const QVariantMap acceptance = f.passenger->pushed.first().value("result").toMap();
        QCOMPARE(acceptance, ScriptedDriver::acceptanceResult(orderId, ScriptedDriver::Driver()));
        QCOMPARE(f.passenger->pushed.at(1).value("result").toMap().value("oid").toString(), orderId);

        const Error answer = f.orderState(orderId);
        QCOMPARE(answer.code, ScriptedDriver::kAcceptedState);
        // After acceptance, the state poll carries the same result as the pushed acceptance.
        QCOMPARE(answer.userInfo.value("result").toMap(), acceptance);
    }

    // The acceptance carries the order's tip: the one its publication offered (typed, booked or spoken) and the
    // raises, each raise answered with the tip reached and refused past 50 yuan; for an order of an earlier start
    // of the service, whose publication it did not see, the raises alone.
    void acceptanceCarriesTheOrdersTip_data()
    {
        // Rows give how the order was published, its tip, the raises, the tip each raise answer
        // names, and the tip in the acceptance.
        QTest::addColumn<QString>("publication"); // "typed", "booked", "spoken", or "earlier" for none seen
        QTest::addColumn<int>("tip");
        QTest::addColumn<QList<int>>("raises");
        QTest::addColumn<QList<int>>("answered"); // the tip each raise's answer names
        QTest::addColumn<int>("accepted");
        QTest::newRow("typed, tip") << "typed" << 5 << QList<int>() << QList<int>() << 5;
        QTest::newRow("typed, tip and a raise") << "typed" << 5 << QList<int> { 5 } << QList<int> { 10 } << 10;
        QTest::newRow("typed, no tip, a raise") << "typed" << 0 << QList<int> { 5 } << QList<int> { 5 } << 5;
        // 10 + 5 = 15, then + 5 = 20, and the acceptance carries 20.
        QTest::newRow("booked, tip and two raises")
            << "booked" << 10 << QList<int> { 5, 5 } << QList<int> { 15, 20 } << 20;
        QTest::newRow("spoken, tip and a raise") << "spoken" << 5 << QList<int> { 5 } << QList<int> { 10 } << 10;
        // 45 + 5 reaches the 50 limit; the second raise is refused, but its answer still names 50.
        QTest::newRow("tip at the limit, the raise refused")
            << "typed" << 45 << QList<int> { 5, 5 } << QList<int> { 50, 50 } << 50;
        QTest::newRow("earlier start, a raise") << "earlier" << 0 << QList<int> { 5 } << QList<int> { 5 } << 5;
    }
    void acceptanceCarriesTheOrdersTip()
    {
        QFETCH(QString, publication);
        QFETCH(int, tip);
        QFETCH(QList<int>, raises);
        QFETCH(QList<int>, answered);
        QFETCH(int, accepted);
        Fixture f;
        f.driver.acceptPublishedOrders(30000);
        // Used only for the "earlier" row; the other rows replace it with the id from publication.
        QString orderId = QStringLiteral("9003");
        if (publication != "earlier") {
            const QVariantMap order { { "from", "人民广场" }, { "to", "北京站" }, { "price", tip } };
            RecordingAsker published;
            if (publication == "typed")
                f.service.engine().publishOrderDelegate(order, &published);
            else if (publication == "booked")
                f.service.engine().publishDateOrderDelegate(order, &published);
            else
                f.service.engine().publishAudioOrderFileDelegate(order, f.voiceClip(), &published);
            QVERIFY(published.waitForCalls(1));
            orderId = published.calls.first().data.value("result").toMap().value("oid").toString();
            QVERIFY(!orderId.isEmpty());
        } else {
            // For an order from an earlier start, a nearby query is how the driver hears of it.
            f.askNearby(orderId);
        }

        QList<int> answers;
        for (const int raise : raises) {
            RecordingAsker raised;
            f.service.engine().setPriceDelegate({ { "oid", orderId }, { "pid", "1001" }, { "price", raise } }, &raised);
            QVERIFY(raised.waitForCalls(1));
            const RecordingAsker::Call& answer = raised.calls.first();
            // A refused raise arrives as an error, so its result is read from userInfo.
            const QVariantMap reply = answer.kind == RecordingAsker::Kind::Data ? answer.data : answer.error.userInfo;
            answers.append(reply.value("result").toMap().value("price").toInt());
        }
        QCOMPARE(answers, answered);

        f.clock().advance(30000);
        QVERIFY(waitUntil([&] { return !f.passenger->pushed.isEmpty(); }));
        QCOMPARE(f.passenger->pushed.first().value("cmd").toInt(), commandNumber(PushCommand::OrderAccepted));
        const QVariantMap acceptance = f.passenger->pushed.first().value("result").toMap();
        QCOMPARE(acceptance.value("oid").toString(), orderId);
        QCOMPARE(acceptance.value("price").toInt(), accepted);
    }

    // An order the app names before the driver heard of it (kept from an earlier run of the service) is
    // taken after the delay, once; with no driver about it is closed instead.
    void ordersHeardOfAreTakenAfterTheDelay_data()
    {
        // true: heard of through a nearby query; false: through the order-state poll at the next
        // check.
        QTest::addColumn<bool>("nearby"); // heard of by the nearby-driver query, else by the order-state poll
        QTest::addColumn<bool>("noDriver");
        QTest::newRow("nearby query") << true << false;
        QTest::newRow("order-state poll") << false << false;
        QTest::newRow("no driver") << true << true;
    }
    void ordersHeardOfAreTakenAfterTheDelay()
    {
        QFETCH(bool, nearby);
        QFETCH(bool, noDriver);
        Fixture f;
        f.driver.acceptPublishedOrders(30000);
        // With the driver off, an order is closed after the delay instead of accepted.
        if (noDriver)
            QCOMPARE(f.driver.runCommand("driver off"), QStringLiteral("no driver: orders are closed after the delay"));
        if (nearby)
            f.askNearby("9001");
        QCOMPARE(f.orderState("9001").code, ScriptedDriver::kWaitingState);
        // One millisecond short of the 30000 ms delay; asking again here must not push anything
        // yet.
        f.clock().advance(29999);
        f.askNearby("9001");
        QVERIFY(!waitUntil([&] { return !f.passenger->pushed.isEmpty(); }, 100));

        // The last millisecond ends the delay, counted from the first time the order was heard of.
        // The extra kFirstLineDelayMs lets the driver's first message follow, so 2 pushes, or 1
        // closing with no driver.
        f.clock().advance(1 + ScriptedDriver::kFirstLineDelayMs);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == (noDriver ? 1 : 2); }));
        const QVariantMap first = f.passenger->pushed.first();
        QCOMPARE(first.value("cmd").toInt(),
            commandNumber(noDriver ? PushCommand::OrderClosed : PushCommand::OrderAccepted));
        const Error state = f.orderState("9001");
        // A closed order still reports the waiting state.
        QCOMPARE(state.code, noDriver ? ScriptedDriver::kWaitingState : ScriptedDriver::kAcceptedState);
        if (!noDriver) {
            QCOMPARE(state.userInfo.value("result").toMap(), first.value("result").toMap());
            QCOMPARE(first.value("result").toMap().value("advname").toString(), ScriptedDriver::Driver().advname);
            QCOMPARE(first.value("result").toMap().value("showtip").toString(), ScriptedDriver::Driver().showtip);
        }
        // A further minute brings no repeated acceptance or closing.
        f.clock().advance(60000);
        QVERIFY(!waitUntil([&] { return f.passenger->pushed.size() > (noDriver ? 1 : 2); }, 100));
    }

    // A cancel crossing an acceptance: the driver takes the order as the cancel arrives and the push goes
    // out a moment before or after the refusal, which carries the acceptance unless told to go bare. The
    // acceptance carries the tip the order reached.
    void cancelRace_data()
    {
        QTest::addColumn<QString>("race");
        QTest::addColumn<bool>("bare");
        QTest::newRow("push first") << "push" << false;
        QTest::newRow("refusal first") << "refusal" << false;
        QTest::newRow("refusal first, bare") << "refusal" << true;
    }
    void cancelRace()
    {
        QFETCH(QString, race);
        QFETCH(bool, bare);
        Fixture f;
        f.driver.acceptPublishedOrders(30000);
        // The console echoes which side of the race goes first.
        QCOMPARE(f.driver.runCommand("race " + race), "cancel race: " + race);
        if (bare)
            QCOMPARE(f.driver.runCommand("refusal bare"), QStringLiteral("a refused cancel carries an empty result"));
        RecordingAsker tip;
        // Raises the tip to 5, which the acceptance must carry.
        f.service.engine().setPriceDelegate({ { "oid", "9002" }, { "pid", "1001" }, { "price", 5 } }, &tip);
        QVERIFY(tip.waitForCalls(1));

        RecordingAsker cancel;
        f.service.engine().cancelOrderDelegate({ { "oid", "9002" }, { "pid", "1001" } }, &cancel);
        const bool pushFirst = race == "push";
        // Waits for whichever side goes first, then checks the other has not arrived yet.
        QVERIFY(waitUntil([&] { return !(pushFirst ? f.passenger->pushed.isEmpty() : cancel.calls.isEmpty()); }));
        QVERIFY(pushFirst ? cancel.calls.isEmpty() : f.passenger->pushed.isEmpty());
        // Advancing by kRaceGapMs lets the second side through.
        f.clock().advance(WaitingService::kRaceGapMs);
        QVERIFY(cancel.waitForCalls(1));
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 1; }));

        const QVariantMap acceptance = f.passenger->pushed.first().value("result").toMap();
        QCOMPARE(acceptance.value("price").toInt(), 5);
        // The cancel is refused with code 3003; its result holds the acceptance, or is empty when
        // bare.
        QCOMPARE(cancel.calls.first().error.code, 3003);
        QCOMPARE(cancel.calls.first().error.userInfo.value("result").toMap().isEmpty(), bare);
        if (!bare)
            QCOMPARE(cancel.calls.first().error.userInfo.value("result").toMap(), acceptance);
        f.clock().advance(60000);
        // Nothing beyond the acceptance is pushed later.
        QVERIFY(!waitUntil([&] { return f.passenger->pushed.size() > 2; }, 100));
    }

    void voiceFileIsServed()
    {
        Fixture f;
        // sendVoice returns a positive value when it pushes the voice message.
        QVERIFY(f.driver.sendVoice("7001", "#!AMR\nvoice", 6) > 0);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 1; }));
        const QVariantMap result = f.passenger->pushed.first().value("result").toMap();
        QCOMPARE(result.value("type").toInt(), 2);
        QCOMPARE(result.value("length").toInt(), 6);
        QNetworkAccessManager network;
        // The pushed `snd` id downloads, as type 2, the same bytes from the HTTP service.
        QNetworkReply* reply
            = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/taxi/f/js.do?fileId=%2&type=2")
                                                   .arg(f.service.port())
                                                   .arg(result.value("snd").toString()))));
        QVERIFY(waitUntil([reply] { return reply->isFinished(); }));
        QCOMPARE(reply->readAll(), QByteArray("#!AMR\nvoice"));
        reply->deleteLater();
    }

    void consoleCommands_data()
    {
        QTest::addColumn<QString>("line");
        // 0 means the line pushes nothing and the console answers with its help text.
        QTest::addColumn<int>("cmd"); // 0: nothing pushed
        QTest::addColumn<QVariantMap>("result");
        QTest::newRow("accept") << "accept 187654321" << commandNumber(PushCommand::OrderAccepted)
                                << ScriptedDriver::acceptanceResult("187654321", ScriptedDriver::Driver());
        // Words of the text are joined with single spaces, so "马上  到" arrives as "马上 到".
        QTest::newRow("say") << "say 187654321 马上  到" << commandNumber(PushCommand::DriverMessage)
                             << QVariantMap { { "oid", "187654321" }, { "type", 1 }, { "txt", "马上 到" } };
        QTest::newRow("system") << "system 187654321 已到达" << commandNumber(PushCommand::SystemMessage)
                                << QVariantMap { { "oid", "187654321" }, { "msg", "已到达" } };
        QTest::newRow("close") << "close 187654321" << commandNumber(PushCommand::OrderClosed)
                               << QVariantMap { { "oid", "187654321" } };
        QTest::newRow("nearby") << "nearby 187654321" << commandNumber(PushCommand::DriverNearby)
                                << QVariantMap { { "oid", "187654321" } };
        QTest::newRow("status") << "status 4" << commandNumber(PushCommand::AccountStatus)
                                << QVariantMap { { "status", 4 } };
        QTest::newRow("interval") << "interval 35000" << commandNumber(PushCommand::HeartbeatInterval)
                                  << QVariantMap { { "stime", 35000 } };
        QTest::newRow("unknown") << "fly 187654321" << 0 << QVariantMap {};
        QTest::newRow("say without text") << "say 187654321" << 0 << QVariantMap {};
    }

    void consoleCommands()
    {
        QFETCH(QString, line);
        QFETCH(int, cmd);
        QFETCH(QVariantMap, result);
        Fixture f;
        const QString answer = f.driver.runCommand(line);
        if (cmd == 0) {
            QCOMPARE(answer, ScriptedDriver::commandHelp());
            return;
        }
        QVERIFY2(answer.startsWith("pushed "), qPrintable(answer));
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 1; }));
        const QVariantMap pushed = f.passenger->pushed.first();
        QCOMPARE(pushed.value("cmd").toInt(), cmd);
        QVariantMap got = pushed.value("result").toMap();
        // `upt` is dropped, so only the remaining fields are compared.
        got.remove("upt");
        QCOMPARE(got, result);
    }

    void consoleWithoutPassenger()
    {
        Fixture f;
        // Closing the passenger's socket; the wait lets the server notice before the console is
        // used.
        f.passenger.reset();
        QVERIFY(waitUntil([&] { return !f.push.hasClient(); }));
        QCOMPARE(f.driver.runCommand("accept 187654321"), QStringLiteral("no passenger on the push channel"));
    }
};

QTEST_MAIN(TestScriptedDriver)
#include "tst_scripteddriver.moc"
