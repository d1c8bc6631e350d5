/*
 * Runs the local test service's chat replies end to end. A message sent through the engine reaches
 * ChatReplies, which answers through the scripted driver as pushes on the local push server, and a
 * TCP client reads those pushes back. Each test moves the service's scheduler clock by hand to
 * reach the reply delay, then waits in the real event loop for the pushes.
 */
#include "foundation/net/PushFramer.h"
#include "platform/Json.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/RecordingAsker.h"
#include "tools/localservice/ChatReplies.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QFile>
#include <QTcpSocket>
#include <QTest>

using namespace lantu;

namespace {

// A passenger's end of the push channel that only reads what is pushed.
struct Passenger
{
    QTcpSocket socket;
    PushFramer framer;
    QList<QVariantMap> pushed;

    // Each readyRead chunk goes through the framer, which may hold a partial message until the
    // rest arrives. A message that is not a JSON object is kept as an empty map, so push counts
    // still include it.
    explicit Passenger(const LocalPushServer& server)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            framer.feed(socket.readAll(), [this](const QByteArray& message) {
                pushed.append(Json::parseObject(message).value_or(QVariantMap()));
                return true;
            });
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    }

    // Gives the "result" object of each push, in arrival order; a push without one gives an empty
    // map.
    QList<QVariantMap> results() const
    {
        QList<QVariantMap> list;
        for (const QVariantMap& message : pushed)
            list.append(message.value("result").toMap());
        return list;
    }
};

// Members are built in declaration order, so the driver and the replies are only built once the
// service and the push server exist.
struct Fixture
{
    LocalServiceFixture service;
    LocalPushServer push;
    ScriptedDriver driver { service.service(), push };
    ChatReplies replies { service.service(), driver };
    std::unique_ptr<Passenger> passenger;

    Fixture()
    {
        service.signIn("u1", "tok", 1);
        // Port 0 lets the system pick a free port, which the passenger then reads from the server.
        push.listen(0);
        passenger = std::make_unique<Passenger>(push);
        // Waiting for the connection means no reply is pushed before the passenger is attached.
        waitUntil([this] { return push.hasClient(); });
    }

    // Returns the error of the engine's first answer; the tests take a null error as acceptance.
    Error send(const QVariantMap& params, const QString& file = QString())
    {
        RecordingAsker asker;
        service.engine().sendMessageFileDelegateWithInfo(params, file, &asker);
        asker.waitForCalls(1);
        return asker.calls.value(0).error;
    }
};

} // namespace

class TestChatReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A text gets a text two seconds later, the first message of the run also a photo; a clip gets the clip.
    void theDriverAnswersInKind()
    {
        Fixture f;
        QVERIFY(f.send({ { "pid", "u1" }, { "oid", "7001" }, { "did", "8001" }, { "type", 1 }, { "txt", "在吗" } })
                    .isNull());
        // Stopping one millisecond short of the delay, plus 50 ms of real waiting, shows that no
        // reply goes out early.
        f.service.env().scheduler().advance(ChatReplies::kDefaultDelayMs - 1);
        QTest::qWait(50);
        QVERIFY(f.passenger->pushed.isEmpty());
        f.service.env().scheduler().advance(1);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 2; }));
        QCOMPARE(f.passenger->results().at(0).value("type").toInt(), 1);
        QCOMPARE(f.passenger->results().at(1).value("type").toInt(), 3);

        const QString clip = f.service.env().root() + "/clip.amr";
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!AMR\n0123456789");
        file.close();
        QVERIFY(f.send({ { "pid", "u1" }, { "oid", "7001" }, { "type", 2 }, { "length", 3 } }, clip).isNull());
        f.service.env().scheduler().advance(ChatReplies::kDefaultDelayMs);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 3; }));
        const QVariantMap voice = f.passenger->results().at(2);
        QCOMPARE(voice.value("type").toInt(), 2);
        QCOMPARE(voice.value("length").toInt(), 3);
        // After the two sends ChatReplies holds two messages, and the last one carries the clip
        // file's bytes unchanged.
        QCOMPARE(f.replies.messages().size(), 2);
        QCOMPARE(f.replies.messages().last().files.first().data, QByteArray("#!AMR\n0123456789"));
    }

    void theAssistantAnswersWithEveryAction()
    {
        Fixture f;
        QVERIFY(f.send({ { "pid", "u1" }, { "type", 1 }, { "txt", "发票" } }).isNull());
        f.service.env().scheduler().advance(ChatReplies::kDefaultDelayMs);
        QVERIFY(waitUntil([&] { return f.passenger->pushed.size() == 2; }));
        // This send has no order id; its second push is a system message whose result holds three
        // actions typed 0, 1 and 2.
        QCOMPARE(f.passenger->pushed.at(1).value("cmd").toInt(), commandNumber(PushCommand::SystemMessage));
        const QVariantList actions = f.passenger->results().at(1).value("action").toList();
        QCOMPARE(actions.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(actions.at(i).toMap().value("type").toInt(), i);
    }

    void answersAreSteered_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("code");
        QTest::newRow("closed") << int(ChatReplies::Answer::Closed) << ChatReplies::kClosedCode;
        // Both rows pass 4001 to setAnswer; only the other-code answer returns it, while a closed
        // answer gives kClosedCode.
        QTest::newRow("another code") << int(ChatReplies::Answer::OtherCode) << qint64(4001);
    }
    void answersAreSteered()
    {
        QFETCH(int, answer);
        QFETCH(qint64, code);
        Fixture f;
        f.replies.setAnswer(ChatReplies::Answer(answer), 4001);
        QCOMPARE(f.send({ { "pid", "u1" }, { "oid", "7001" }, { "type", 1 }, { "txt", "x" } }).code, code);
        f.service.env().scheduler().advance(ChatReplies::kDefaultDelayMs);
        QTest::qWait(50);
        QVERIFY(f.passenger->pushed.isEmpty());
    }

    void heldRepliesWait()
    {
        Fixture f;
        f.replies.setAnswer(ChatReplies::Answer::Held);
        RecordingAsker asker;
        f.service.engine().sendMessageFileDelegateWithInfo({ { "pid", "u1" }, { "type", 1 } }, {}, &asker);
        // The request waits in the service, and the asker stays uncalled until releaseHeld lets
        // the answer out.
        QVERIFY(waitUntil([&] { return f.service.service().heldCount() == 1; }));
        QVERIFY(asker.calls.isEmpty());
        f.service.service().releaseHeld();
        QVERIFY(asker.waitForCalls(1));
    }
};

QTEST_GUILESS_MAIN(TestChatReplies)
#include "tst_chatreplies.moc"
