/*
 * Tests the message send center against the local test service, one fresh SendFixture per case.
 * Each case registers a callback for a Screen, sends the fixture's pending message as that screen
 * and waits until the engine has no requests left. It then checks three things: what the service
 * received, the message's state in memory and in the SQLite file, and the outcomes the screen
 * heard. Sending only goes out for a screen that is registered when it sends, and a screen that
 * leaves mid-flight hears nothing while the state is still saved.
 */
#include "app/CnMsgSendCenter.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/LocalServiceFixture.h"

using namespace lantu;

namespace {

// Stands in for a conversation screen: writes down every outcome it is told.
class Screen final : public QObject
{
public:
    // The returned lambda captures this, so it may only run while the Screen lives; the case that
    // destroys its screen mid-flight registers a lambda over a local list instead.
    MsgCallbackObject::Callback callback()
    {
        return [this](int outcome) { outcomes.append(outcome); };
    }
    QList<int> outcomes;
};

// A signed-in passenger, the local test service, a store with one order and a message waiting to be sent.
class SendFixture
{
public:
    // The service member is declared before store, so it is constructed first and env().root() is
    // ready when the store's path is built.
    SendFixture()
        : store(service.env().root() + QStringLiteral("/data.sqlite"))
    {
        service.signIn("u1", "tok", 1);
        order = makeOrder(store, "o1", "u1", "d1");
        message = makeMessage(store, order, ChatMessage::SidePassenger, ChatMessage::TypeText, true, 1.0);
        // The text mixes non-ASCII characters with an ampersand, which the form-encoding case
        // checks arrives unchanged.
        message->setMsgcontent(QString::fromUtf8("我在门口 & 等你"));
        message->setState(ChatMessage::StatePending);
        // Saving writes the pending row to the file, so storedState() reads a real row from the
        // start.
        store.save();
    }

    QVariantMap params() const
    {
        return QVariantMap { { "pid", "u1" }, { "oid", "o1" }, { "msg", message->msgcontent() }, { "type", 1 } };
    }

    void send(QObject* screen, const QString& file = QString())
    {
        // The message object goes along as user data; the cases read its state afterwards, in
        // memory and on disk.
        center.sendMessageParamFileUserData(screen, params(), file, message);
    }

    QList<ReceivedRequest> sent() { return service.service().receivedCommand(ServiceCommand::SendMessage); }

    // The state as it stands in the file, not in memory.
    int storedState()
    {
        // A separate raw connection reads the file itself, so a state changed only in memory and
        // never saved would not show here.
        RawDatabase raw(store.filePath());
        return raw.scalar("SELECT \"state\" FROM \"ChatMessage\" WHERE \"id\" = ?", { message->objectId() }).toInt();
    }

    bool waitUntilSettled()
    {
        // Returns false if requests are still queued after 5000 ms, and every caller wraps it in
        // QVERIFY.
        return QTest::qWaitFor([this] { return service.engine().requestArray().isEmpty(); }, 5000);
    }

    LocalServiceFixture service;
    LocalStore store;
    std::shared_ptr<HistroyList> order;
    std::shared_ptr<ChatMessage> message;
    // Declared last, the center is destroyed before the store and the service it used.
    CnMsgSendCenter center;
};

} // namespace

class TestCnMsgSendCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTextMessageGoesOutUrlEncodedAndIsMarkedSent()
    {
        SendFixture f;
        Screen screen;
        f.center.addCallbackCallback(&screen, screen.callback());
        f.send(&screen);
        QVERIFY(f.waitUntilSettled());

        // Exactly one request, form-encoded and not multipart, because no file path was given.
        QCOMPARE(f.sent().size(), 1);
        const ReceivedRequest request = f.sent()[0];
        QCOMPARE(request.kind, ReceivedRequest::Kind::Form);
        QVERIFY(!request.isMultipart);
        QVERIFY(request.contentType.startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(request.params.value("msg").toString(), QString::fromUtf8("我在门口 & 等你"));
        QCOMPARE(request.params.value("oid").toString(), QString("o1"));
        QCOMPARE(f.message->state(), qint64(ChatMessage::StateDone));
        QCOMPARE(f.storedState(), int(ChatMessage::StateDone));
        // Outcome 0 is what a successful send reports to the screen.
        QCOMPARE(screen.outcomes, QList<int> { 0 });
    }

    void aMessageWithAFileGoesOutAsMultipart()
    {
        SendFixture f;
        const QString photo = f.service.env().root() + QStringLiteral("/photo.jpg");
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8 not really a picture");
        file.close();
        Screen screen;
        f.center.addCallbackCallback(&screen, screen.callback());
        // A non-empty file path switches the request to multipart with that one file attached.
        f.send(&screen, photo);
        QVERIFY(f.waitUntilSettled());

        QCOMPARE(f.sent().size(), 1);
        QVERIFY(f.sent()[0].isMultipart);
        QCOMPARE(f.sent()[0].files.size(), 1);
        QCOMPARE(f.storedState(), int(ChatMessage::StateDone));
        QCOMPARE(screen.outcomes, QList<int> { 0 });
    }

    void theAnswerDecidesStateAndCallBack_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("outcomes");

        // Only code 0 answering SendMessage counts as sent. Code 3015 fails with outcome 1
        // reported. Every other refusal, an HTTP error, a non-JSON body, a JSON array or a code
        // for another command fails with nothing reported.
        QTest::newRow("sent") << ScriptedReply::code(ServiceCommand::SendMessage, 0) << int(ChatMessage::StateDone)
                              << QList<int> { 0 };
        QTest::newRow("conversation closed, 3015") << ScriptedReply::code(ServiceCommand::SendMessage, 3015)
                                                   << int(ChatMessage::StateFailed) << QList<int> { 1 };
        QTest::newRow("other refusal, 3014")
            << ScriptedReply::code(ServiceCommand::SendMessage, 3014) << int(ChatMessage::StateFailed) << QList<int>();
        QTest::newRow("HTTP status 500") << ScriptedReply::raw("{}", "application/json", 500)
                                         << int(ChatMessage::StateFailed) << QList<int>();
        QTest::newRow("answer that is not JSON")
            << ScriptedReply::raw("<html>busy</html>", "text/html") << int(ChatMessage::StateFailed) << QList<int>();
        QTest::newRow("JSON array") << ScriptedReply::raw("[0]", "application/json") << int(ChatMessage::StateFailed)
                                    << QList<int>();
        QTest::newRow("code 0 about another command")
            << ScriptedReply::code(ServiceCommand::CommentService, 0) << int(ChatMessage::StateFailed) << QList<int>();
    }

    void theAnswerDecidesStateAndCallBack()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, state);
        QFETCH(QList<int>, outcomes);
        SendFixture f;
        // Replaces the service's answer to SendMessage for this row only.
        f.service.service().setReply(ServiceCommand::SendMessage, reply);
        Screen screen;
        f.center.addCallbackCallback(&screen, screen.callback());
        f.send(&screen);
        QVERIFY(f.waitUntilSettled());

        QCOMPARE(f.message->state(), qint64(state));
        QCOMPARE(f.storedState(), state);
        QCOMPARE(screen.outcomes, outcomes);
    }

    void aScreenThatIsNotRegisteredSendsNothing_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("never registered") << 0;
        QTest::newRow("unregistered") << 1;
        QTest::newRow("after unInit") << 2;
        QTest::newRow("registered after unInit") << 3;
    }

    void aScreenThatIsNotRegisteredSendsNothing()
    {
        QFETCH(int, step);
        SendFixture f;
        Screen screen;
        // Steps add up: 1 registers then removes, 2 registers then calls unInit, and 3 registers
        // again after unInit, which still sends nothing.
        if (step >= 1)
            f.center.addCallbackCallback(&screen, screen.callback());
        if (step == 1)
            f.center.removeCallback(&screen);
        if (step >= 2)
            f.center.unInit();
        if (step == 3)
            f.center.addCallbackCallback(&screen, screen.callback());
        f.send(&screen);

        // Checked at once and again after processing events, so no request is queued either
        // directly or through a posted event.
        QVERIFY(f.service.engine().requestArray().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(f.sent().isEmpty());
        // With nothing sent, the message stays pending in memory.
        QCOMPARE(f.message->state(), qint64(ChatMessage::StatePending));
    }

    void registeringAgainKeepsOnlyTheLaterCallBack()
    {
        SendFixture f;
        Screen screen;
        QList<int> earlier;
        f.center.addCallbackCallback(&screen, [&earlier](int outcome) { earlier.append(outcome); });
        // The second registration for the same screen replaces the first, so only this callback
        // hears the outcome.
        f.center.addCallbackCallback(&screen, screen.callback());
        f.send(&screen);
        QVERIFY(f.waitUntilSettled());
        QCOMPARE(screen.outcomes, QList<int> { 0 });
        QVERIFY(earlier.isEmpty());
    }

    void aScreenThatLeavesDuringTheFlightHearsNothingButTheStateIsSaved_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("unregistered") << false;
        QTest::newRow("destroyed") << true;
    }

    void aScreenThatLeavesDuringTheFlightHearsNothingButTheStateIsSaved()
    {
        QFETCH(bool, destroyed);
        SendFixture f;
        // Code 3015 would normally report outcome 1, so silence here shows the callback was
        // dropped and not merely given nothing to report. The hold keeps the answer back until
        // releaseHeld().
        ScriptedReply slow = ScriptedReply::code(ServiceCommand::SendMessage, 3015);
        slow.hold = true;
        f.service.service().setReply(ServiceCommand::SendMessage, slow);
        auto screen = std::make_unique<Screen>();
        QList<int> heard;
        f.center.addCallbackCallback(screen.get(), [&heard](int outcome) { heard.append(outcome); });
        f.send(screen.get());
        // Waits until the service holds the request, so the screen leaves while the send is in
        // flight.
        QTRY_COMPARE(f.service.service().heldCount(), 1);
        if (destroyed)
            screen.reset();
        else
            f.center.removeCallback(screen.get());
        f.service.service().releaseHeld();
        QVERIFY(f.waitUntilSettled());

        QVERIFY(heard.isEmpty());
        // Even with nobody listening, the failure is written to the file.
        QCOMPARE(f.storedState(), int(ChatMessage::StateFailed));
    }

    void aGoneScreensRegistrationNamesNobody()
    {
        SendFixture f;
        auto gone = std::make_unique<Screen>();
        f.center.addCallbackCallback(gone.get(), gone->callback());
        gone.reset();
        // Very likely at the same address as the screen that went away.
        Screen next;
        // The registration must not carry over to a new object at the same address as the
        // destroyed one.
        QVERIFY(!f.center.isRegistered(&next));
        f.send(&next);
        QVERIFY(f.service.engine().requestArray().isEmpty());
    }

    void aScreenMayUnregisterInsideItsCallBack()
    {
        SendFixture f;
        Screen screen;
        f.center.addCallbackCallback(&screen, [&](int outcome) {
            // The callback removes its own registration while it is being called, and the center
            // must cope with that.
            f.center.removeCallback(&screen);
            screen.outcomes.append(outcome);
        });
        f.send(&screen);
        QVERIFY(f.waitUntilSettled());
        QCOMPARE(screen.outcomes, QList<int> { 0 });
        QVERIFY(!f.center.isRegistered(&screen));
    }

    void messagesOfOneScreenGoOutOneAtATimeInOrder()
    {
        SendFixture f;
        Screen screen;
        f.center.addCallbackCallback(&screen, screen.callback());
        auto second = makeMessage(f.store, f.order, ChatMessage::SidePassenger, ChatMessage::TypeText, true, 2.0);
        second->setState(ChatMessage::StatePending);
        f.store.save();
        // Both sends are issued before the loop runs, with params carrying only the message text.
        f.center.sendMessageParamFileUserData(&screen, { { "msg", "one" } }, QString(), f.message);
        f.center.sendMessageParamFileUserData(&screen, { { "msg", "two" } }, QString(), second);
        QVERIFY(f.waitUntilSettled());

        const QList<ReceivedRequest> sent = f.sent();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].params.value("msg").toString(), QString("one"));
        QCOMPARE(sent[1].params.value("msg").toString(), QString("two"));
        // The second request arrived only after the first was answered, so one screen's messages
        // go out one at a time.
        QVERIFY(sent[0].answeredAt < sent[1].arrivedAt);
        QCOMPARE(second->state(), qint64(ChatMessage::StateDone));
        QCOMPARE(screen.outcomes, (QList<int> { 0, 0 }));
    }
};

QTEST_GUILESS_MAIN(TestCnMsgSendCenter)
#include "tst_cnmsgsendcenter.moc"
