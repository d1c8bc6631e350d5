/*
 * Exercises QVSockCenter against a LocalPushServer through SockCenterFixture. The fixture's log
 * records state notifications as state N alongside delegate callbacks, so tests can check their
 * order. Start posts connecting; once the connection completes, the log shows connected, the state
 * becomes open, and opened follows. Incoming bytes are cut at the 0x07 terminator, and the
 * unterminated tail stays visible as remainData. Errors reach the delegate before the state turns
 * failed, stop closes quietly without changing state, and a restart, even from inside a callback,
 * discards the old socket and tail. The last tests cover clearing the delegate pointer, the
 * settings-based push URL and replacing the shared instance.
 */
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "tests/net/SockCenterFixture.h"
#include "tests/net/UnansweredListener.h"

#include <QPointer>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace lantu;

using L = QList<QByteArray>;

namespace {

// A port that was free a moment ago and has nobody listening now.
QUrl portNobodyListensOn()
{
    // The system picks the port, and the probe stops listening when it is destroyed at return. If
    // listen fails, the URL comes back empty, which callers reject with isValid.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    QUrl url;
    url.setHost("127.0.0.1");
    url.setPort(probe.serverPort());
    return url;
}

} // namespace

class TestQVSockCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithCallbacksInOrder()
    {
        SockCenterFixture f;
        QCOMPARE(f.sockCenter.state(), QVSockCenter::StateNone);
        QVERIFY(f.server.listen());
        f.sockCenter.start(f.server.url());
        // Start posts connecting (state 2) synchronously, before the event loop runs; everything
        // else arrives only once the connection completes.
        QCOMPARE(f.log, QStringList { "state 2" });
        QVERIFY(f.waitFor([&] { return f.delegate.openedCount == 1 && f.server.hasClient(); }));
        // connected precedes state 4, and opened comes only after the state notification.
        QCOMPARE(f.log, (QStringList { "state 2", "connected", "state 4", "opened" }));
        QCOMPARE(f.server.connectionCount(), 1);
    }

    void deliversMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QByteArray>("remain");

        // The same splitting rules as the framer's own tests, here through a real socket, so each
        // row's writes must reach the socket as separate reads.
        QTest::newRow("tail joined with the next read") << L { "A\x07"
                                                               "B\x07"
                                                               "C",
            "D\x07" } << L { "A", "B", "CD" } << QByteArray();
        QTest::newRow("read ending with a terminator") << L { "A\x07" } << L { "A" } << QByteArray();
        QTest::newRow("empty message") << L { "\x07" } << L { "" } << QByteArray();
        QTest::newRow("empty messages in a row") << L { "\x07\x07", "x\x07" } << L { "", "", "x" } << QByteArray();
        QTest::newRow("several frames in one write")
            << L { "{\"cmd\":1,\"code\":0}\x07{\"c\":0,\"cmd\":7,\"t\":35000}\x07" }
            << L { "{\"cmd\":1,\"code\":0}", "{\"c\":0,\"cmd\":7,\"t\":35000}" } << QByteArray();
        QTest::newRow("bytes that are not text")
            << L { QByteArray("\xff\x00\xfe\x07", 4) } << L { QByteArray("\xff\x00\xfe", 3) } << QByteArray();
        QTest::newRow("tail kept") << L { "A\x07{\"cmd\"" } << L { "A" } << QByteArray("{\"cmd\"");
        // A message this long may arrive over several reads, so the tail has to be carried across
        // them until the terminator.
        QTest::newRow("message longer than one read")
            << L { QByteArray(5000, 'm') + "\x07" } << L { QByteArray(5000, 'm') } << QByteArray();
    }

    void deliversMessages()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QByteArray, remain);

        SockCenterFixture f;
        QVERIFY(f.open());
        qsizetype written = 0;
        for (const QByteArray& bytes : writes) {
            QVERIFY(f.server.sendRaw(bytes));
            written += bytes.size();
            // One write at a time, so the socket really reads the pieces apart.
            QVERIFY(f.waitConsumed(written));
        }
        // errorCount stays 0, so none of these inputs, the non-text bytes included, counts as an
        // error.
        QCOMPARE(f.delegate.messages, messages);
        QCOMPARE(f.sockCenter.remainData(), remain);
        QCOMPARE(f.delegate.errorCount, 0);
    }

    void frameSplitAtEveryPositionArrivesWhole()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        // The message contains non-ASCII text, so some cuts fall inside a multi-byte UTF-8
        // character, and the bytes must still be joined unchanged.
        const QByteArray message = QStringLiteral("{\"cmd\":8006,\"result\":{\"msg\":\"你好\"}}").toUtf8();
        const QByteArray frame = PushFramer::frame(message);
        // Each cut sends a non-empty head and checks that it waits whole in remainData. It then
        // sends the rest and expects one complete message. A frame of n bytes thus gives n-1
        // messages, as checked after the loop.
        for (qsizetype cut = 1; cut < frame.size(); ++cut) {
            const qsizetype before = f.consumed();
            QVERIFY(f.server.sendRaw(frame.first(cut)));
            QVERIFY(f.waitConsumed(before + cut));
            QCOMPARE(f.sockCenter.remainData(), frame.first(cut));
            QVERIFY(f.server.sendRaw(frame.sliced(cut)));
            QVERIFY(f.waitConsumed(before + frame.size()));
            QCOMPARE(f.delegate.messages.last(), message);
        }
        QCOMPARE(f.delegate.messages.size(), frame.size() - 1);
    }

    void framesReleasedPieceByPiece()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        const QByteArray bytes = "{\"cmd\":7}\x07{\"cmd\":2}\x07";
        // The pieces are released at offsets 3, 9, 10 and 15, 100 apart on the test scheduler. The
        // loop waits for each offset to be consumed and then advances the clock by that step.
        // Offset 9 stops just before the first terminator and 10 just after it, so a one-byte
        // piece completes the first message.
        QVERIFY(f.server.sendInPieces(bytes, { 3, 9, 10, 15 }, 100));
        for (const qsizetype cut : { 3, 9, 10, 15 }) {
            QVERIFY(f.waitConsumed(cut));
            f.env.scheduler().advance(100);
        }
        QVERIFY(f.waitConsumed(bytes.size()));
        QCOMPARE(f.delegate.messages, (L { "{\"cmd\":7}", "{\"cmd\":2}" }));
    }

    void writesOnlyWhileOpen()
    {
        SockCenterFixture f;
        // Sending is refused in every state but open: before start, while connecting, after the
        // peer ends the connection and after stop.
        QVERIFY(!f.sockCenter.sendData("never started"));
        QVERIFY(f.server.listen());
        f.sockCenter.start(f.server.url());
        QCOMPARE(f.sockCenter.state(), QVSockCenter::StateConnecting);
        QVERIFY(!f.sockCenter.sendData("connecting"));
        QVERIFY(f.open());
        const int opened = f.delegate.openedCount;

        QVERIFY(f.sockCenter.sendData("X"));
        // Outgoing data gets the terminator appended, so X arrives as X followed by 0x07.
        QVERIFY(f.waitFor([&] { return f.server.receivedBytes() == "X\x07"; }));
        // Every write that has gone out makes the socket writable again; the push session relies on it.
        QVERIFY(f.waitFor([&] { return f.delegate.openedCount == opened + 1; }));

        // Data holding the terminator is refused outright, since it would reach the server as two
        // messages. The exact byte comparison below shows none of it was sent.
        QVERIFY(!f.sockCenter.sendData("two\x07messages"));
        QVERIFY(f.sockCenter.sendData("{\"cmd\":7,\"i\":12}"));
        QVERIFY(f.waitFor([&] { return f.server.receivedMessages().size() == 2; }));
        QCOMPARE(f.server.receivedMessages(), (L { "X", "{\"cmd\":7,\"i\":12}" }));
        QCOMPARE(f.server.receivedBytes(), QByteArray("X\x07{\"cmd\":7,\"i\":12}\x07"));
    }

    void reportsTheEndBeforeTheState_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<QByteArray>>("messages");

        QTest::newRow("peer closes") << "close" << L {};
        QTest::newRow("peer resets") << "reset" << L {};
        QTest::newRow("peer closes right after a message") << "message and close" << L { "last" };
        QTest::newRow("server goes away") << "server" << L {};
    }

    void reportsTheEndBeforeTheState()
    {
        QFETCH(QString, how);
        QFETCH(QList<QByteArray>, messages);

        SockCenterFixture f;
        QVERIFY(f.open());
        f.log.clear();
        // Each branch ends the connection from the server side in a different way, and all must
        // give the same single error in state 4.
        if (how == "close") {
            f.server.closeConnection();
        } else if (how == "reset") {
            f.server.resetConnection();
        } else if (how == "message and close") {
            // A message sent just before the close is still delivered ahead of the error.
            f.server.sendFrame("last");
            f.server.closeConnection();
        } else {
            f.server.close();
        }
        QVERIFY(f.waitFor([&] { return f.delegate.errorCount > 0; }));
        // The error is logged while the state is still 4, and only then comes state 3. So the
        // delegate learns of the end before observers of the state notification do.
        QCOMPARE(f.log, (QStringList { "error in 4", "state 3" }));
        QCOMPARE(f.delegate.messages, messages);
        QCOMPARE(f.delegate.errorCount, 1);
        QVERIFY(!f.sockCenter.sendData("after the end"));
    }

    void failsToConnect_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("nobody listens") << "refused";
        QTest::newRow("no host") << "no host";
        QTest::newRow("no port") << "no port";
    }

    void failsToConnect()
    {
        QFETCH(QString, how);

        SockCenterFixture f;
        QUrl url;
        // The three cases fail in different ways: a refused connection, a URL without a host, and
        // one without a port. Each must still post connecting first, then report the error in
        // state 2 and move to state 3.
        if (how == "refused") {
            url = portNobodyListensOn();
            QVERIFY(url.isValid());
        } else if (how == "no host") {
            url.setPort(4199);
        } else {
            url.setHost("127.0.0.1");
        }
        f.sockCenter.start(url);
        QCOMPARE(f.log, QStringList { "state 2" });
        QVERIFY(f.waitFor([&] { return f.delegate.errorCount > 0; }));
        QCOMPARE(f.log, (QStringList { "state 2", "error in 2", "state 3" }));
    }

    void postsOnlyChanges()
    {
        SockCenterFixture f;
        // Setting a state equal to the current one posts nothing, so these four calls give two
        // notifications.
        f.sockCenter.setState(QVSockCenter::StateFailed);
        f.sockCenter.setState(QVSockCenter::StateFailed);
        f.sockCenter.setState(QVSockCenter::StateNone);
        f.sockCenter.setState(QVSockCenter::StateNone);
        QCOMPARE(f.log, (QStringList { "state 3", "state 0" }));
    }

    void observerMaySetTheState()
    {
        SockCenterFixture f;
        QObject observer;
        // The observer changes the state from inside the failed notification. The nested change is
        // posted and kept, so the state ends as StateNone.
        NotificationCenter::defaultCenter()->addObserver(&observer,
            QString::fromLatin1(QVSockCenter::kStateChangeNotification), [&](const Notification& notification) {
                if (notification.userInfo.value(QVSockCenter::kStateKey).toInt() == QVSockCenter::StateFailed)
                    f.sockCenter.setState(QVSockCenter::StateNone);
            });
        f.sockCenter.setState(QVSockCenter::StateFailed);
        QCOMPARE(f.log, (QStringList { "state 3", "state 0" }));
        QCOMPARE(f.sockCenter.state(), QVSockCenter::StateNone);
    }

    void reconnectStartsClean_data()
    {
        QTest::addColumn<bool>("afterError");
        QTest::newRow("after an error") << true;
        QTest::newRow("after a stop") << false;
    }

    void reconnectStartsClean()
    {
        QFETCH(bool, afterError);

        SockCenterFixture f;
        QVERIFY(f.open());
        // These 16 bytes stay behind as a tail, so the reconnect must discard them, or the first
        // message after it would be joined onto them.
        QVERIFY(f.server.sendRaw("{\"cmd\":8006,\"res"));
        QVERIFY(f.waitConsumed(16));
        if (afterError) {
            f.server.closeConnection();
            QVERIFY(f.waitFor([&] { return f.delegate.errorCount == 1; }));
        }
        f.sockCenter.stop();
        QVERIFY(f.open());
        QVERIFY(f.sockCenter.remainData().isEmpty());
        QVERIFY(f.server.sendFrame("{\"cmd\":1,\"code\":0}"));
        QVERIFY(f.waitFor([&] { return !f.delegate.messages.isEmpty(); }));
        QCOMPARE(f.delegate.messages, L { "{\"cmd\":1,\"code\":0}" });
        // Two connections in total show that the second open made a new connection rather than
        // keeping the first.
        QCOMPARE(f.server.connectionCount(), 2);
    }

    void startingAgainDropsTheEarlierConnection()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        int disconnections = 0;
        QObject::connect(&f.server, &LocalPushServer::clientDisconnected, [&] { ++disconnections; });
        // Calling start while open drops the earlier connection. The server sees one
        // disconnection, and the delegate gets no error.
        f.sockCenter.start(f.server.url());
        QVERIFY(f.waitFor([&] { return disconnections == 1 && f.sockCenter.state() == QVSockCenter::StateOpen; }));
        QVERIFY(f.server.sendFrame("new"));
        QVERIFY(f.waitFor([&] { return !f.delegate.messages.isEmpty(); }));
        QCOMPARE(f.delegate.messages, L { "new" });
        QCOMPARE(f.delegate.errorCount, 0);
    }

    void stopWhileConnectingEndsTheAttempt_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::newRow("peer slow to answer") << "unanswered";
        QTest::newRow("peer answers at once") << "server";
        QTest::newRow("nobody listens") << "refused";
    }

    void stopWhileConnectingEndsTheAttempt()
    {
        QFETCH(QString, peer);

        SockCenterFixture f;
        UnansweredListener unanswered;
        QUrl url;
        if (peer == "unanswered") {
            QVERIFY(unanswered.listen());
            url = unanswered.url();
        } else if (peer == "server") {
            QVERIFY(f.server.listen());
            url = f.server.url();
        } else {
            url = portNobodyListensOn();
            QVERIFY(url.isValid());
        }
        f.sockCenter.start(url);
        // QPointer lets the test notice the attempt's socket being deleted later without touching
        // freed memory.
        const QPointer<QTcpSocket> attempt = f.sockCenter.findChild<QTcpSocket*>();
        QVERIFY(attempt);
        QCOMPARE(attempt->state(), QAbstractSocket::ConnectingState);
        bool opened = false;
        QObject::connect(attempt, &QAbstractSocket::stateChanged,
            [&](QAbstractSocket::SocketState state) { opened |= state == QAbstractSocket::ConnectedState; });

        // stop aborts the attempt at once, so the socket is unconnected when stop returns and is
        // deleted afterwards. No notification is posted, so the state stays connecting.
        f.sockCenter.stop();
        QCOMPARE(attempt->state(), QAbstractSocket::UnconnectedState);
        // Only the unanswered listener can count attempts still queued; zero shows the
        // system-level attempt went away as well.
        if (peer == "unanswered")
            QCOMPARE(unanswered.pendingAttempts(), 0);
        QTRY_VERIFY(attempt.isNull());
        QVERIFY(!opened);
        QCOMPARE(f.log, QStringList { "state 2" });
        QCOMPARE(f.sockCenter.state(), QVSockCenter::StateConnecting);
    }

    void restartWhileConnectingLeavesOneSocket_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("stop, then start") << true;
        QTest::newRow("start again") << false;
    }

    void restartWhileConnectingLeavesOneSocket()
    {
        QFETCH(bool, stopFirst);

        SockCenterFixture f;
        // The first attempt waits at a port that leaves it pending: one to the push server itself would be
        // queued there by the system before the restart, whatever the socket did after.
        UnansweredListener unanswered;
        QVERIFY(unanswered.listen());
        f.sockCenter.start(unanswered.url());
        // One pending attempt confirms the first socket reached the listener's queue before the
        // restart.
        QCOMPARE(unanswered.pendingAttempts(), 1);
        if (stopFirst)
            f.sockCenter.stop();
        QVERIFY(f.open());
        QCOMPARE(unanswered.pendingAttempts(), 0);
        // QTRY waits out the deferred deletion, after which only the new connection's socket
        // remains as a child.
        QTRY_COMPARE(f.sockCenter.findChildren<QTcpSocket*>().size(), 1);
        QCOMPARE(f.server.connectionCount(), 1);
        QCOMPARE(f.log.count("connected"), 1);
    }

    void endlessFrameTripsTheBound()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        f.log.clear();
        // An endless frame grows the tail past the sock center's bound. That is reported as an
        // error in state 4, empties remainData, delivers no message and ends the connection, as
        // the server observes.
        QVERIFY(f.server.startEndlessFrame());
        QVERIFY(f.waitFor([&] { return f.delegate.errorCount == 1; }));
        QCOMPARE(f.log, (QStringList { "error in 4", "state 3" }));
        QVERIFY(f.sockCenter.remainData().isEmpty());
        QVERIFY(f.delegate.messages.isEmpty());
        QVERIFY(f.waitFor([&] { return !f.server.hasClient(); }));
    }

    void stopIsSilentAndKeepsTheState()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        bool disconnected = false;
        QObject::connect(&f.server, &LocalPushServer::clientDisconnected, [&] { disconnected = true; });
        f.server.sendRaw("A\x07"
                         "B");
        QVERIFY(f.waitConsumed(3));
        f.log.clear();
        // stop posts no state change and calls no delegate method, so the state stays open.
        // Sending still fails, and the unterminated B stays in remainData.
        f.sockCenter.stop();
        QVERIFY(f.waitFor([&] { return disconnected; }));
        QCOMPARE(f.sockCenter.state(), QVSockCenter::StateOpen);
        QVERIFY(f.log.isEmpty());
        QVERIFY(!f.sockCenter.sendData("after stop"));
        QCOMPARE(f.sockCenter.remainData(), QByteArray("B"));
    }

    void stopFromAMessageEndsDelivery()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        // Stopping from inside the first message's callback ends delivery for the same read. So B
        // is never delivered although it is complete, and nothing is logged.
        f.delegate.onMessage = [&](const QByteArray&) { f.sockCenter.stop(); };
        f.log.clear();
        QVERIFY(f.server.sendRaw("A\x07"
                                 "B\x07"
                                 "C"));
        QVERIFY(f.waitFor([&] { return !f.delegate.messages.isEmpty(); }));
        QVERIFY(f.waitFor([&] { return !f.server.hasClient(); }));
        QCOMPARE(f.delegate.messages, L { "A" });
        QVERIFY(f.log.isEmpty());
    }

    void restartFromTheErrorCallback()
    {
        SockCenterFixture f;
        QVERIFY(f.open());
        // The handler clears itself before restarting, so it runs only once.
        f.delegate.onError = [&] {
            f.delegate.onError = nullptr;
            f.sockCenter.stop();
            f.sockCenter.start(f.server.url());
        };
        f.log.clear();
        f.server.closeConnection();
        QVERIFY(f.waitFor([&] { return f.server.connectionCount() == 2 && f.delegate.openedCount == 2; }));
        // The new connection's state is not overwritten by the failure of the old one.
        QCOMPARE(f.log, (QStringList { "error in 4", "state 2", "connected", "state 4", "opened" }));
    }

    void delegateThatGoesAwayIsCleared()
    {
        QVSockCenter sockCenter;
        QStringList log;
        auto delegate = std::make_unique<RecordingDelegate>(log);
        sockCenter.setDelegate(delegate.get());
        QCOMPARE(sockCenter.delegate(), delegate.get());
        // Destroying the delegate clears the sock center's pointer, so delegate() then reports
        // nullptr.
        delegate.reset();
        QCOMPARE(sockCenter.delegate(), nullptr);
    }

    void pushServiceFromTheSettings()
    {
        TestEnvironment env;
        QCOMPARE(QVSockCenter::pushServiceUrl().host(), QString("127.0.0.1"));
        QCOMPARE(QVSockCenter::pushServiceUrl().port(), 4199);
        AppSettings::setOverride("push/host", "push.example.net");
        AppSettings::setOverride("push/port", "5100");
        QCOMPARE(QVSockCenter::pushServiceUrl().host(), QString("push.example.net"));
        QCOMPARE(QVSockCenter::pushServiceUrl().port(), 5100);
    }

    void sharedInstanceCanBeReplaced()
    {
        QVSockCenter* shared = QVSockCenter::sharedInstance();
        QCOMPARE(QVSockCenter::sharedInstance(), shared);
        QVSockCenter mine;
        // Setting an instance makes sharedInstance return it, and setting nullptr brings back the
        // same object that was returned before.
        QVSockCenter::setSharedInstance(&mine);
        QCOMPARE(QVSockCenter::sharedInstance(), &mine);
        QVSockCenter::setSharedInstance(nullptr);
        QCOMPARE(QVSockCenter::sharedInstance(), shared);
    }
};

QTEST_GUILESS_MAIN(TestQVSockCenter)
#include "tst_qvsockcenter.moc"
