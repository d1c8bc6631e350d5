/*
 * Drives LocalPushServer through a SockCenterFixture. The tests check how it answers
 * authentication and heartbeat requests, what it records when answering is off, that garbage it
 * sends is consumed without error, and that steering calls fail while no client is connected. Each
 * test builds a fresh fixture, opens it and writes through the fixture's sockCenter. It then waits
 * on the delegate's messages or the server's own records, because replies arrive asynchronously
 * and each check must sit behind a waitFor.
 */
#include "foundation/net/PushCommand.h"
#include "platform/Json.h"
#include "tests/net/SockCenterFixture.h"

#include <QJsonDocument>
#include <QTest>

using namespace lantu;

namespace {

// Decodes a reply into a map, so replies compare by content rather than by key order or spacing.
// Input that is not a JSON object gives an empty map.
QVariantMap parsed(const QByteArray& message)
{
    return QJsonDocument::fromJson(message).toVariant().toMap();
}

// Builds an Authenticate request with a fixed pid and idx, so the rows below differ only in the
// token.
QByteArray authentication(const QString& token)
{
    return Json::serialize({ { "cmd", commandNumber(PushCommand::Authenticate) },
        { "request", QVariantMap { { "pid", "u1" }, { "idx", 3 }, { "tkn", token } } } });
}

} // namespace

class TestLocalPushServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect that without a custom authenticator only the empty token is refused (code
    // 1), and with one the token alone decides.
    void answersAuthentication_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<int>("code");

        QTest::newRow("token accepted") << authentication("t") << false << 0;
        QTest::newRow("empty token refused") << authentication("") << false << 1;
        QTest::newRow("refused by the test") << authentication("old") << true << 1;
        QTest::newRow("accepted by the test") << authentication("new") << true << 0;
    }

    void answersAuthentication()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, strict);
        QFETCH(int, code);

        SockCenterFixture f;
        // The strict rows install an authenticator that sees the request map and accepts only the
        // token new. So old is refused although it is not empty.
        if (strict)
            f.server.setAuthenticator([](const QVariantMap& r) { return r.value("tkn") == "new"; });
        QVERIFY(f.open());
        QVERIFY(f.sockCenter.sendData(request));
        // The reply is the single message the delegate records, and it must hold exactly cmd and
        // code.
        QVERIFY(f.waitFor([&] { return f.delegate.messages.size() == 1; }));
        QCOMPARE(parsed(f.delegate.messages.first()),
            (QVariantMap { { "cmd", commandNumber(PushCommand::Authenticate) }, { "code", code } }));
    }

    void answersHeartbeats()
    {
        SockCenterFixture f;
        // The interval set here comes back as the heartbeat reply's t field, so 35000 in gives t
        // 35000 out.
        f.server.setHeartbeatIntervalMs(35000);
        QVERIFY(f.open());
        // The index and coordinates sent here must not appear in the reply; the comparison below
        // allows exactly cmd, c and t.
        QVERIFY(f.sockCenter.sendData(Json::serialize({ { "cmd", commandNumber(PushCommand::Heartbeat) }, { "i", 3 },
            { "lat", 31.230416 }, { "lng", 121.473701 } })));
        QVERIFY(f.waitFor([&] { return f.delegate.messages.size() == 1; }));
        QCOMPARE(parsed(f.delegate.messages.first()),
            (QVariantMap { { "cmd", commandNumber(PushCommand::Heartbeat) }, { "c", 0 }, { "t", 35000 } }));
    }

    void recordsWithoutAnswering()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        // Answering is switched off after open, yet events the server pushes still reach the
        // client. Only replies to client requests are withheld.
        f.server.setAnswering(false);
        // sendEvent returns the index it stamped on the event. The message echoes it as idx, and
        // the next event gets that index plus one.
        const qint64 index = f.server.sendEvent(PushCommand::OrderAccepted, { { "oid", "42" } });
        QVERIFY(f.waitFor([&] { return f.delegate.messages.size() == 1; }));
        QCOMPARE(parsed(f.delegate.messages.first()),
            (QVariantMap { { "cmd", commandNumber(PushCommand::OrderAccepted) }, { "code", 0 }, { "idx", index },
                { "result", QVariantMap { { "oid", "42" } } } }));
        QCOMPARE(f.server.sendEvent(PushCommand::DriverMessage, {}), index + 1);

        // All three client messages, the non-JSON one included, end up in receivedMessages in
        // arrival order. Only the acknowledgement adds to acknowledgedIndexes.
        QVERIFY(f.sockCenter.sendData(authentication("t")));
        QVERIFY(f.sockCenter.sendData(
            Json::serialize({ { "cmd", commandNumber(PushCommand::Acknowledge) }, { "idx", index } })));
        QVERIFY(f.sockCenter.sendData("not json"));
        QVERIFY(f.waitFor([&] { return f.server.receivedMessages().size() == 3; }));
        QCOMPARE(f.server.receivedMessages().last(), QByteArray("not json"));
        QCOMPARE(f.server.acknowledgedIndexes(), QList<qint64> { index });
        // The two delegate messages are the two events; a reply to the authentication would have
        // made a third.
        QVERIFY(f.waitFor([&] { return f.delegate.messages.size() == 2; }));
        QCOMPARE(f.delegate.messages.size(), 2);
    }

    void sendsGarbage()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        // Waiting for 301 consumed bytes covers one byte more than the 300 requested. An empty
        // remainData afterwards means the last byte ended a frame, and errorCount shows the
        // garbage raised no error.
        QVERIFY(f.server.sendGarbage(300));
        QVERIFY(f.waitConsumed(301));
        QVERIFY(f.sockCenter.remainData().isEmpty());
        QCOMPARE(f.delegate.errorCount, 0);
    }

    void refusesSteeringWithoutClient()
    {
        SockCenterFixture f;
        // Only listen is called, so there is no client and every steering call must report
        // failure: false for a frame, -1 for an event index, false for an endless frame.
        QVERIFY(f.server.listen());
        QVERIFY(!f.server.hasClient());
        QVERIFY(!f.server.sendFrame("x"));
        QCOMPARE(f.server.sendEvent(PushCommand::OrderAccepted, {}), -1);
        QVERIFY(!f.server.startEndlessFrame());
    }
};

QTEST_GUILESS_MAIN(TestLocalPushServer)
#include "tst_localpushserver.moc"
