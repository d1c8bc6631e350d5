/*
 * Tests CnAPIRequest through CnAPIHelper against the local service in LocalServiceFixture: what
 * reaches the service (kind, body, query, form fields, files, signature) and what the Receiver
 * delegate is told. The service records every request it receives and can be given a scripted
 * reply for each command. A reply can be made late on the fixture's manual clock, or held and
 * never answered. Failures are checked by error domain and code and by the command that the
 * error's userInfo carries as rcmd.
 */
#include "foundation/net/CnAPIHelper.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnAPIRequestDelegate.h"
#include "foundation/net/ServiceError.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/Json.h"
#include "tests/support/LocalServiceFixture.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

// Records each callback in the order it comes; a success keeps the reply and a failure keeps the
// error.
class Receiver final : public QObject, public CnAPIRequestDelegate
{
public:
    struct Outcome
    {
        bool success;
        QVariantMap reply;
        Error error;
    };
    QList<Outcome> outcomes;

    void cnAPIRequestDidSuccess(CnAPIRequest*, const QVariantMap& reply) override
    {
        outcomes.append({ true, reply, {} });
    }
    void cnAPIRequestDidFail(CnAPIRequest*, const Error& error) override { outcomes.append({ false, {}, error }); }
};

// Returns a port that was free a moment ago; the server closes when it goes out of scope, so
// connects there should be refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class TestCnAPIRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandWithoutParametersSendsNoRequestMember()
    {
        LocalServiceFixture fixture;
        Receiver receiver;
        // std::nullopt sends no parameters at all.
        CnAPIHelper::apiCommonPublicRequestParameterTarget(ServiceCommand::GetCityConfig, std::nullopt, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, ReceivedRequest::Kind::Public);
        QCOMPARE(received.body, QByteArray(R"({"cmd":10031})"));
        QCOMPARE(received.contentType, QByteArray("application/json"));
        // With no parameters, neither the request member nor the token and index are sent, but the
        // body is still signed.
        QVERIFY(!received.hasRequestMember);
        QVERIFY(received.signatureValid);
        QVERIFY(!received.hasQueryItem("token"));
        QVERIFY(!received.hasQueryItem("idx"));
    }

    void jsonBodyKeepsKindsAndIsSignedAsSent()
    {
        LocalServiceFixture fixture;
        // The session whose token and index user requests put in the query.
        fixture.signIn("u1", "tok", 7);
        Receiver receiver;
        // One value of each JSON kind, with quotes and non-ASCII text, to show each kind arrives
        // as sent.
        const QVariantMap params { { "flag", true }, { "big", qint64(1700000000123) }, { "real", 30.25 },
            { "text", QString::fromUtf8("西湖 \"引号\"") }, { "empty", QVariantMap() } };
        CnAPIHelper::apiCommonUserRequestParameterTarget(ServiceCommand::GetOrderInfo, params, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, ReceivedRequest::Kind::SignedIn);
        QVERIFY(received.hasRequestMember);
        QCOMPARE(received.params, params);
        // The type checks show that the flag and the 64-bit number are not turned into doubles or
        // text on the way.
        QCOMPARE(received.params.value("flag").typeId(), int(QMetaType::Bool));
        QCOMPARE(received.params.value("big").typeId(), int(QMetaType::LongLong));
        QVERIFY(received.signatureValid);
    }

    void queryValuesAreEscaped_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << QString("abc123");
        // Characters that would end or split a query value unless they are escaped.
        QTest::newRow("delimiters") << QString("a&b=c+d#e?f/g%h");
        QTest::newRow("spaces and non-ascii") << QString::fromUtf8("令牌 x y");
        QTest::newRow("empty") << QString("");
    }

    void queryValuesAreEscaped()
    {
        QFETCH(QString, token);
        LocalServiceFixture fixture;
        fixture.signIn("u1", token, 42);
        Receiver receiver;
        CnAPIHelper::apiCommonUserRequestParameterTarget(
            ServiceCommand::GetUserProfile, QVariantMap { { "pid", "u1" } }, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        // The service decodes the query, so getting back the exact token shows it was escaped on
        // the way out.
        QCOMPARE(received.queryValue("token"), token);
        QCOMPARE(received.queryValue("idx"), QString("42"));
        QVERIFY(received.signatureValid);
    }

    void formTextOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        // Whole doubles are written with neither fraction nor exponent, so 300000.0 gives "300000"
        // and 1e21 is spelled out in full.
        QTest::newRow("milliseconds as a double") << QVariant(300000.0) << "300000";
        QTest::newRow("large double") << QVariant(1e21) << "1000000000000000000000";
        QTest::newRow("small double") << QVariant(0.000015) << "0.000015";
        QTest::newRow("position") << QVariant(120.123456) << "120.123456";
        QTest::newRow("negative") << QVariant(-2.5) << "-2.5";
        QTest::newRow("float") << QVariant(0.5f) << "0.5";
        QTest::newRow("64-bit integer") << QVariant(qint64(1700000000123)) << "1700000000123";
        // A boolean becomes "0" or "1".
        QTest::newRow("boolean") << QVariant(false) << "0";
        // Text is sent unchanged, even text that looks like a number.
        QTest::newRow("text") << QVariant("1e5") << "1e5";
        QTest::newRow("list") << QVariant(QVariantList { 1, "a" }) << R"([1,"a"])";
        // A null value gives empty text.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "";
    }

    void formTextOfValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(CnAPIRequest::formText(value), text);
    }

    void formWithoutFileIsUrlEncoded()
    {
        LocalServiceFixture fixture;
        fixture.signIn("u1", "tok", 3);
        Receiver receiver;
        const QVariantMap params { { "msg", QString::fromUtf8("你好 a&b=c+d") }, { "n", 3 }, { "flag", true },
            { "lat", 30.2 } };
        // An empty path means no file, which gives a url-encoded form.
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            ServiceCommand::SendMessage, params, QString(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, ReceivedRequest::Kind::Form);
        QVERIFY(received.contentType.startsWith("application/x-www-form-urlencoded"));
        QVERIFY(!received.isMultipart);
        // The command goes first, as the form's first field.
        QCOMPARE(received.formFields.value(0), qMakePair(QString("cmd"), QString::number(commandNumber(ServiceCommand::SendMessage))));
        QCOMPARE(received.params.value("msg").toString(), params.value("msg").toString());
        // Every form value arrives as text, written as formText writes it.
        QCOMPARE(received.params.value("n"), QVariant("3"));
        QCOMPARE(received.params.value("flag"), QVariant("1"));
        QCOMPARE(received.params.value("lat"), QVariant("30.2"));
        QVERIFY(received.signatureValid);
        QCOMPARE(received.queryValue("token"), QString("tok"));
        QCOMPARE(received.queryValue("idx"), QString("3"));
    }

    void formWithFileIsMultipart()
    {
        LocalServiceFixture fixture;
        fixture.signIn("u1", "tok", 3);
        // The clip holds a CRLF, a line like a boundary, a NUL and a 0xff byte, 314 bytes in all
        // (6 + 8 + 300), so it survives only if the part is sent as raw bytes and left whole.
        const QByteArray clip = QByteArray("#!AMR\n") + QByteArray("\r\n--x\r\n\0\xff", 8) + QByteArray(300, 'z');
        const QString path = fixture.env().root() + "/clip.amr";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(clip);
        file.close();

        Receiver receiver;
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            ServiceCommand::PublishOrder, QVariantMap { { "type", 2 }, { "from", "西湖" } }, path, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QVERIFY(received.isMultipart);
        QVERIFY(received.contentType.startsWith("multipart/form-data"));
        QVERIFY(received.contentType.contains("charset=utf-8"));
        QCOMPARE(received.files.size(), 1);
        QCOMPARE(received.files[0].name, QString("file"));
        QCOMPARE(received.files[0].fileName, QString("file"));
        // The part is named and labelled the same way whatever the file's own name and content.
        QCOMPARE(received.files[0].contentType, QByteArray("image/jpeg"));
        QCOMPARE(received.files[0].data, clip);
        QCOMPARE(received.params.value("type"), QVariant("2"));
        QCOMPARE(received.params.value("from"), QVariant(QString::fromUtf8("西湖")));
        QCOMPARE(received.formFields.value(0).first, QString("cmd"));
        // The text fields come before the file part in the body.
        QVERIFY(received.body.indexOf("name=\"from\"") < received.body.indexOf("name=\"file\""));
        QVERIFY(received.signatureValid);
    }

    void unreadableFileFailsAndTheQueueGoesOn()
    {
        LocalServiceFixture fixture;
        Receiver receiver;
        // A path to a file that does not exist, queued ahead of a request that has no file.
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            ServiceCommand::SendMessage, QVariantMap(), fixture.env().root() + "/none.jpg", &receiver);
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            ServiceCommand::SendMessage, QVariantMap { { "msg", "next" } }, QString(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 2);
        QVERIFY(!receiver.outcomes[0].success);
        QCOMPARE(receiver.outcomes[0].error.domain, ServiceError::kTransportDomain);
        // The unreadable file fails as FileManagement in the transport domain, still carrying the
        // command as rcmd.
        QCOMPARE(receiver.outcomes[0].error.code, int(ServiceError::TransportCode::FileManagement));
        QCOMPARE(
            receiver.outcomes[0].error.userInfo.value("rcmd"), QVariant(commandNumber(ServiceCommand::SendMessage)));
        QVERIFY(receiver.outcomes[1].success);
        // Only the second request reached the service; the failed one was never sent, and it did
        // not hold up the queue.
        QCOMPARE(fixture.service().received().size(), 1);
    }

    void formRequestsNeverOverlap()
    {
        LocalServiceFixture fixture;
        ScriptedReply slow = ScriptedReply::code(ServiceCommand::SendMessage, 0);
        // The reply waits 60 ms on the fixture's manual clock, so the test decides when each
        // answer goes out.
        slow.delayMs = 60;
        fixture.service().setReply(ServiceCommand::SendMessage, slow);
        Receiver receiver;
        for (int i = 0; i < 3; ++i)
            CnAPIHelper::apiFormMessageRequestParameterFileTarget(
                ServiceCommand::SendMessage, QVariantMap { { "n", i } }, QString(), &receiver);
        // Each round waits for one arrival and releases its answer by moving the clock, then waits
        // for its outcome; an overlapping send would push the count past i + 1.
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(fixture.service().received().size(), i + 1);
            fixture.env().scheduler().advance(slow.delayMs);
            QTRY_COMPARE(receiver.outcomes.size(), i + 1);
        }

        const QList<ReceivedRequest> received = fixture.service().received();
        QCOMPARE(received.size(), 3);
        for (int i = 1; i < received.size(); ++i) {
            QCOMPARE(received[i].params.value("n"), QVariant(QString::number(i)));
            // Each request arrives only after the one before it was answered, and in the order it
            // was queued.
            QVERIFY2(
                received[i].arrivedAt > received[i - 1].answeredAt, "a form request started before the last one ended");
        }
    }

    void httpStatusIsServerError()
    {
        LocalServiceFixture fixture;
        // A status of 404 with a body whose code is 0: the HTTP status decides, and no success is
        // reported.
        fixture.service().setReply(ServiceCommand::GetUserProfile,
            ScriptedReply::json(
                QVariantMap { { "cmd", commandNumber(ServiceCommand::GetUserProfile) }, { "code", 0 } }, 404));
        Receiver receiver;
        CnAPIHelper::apiCommonUserRequestParameterTarget(ServiceCommand::GetUserProfile, QVariantMap(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        const Error error = receiver.outcomes[0].error;
        QVERIFY(!receiver.outcomes[0].success);
        QCOMPARE(error.domain, QString("CnErrorDomainServer"));
        QCOMPARE(error.code, 404);
        QCOMPARE(error.userInfo.value("rcmd"), QVariant(commandNumber(ServiceCommand::GetUserProfile)));
        // The command is reported as rcmd, not as cmd.
        QVERIFY(!error.userInfo.contains("cmd"));
        QVERIFY(ServiceError::isNetworkTrouble(error));
    }

    void bodyThatIsNotAnObjectIsAnError_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Bodies that are not a JSON object: text, an array, nothing at all, and an object that is
        // cut short.
        QTest::newRow("text") << QByteArray("<html>maintenance</html>");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"cmd":10031,"code":0)");
    }

    void bodyThatIsNotAnObjectIsAnError()
    {
        QFETCH(QByteArray, body);
        LocalServiceFixture fixture;
        // The text/html content type is sent with every one of these bodies.
        fixture.service().setReply(ServiceCommand::GetCityConfig, ScriptedReply::raw(body, "text/html"));
        Receiver receiver;
        CnAPIHelper::apiCommonPublicRequestParameterTarget(ServiceCommand::GetCityConfig, std::nullopt, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(!receiver.outcomes[0].success);
        QCOMPARE(receiver.outcomes[0].error.domain, ServiceError::kBadReplyDomain);
        QCOMPARE(
            receiver.outcomes[0].error.userInfo.value("rcmd"), QVariant(commandNumber(ServiceCommand::GetCityConfig)));
        QVERIFY(ServiceError::isNetworkTrouble(receiver.outcomes[0].error));
    }

    void silentTransferTimesOut()
    {
        LocalServiceFixture fixture;
        ScriptedReply never = ScriptedReply::code(ServiceCommand::GetOrderInfo, 0);
        // Held, the service takes the request in but never answers it.
        never.hold = true;
        fixture.service().setReply(ServiceCommand::GetOrderInfo, never);
        Receiver receiver;
        CnAPIHelper::apiCommonUserRequestParameterTarget(ServiceCommand::GetOrderInfo, QVariantMap(), &receiver);
        QTRY_COMPARE(fixture.service().heldCount(), 1);
        QCoreApplication::processEvents();

        // One millisecond short of the timeout, nothing has been reported yet.
        fixture.env().scheduler().advance(CnAPIHelper::kRequestTimeoutMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(receiver.outcomes.isEmpty());

        // The clock now goes well past the limit, and the request fails as RequestTimedOut.
        fixture.env().scheduler().advance(CnAPIHelper::kRequestTimeoutMs);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        const Error error = receiver.outcomes[0].error;
        QCOMPARE(error.domain, ServiceError::kTransportDomain);
        QCOMPARE(error.code, int(ServiceError::TransportCode::RequestTimedOut));
        QCOMPARE(error.userInfo.value("rcmd"), QVariant(commandNumber(ServiceCommand::GetOrderInfo)));
        QVERIFY(ServiceError::isNetworkTrouble(error));
    }

    void refusedConnectionIsNetworkTrouble()
    {
        LocalServiceFixture fixture;
        // Points the API port at a closed port, so the connect is refused and reported as
        // ConnectionFailure.
        AppSettings::setOverride(ServiceSettings::kApiPortKey, QString::number(closedPort()));
        Receiver receiver;
        CnAPIHelper::apiCommonPublicRequestParameterTarget(ServiceCommand::GetCityConfig, std::nullopt, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QCOMPARE(receiver.outcomes[0].error.domain, ServiceError::kTransportDomain);
        QCOMPARE(receiver.outcomes[0].error.code, int(ServiceError::TransportCode::ConnectionFailure));
    }

    void receiverThatIsGoneGetsNothing()
    {
        LocalServiceFixture fixture;
        auto receiver = std::make_unique<Receiver>();
        // QPointer shows when the request object is destroyed.
        QPointer<CnAPIRequest> request = CnAPIHelper::apiCommonPublicRequestParameterTarget(
            ServiceCommand::GetCityConfig, std::nullopt, receiver.get());
        // The receiver is destroyed before any reply arrives.
        receiver.reset();
        QTRY_VERIFY(request.isNull());
        // The request was still sent once, and it ends without a callback to the destroyed
        // receiver.
        QCOMPARE(fixture.service().received().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCnAPIRequest)
#include "tst_cnapirequest.moc"
