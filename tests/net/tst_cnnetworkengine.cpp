/*
 * Tests how CnNetworkEngine reports outcomes to the object that asked, using LocalServiceFixture's
 * scripted local service and a RecordingAsker that records each callback. Each test scripts a
 * reply on the service and issues a request through one of the engine's delegate methods. It then
 * waits for the asker's recorded calls and compares their kind, tag, engine and error. Held
 * replies (`hold` plus `releaseHeld`) let a test change the sign-in state, drop the asker or
 * destroy the engine while a request is still in flight. `requestArray()` is the engine's registry
 * of pending requests, which the tests expect to empty once each request is finished.
 */
#include "foundation/net/CnAPIHelper.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/RecordingAsker.h"

#include <QTest>

using namespace lantu;

using Kind = RecordingAsker::Kind;

class TestCnNetworkEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedInstanceIsTheInstalledOne()
    {
        LocalServiceFixture fixture;
        // The test expects a freshly built fixture to have installed its own engine as the shared
        // instance.
        QCOMPARE(CnNetworkEngine::sharedInstance(), &fixture.engine());
    }

    void replyCodeBecomesApiErrorWithTheWholeReply()
    {
        LocalServiceFixture fixture;
        // Cancelling an order is a signed-in command in the command table, so a session is set up
        // before the request is issued.
        fixture.signIn("u1", "tok", 1);
        fixture.service().setReply(ServiceCommand::CancelOrder,
            ScriptedReply::code(
                ServiceCommand::CancelOrder, 3003, QString::fromUtf8("订单已被抢"), QVariantMap { { "did", "d9" } }));
        RecordingAsker asker;
        CnAPIRequest* tag
            = fixture.engine().cancelOrderDelegate(QVariantMap { { "pid", "u1" }, { "oid", "o1" } }, &asker);
        // Nothing below runs until the first callback has arrived, so `calls[0]` is safe to read.
        QVERIFY(asker.waitForCalls(1));

        const RecordingAsker::Call call = asker.calls[0];
        QCOMPARE(call.kind, Kind::Error);
        QCOMPARE(call.tag, tag);
        QCOMPARE(call.engine, &fixture.engine());
        // The expected error carries the whole reply: the command number as a qint64 under "cmd",
        // the text under "msg" and the reply's result map under "result", from which
        // `replyCommand` recovers the command.
        QCOMPARE(call.error.domain, QString("CnApiErr"));
        QCOMPARE(call.error.code, 3003);
        QCOMPARE(call.error.userInfo.value("cmd"), QVariant(qint64(commandNumber(ServiceCommand::CancelOrder))));
        QCOMPARE(call.error.userInfo.value("msg").toString(), QString::fromUtf8("订单已被抢"));
        QCOMPARE(call.error.userInfo.value("result").toMap().value("did"), QVariant("d9"));
        QCOMPARE(ServiceError::replyCommand(call.error), ServiceCommand::CancelOrder);
    }

    // Each of the two refusal codes gets five rows, one per thing done in the "meanwhile" column
    // while the reply is held. Only the rows that leave the original session in place expect the
    // refusal to pass through.
    void aRefusalOfASessionThatEndedSignsNobodyOut_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refusesTheSession");
        for (const int code : { 2001, 1008 }) {
            QTest::addRow("%d, the same session", code) << code << "" << true;
            QTest::addRow("%d, the same session saved again", code) << code << "a save" << true;
            QTest::addRow("%d, after a sign-out", code) << code << "a sign-out" << false;
            QTest::addRow("%d, after another passenger's sign-in", code) << code << "another passenger" << false;
            QTest::addRow("%d, after another passenger's sign-in over it", code)
                << code << "another passenger over it" << false;
        }
        // A code that refuses no session must come through unchanged even after the session has
        // ended.
        QTest::addRow("another code, after a sign-out") << 3003 << "a sign-out" << false;
    }

    // A reply that refuses the session (rejected, or the account frozen) is about the session the request was asked
    // in; once that has ended (signed out, or replaced by a sign-in), the asker is told its request failed, as a
    // cancelled one, and not that the session is refused, which would sign out whoever is signed in now. A save (a new
    // device token, say) ends no session. Other failures come as they are.
    void aRefusalOfASessionThatEndedSignsNobodyOut()
    {
        QFETCH(int, code);
        QFETCH(QString, meanwhile);
        QFETCH(bool, refusesTheSession);
        LocalServiceFixture fixture;
        fixture.signInAndKeep("u1", "tok", 1);
        ScriptedReply refusal = ScriptedReply::code(ServiceCommand::CancelOrder, code);
        // A held reply stays on the service until `releaseHeld`, which leaves time to change the
        // session while the request is in flight.
        refusal.hold = true;
        fixture.service().setReply(ServiceCommand::CancelOrder, refusal);
        RecordingAsker asker;
        fixture.engine().cancelOrderDelegate(QVariantMap { { "pid", "u1" }, { "oid", "o1" } }, &asker);
        // Waiting until the service holds the request makes sure it was sent under u1's session
        // before that session is changed below.
        QTRY_COMPARE(fixture.service().heldCount(), 1);
        // Resetting and saving the login info is a sign-out. The "another passenger" row signs out
        // before u2 signs in, while the "over it" row signs u2 in directly on top of u1.
        if (meanwhile == "a sign-out" || meanwhile == "another passenger") {
            fixture.env().loginInfo().reset();
            fixture.env().loginInfo().save();
        }
        if (meanwhile.startsWith("another passenger"))
            fixture.signInAndKeep("u2", "tok2", 2);
        if (meanwhile == "a save") {
            // Only the device token changes and is saved, so the signed-in session stays the same.
            fixture.env().loginInfo().setDeviceToken("<0a1b2c3d>");
            fixture.env().loginInfo().save();
        }
        fixture.service().releaseHeld();
        QVERIFY(asker.waitForCalls(1));
        const ServiceError::Kind kind = ServiceError::kind(asker.calls[0].error);
        // The kind must be a session refusal exactly when the row expects one.
        QCOMPARE(kind == ServiceError::Kind::RejectedSession || kind == ServiceError::Kind::FrozenAccount,
            refusesTheSession);
        // The original code survives only when the refusal is kept, or for code 3003. In every
        // other row the error is expected to be a different, cancelled-style failure.
        QCOMPARE(asker.calls[0].error.code == code, refusesTheSession || code == 3003);
        // Whatever form the error takes, it still names the command that failed.
        QCOMPARE(ServiceError::failedCommand(asker.calls[0].error), ServiceCommand::CancelOrder);
    }

    // The four rows cross "caller info given or not" with a code-0 reply (expected as data) and a
    // code-3001 reply (expected as an error).
    void callBackVariantFollowsCallerInfo_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("expected");

        const QVariantMap info { { "target", "row-7" } };
        QTest::newRow("reply, no info") << QVariantMap() << qint64(0) << int(Kind::Data);
        QTest::newRow("error, no info") << QVariantMap() << qint64(3001) << int(Kind::Error);
        QTest::newRow("reply with info") << info << qint64(0) << int(Kind::DataWithInfo);
        QTest::newRow("error with info") << info << qint64(3001) << int(Kind::ErrorWithInfo);
    }

    void callBackVariantFollowsCallerInfo()
    {
        QFETCH(QVariantMap, info);
        QFETCH(qint64, code);
        QFETCH(int, expected);
        LocalServiceFixture fixture;
        fixture.service().setReply(
            ServiceCommand::GetOrderInfo, ScriptedReply::code(ServiceCommand::GetOrderInfo, code));
        RecordingAsker asker;
        CnAPIRequest* tag
            = fixture.engine().getOrderInfoDelegateWithInfo(QVariantMap { { "oid", "o1" } }, &asker, info);
        QVERIFY(asker.waitForCalls(1));
        // Pumping events once more gives a second, duplicate callback the chance to arrive, so the
        // size check below would catch it.
        QCoreApplication::processEvents();
        QCOMPARE(asker.calls.size(), 1);
        QCOMPARE(int(asker.calls[0].kind), expected);
        QCOMPARE(asker.calls[0].tag, tag);
        // Caller info must come back exactly as given, and as an empty map when none was given.
        QCOMPARE(asker.calls[0].userInfo, info);
    }

    // Three requests are issued: two for the asker that will be cleared and one for an asker that
    // stays.
    void clearDelegateDropsRepliesAndTheRegistryEmpties()
    {
        LocalServiceFixture fixture;
        RecordingAsker leaving;
        RecordingAsker staying;
        CnNetworkEngine& engine = fixture.engine();
        engine.getCityConfig(&leaving);
        engine.getUserProfile(&leaving);
        CnAPIRequest* kept = engine.downloadQuickTaxi(&staying);
        QCOMPARE(engine.requestArray().size(), 3);

        engine.clearDelegate(&leaving);
        // Clearing an asker is expected not to remove its requests from the registry at once. They
        // are still sent, and the registry only empties as they finish.
        QCOMPARE(engine.requestArray().size(), 3);
        QTRY_VERIFY(engine.requestArray().isEmpty());
        QTRY_COMPARE(fixture.service().received().size(), 3);
        // The cleared asker gets no callback at all, while the other asker gets exactly one for
        // its own request.
        QVERIFY(leaving.calls.isEmpty());
        QCOMPARE(staying.calls.size(), 1);
        QCOMPARE(staying.calls[0].tag, kept);
    }

    void askerThatIsGoneGetsNothing()
    {
        LocalServiceFixture fixture;
        auto asker = std::make_unique<RecordingAsker>();
        fixture.engine().getCityConfig(asker.get());
        // Destroying the asker before the reply arrives must not stop the request. It is still
        // received by the service, and the registry still empties.
        asker.reset();
        QTRY_VERIFY(fixture.engine().requestArray().isEmpty());
        QCOMPARE(fixture.service().received().size(), 1);
    }

    void requestWithoutAskerIsStillSent()
    {
        LocalServiceFixture fixture;
        // A null asker still sends the request, and the registry still empties once it finishes.
        fixture.engine().reportGpsAfterCommentingDriverIdLatLngDelegate("o1", "d1", 30.1, 120.2, nullptr);
        QTRY_COMPARE(fixture.service().received().size(), 1);
        QTRY_VERIFY(fixture.engine().requestArray().isEmpty());
        QCOMPARE(fixture.service().received()[0].cmd, ServiceCommand::ReportGpsAfterCommenting);
    }

    void replyThatIsNotJsonIsAnErrorNotASuccess()
    {
        LocalServiceFixture fixture;
        // Plain text under a 200 reply is expected to be reported as an error in
        // `kBadReplyDomain`, not as success.
        fixture.service().setReply(ServiceCommand::GetCityConfig, ScriptedReply::raw("busy", "text/plain"));
        RecordingAsker asker;
        fixture.engine().getCityConfig(&asker);
        QVERIFY(asker.waitForCalls(1));
        QCOMPARE(asker.calls[0].kind, Kind::Error);
        QCOMPARE(asker.calls[0].error.domain, ServiceError::kBadReplyDomain);
    }

    void outcomeOfAnUnregisteredRequestIsIgnored()
    {
        LocalServiceFixture fixture;
        RecordingAsker asker;
        // The request is built directly rather than through the engine, so it never enters the
        // registry. Both outcome callbacks must ignore it, and the test deletes it itself.
        CnAPIRequest* stray = CnAPIRequest::requestWithURL(QUrl("http://127.0.0.1/"), CnAPIHelper::networkManager());
        stray->setTargetDelegate(&asker);
        fixture.engine().cnAPIRequestDidSuccess(stray, QVariantMap { { "code", 0 } });
        fixture.engine().cnAPIRequestDidFail(stray, ServiceError::serverError(500, ServiceCommand::GetCityConfig));
        QVERIFY(asker.calls.isEmpty());
        delete stray;
    }

    void engineGoneCancelsWhatIsPending()
    {
        LocalServiceFixture fixture;
        ScriptedReply slow = ScriptedReply::code(ServiceCommand::DownloadMyFromTo, 0);
        slow.hold = true;
        fixture.service().setReply(ServiceCommand::DownloadMyFromTo, slow);
        RecordingAsker asker;
        // A separate engine is used here so it can be destroyed while the fixture's service keeps
        // running.
        auto engine = std::make_unique<CnNetworkEngine>();
        QPointer<CnAPIRequest> pending = engine->downloadMyFromTo(&asker);
        QTRY_COMPARE(fixture.service().heldCount(), 1);
        // Destroying the engine while the reply is held must delete the pending request, as the
        // guarded pointer shows.
        engine.reset();
        QTRY_VERIFY(pending.isNull());
        // Releasing the held reply afterwards must reach nobody.
        fixture.service().releaseHeld();
        QCoreApplication::processEvents();
        QVERIFY(asker.calls.isEmpty());
    }
};

// `QTEST_GUILESS_MAIN` runs the tests under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCnNetworkEngine)
#include "tst_cnnetworkengine.moc"
