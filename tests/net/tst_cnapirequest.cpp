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
        CnAPIHelper::apiCommonPublicRequestParameterTarget(10031, std::nullopt, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, ReceivedRequest::Kind::Public);
        QCOMPARE(received.body, QByteArray(R"({"cmd":10031})"));
        QCOMPARE(received.contentType, QByteArray("application/json"));
        QVERIFY(!received.hasRequestMember);
        QVERIFY(received.signatureValid);
        QVERIFY(!received.hasQueryItem("token"));
        QVERIFY(!received.hasQueryItem("idx"));
    }

    void jsonBodyKeepsKindsAndIsSignedAsSent()
    {
        LocalServiceFixture fixture;
        fixture.signIn("u1", "tok", 7);
        Receiver receiver;
        const QVariantMap params { { "flag", true }, { "big", qint64(1700000000123) }, { "real", 30.25 },
            { "text", QString::fromUtf8("西湖 \"引号\"") }, { "empty", QVariantMap() } };
        CnAPIHelper::apiCommonUserRequestParameterTarget(50309, params, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, ReceivedRequest::Kind::SignedIn);
        QVERIFY(received.hasRequestMember);
        QCOMPARE(received.params, params);
        QCOMPARE(received.params.value("flag").typeId(), int(QMetaType::Bool));
        QCOMPARE(received.params.value("big").typeId(), int(QMetaType::LongLong));
        QVERIFY(received.signatureValid);
    }

    void queryValuesAreEscaped_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << QString("abc123");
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
        CnAPIHelper::apiCommonUserRequestParameterTarget(50316, QVariantMap { { "pid", "u1" } }, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.queryValue("token"), token);
        QCOMPARE(received.queryValue("idx"), QString("42"));
        QVERIFY(received.signatureValid);
    }

    void formWithoutFileIsUrlEncoded()
    {
        LocalServiceFixture fixture;
        fixture.signIn("u1", "tok", 3);
        Receiver receiver;
        const QVariantMap params { { "msg", QString::fromUtf8("你好 a&b=c+d") }, { "n", 3 }, { "flag", true },
            { "lat", 30.2 } };
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(30008, params, QString(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, ReceivedRequest::Kind::Form);
        QVERIFY(received.contentType.startsWith("application/x-www-form-urlencoded"));
        QVERIFY(!received.isMultipart);
        QCOMPARE(received.formFields.value(0), qMakePair(QString("cmd"), QString("30008")));
        QCOMPARE(received.params.value("msg").toString(), params.value("msg").toString());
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
        const QByteArray clip = QByteArray("#!AMR\n") + QByteArray("\r\n--x\r\n\0\xff", 8) + QByteArray(300, 'z');
        const QString path = fixture.env().root() + "/clip.amr";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(clip);
        file.close();

        Receiver receiver;
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            30001, QVariantMap { { "type", 2 }, { "from", "西湖" } }, path, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(receiver.outcomes[0].success);

        const ReceivedRequest received = fixture.service().received().value(0);
        QVERIFY(received.isMultipart);
        QVERIFY(received.contentType.startsWith("multipart/form-data"));
        QVERIFY(received.contentType.contains("charset=utf-8"));
        QCOMPARE(received.files.size(), 1);
        QCOMPARE(received.files[0].name, QString("file"));
        QCOMPARE(received.files[0].fileName, QString("file"));
        QCOMPARE(received.files[0].contentType, QByteArray("image/jpeg"));
        QCOMPARE(received.files[0].data, clip);
        QCOMPARE(received.params.value("type"), QVariant("2"));
        QCOMPARE(received.params.value("from"), QVariant(QString::fromUtf8("西湖")));
        QCOMPARE(received.formFields.value(0).first, QString("cmd"));
        QVERIFY(received.body.indexOf("name=\"from\"") < received.body.indexOf("name=\"file\""));
        QVERIFY(received.signatureValid);
    }

    void unreadableFileFailsAndTheQueueGoesOn()
    {
        LocalServiceFixture fixture;
        Receiver receiver;
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            30008, QVariantMap(), fixture.env().root() + "/none.jpg", &receiver);
        CnAPIHelper::apiFormMessageRequestParameterFileTarget(
            30008, QVariantMap { { "msg", "next" } }, QString(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 2);
        QVERIFY(!receiver.outcomes[0].success);
        QCOMPARE(receiver.outcomes[0].error.domain, ServiceError::kTransportDomain);
        QCOMPARE(receiver.outcomes[0].error.code, int(ServiceError::TransportCode::FileManagement));
        QCOMPARE(receiver.outcomes[0].error.userInfo.value("rcmd"), QVariant(30008));
        QVERIFY(receiver.outcomes[1].success);
        QCOMPARE(fixture.service().received().size(), 1);
    }

    void formRequestsNeverOverlap()
    {
        LocalServiceFixture fixture;
        ScriptedReply slow = ScriptedReply::code(30008, 0);
        slow.delayMs = 60;
        fixture.service().setReply(30008, slow);
        Receiver receiver;
        for (int i = 0; i < 3; ++i)
            CnAPIHelper::apiFormMessageRequestParameterFileTarget(
                30008, QVariantMap { { "n", i } }, QString(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 3);

        const QList<ReceivedRequest> received = fixture.service().received();
        QCOMPARE(received.size(), 3);
        for (int i = 1; i < received.size(); ++i) {
            QCOMPARE(received[i].params.value("n"), QVariant(QString::number(i)));
            QVERIFY2(
                received[i].arrivedAt > received[i - 1].answeredAt, "a form request started before the last one ended");
        }
    }

    void httpStatusIsServerError()
    {
        LocalServiceFixture fixture;
        fixture.service().setReply(50316, ScriptedReply::json(QVariantMap { { "cmd", 50316 }, { "code", 0 } }, 404));
        Receiver receiver;
        CnAPIHelper::apiCommonUserRequestParameterTarget(50316, QVariantMap(), &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        const Error error = receiver.outcomes[0].error;
        QVERIFY(!receiver.outcomes[0].success);
        QCOMPARE(error.domain, QString("CnErrorDomainServer"));
        QCOMPARE(error.code, 404);
        QCOMPARE(error.userInfo.value("rcmd"), QVariant(50316));
        QVERIFY(!error.userInfo.contains("cmd"));
        QVERIFY(ServiceError::isNetworkTrouble(error));
    }

    void bodyThatIsNotAnObjectIsAnError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("text") << QByteArray("<html>maintenance</html>");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"cmd":10031,"code":0)");
    }

    void bodyThatIsNotAnObjectIsAnError()
    {
        QFETCH(QByteArray, body);
        LocalServiceFixture fixture;
        fixture.service().setReply(10031, ScriptedReply::raw(body, "text/html"));
        Receiver receiver;
        CnAPIHelper::apiCommonPublicRequestParameterTarget(10031, std::nullopt, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QVERIFY(!receiver.outcomes[0].success);
        QCOMPARE(receiver.outcomes[0].error.domain, ServiceError::kBadReplyDomain);
        QCOMPARE(receiver.outcomes[0].error.userInfo.value("rcmd"), QVariant(10031));
        QVERIFY(ServiceError::isNetworkTrouble(receiver.outcomes[0].error));
    }

    void silentTransferTimesOut()
    {
        LocalServiceFixture fixture;
        ScriptedReply never = ScriptedReply::code(50309, 0);
        never.hold = true;
        fixture.service().setReply(50309, never);
        Receiver receiver;
        CnAPIHelper::apiCommonUserRequestParameterTarget(50309, QVariantMap(), &receiver);
        QTRY_COMPARE(fixture.service().heldCount(), 1);
        QCoreApplication::processEvents();

        fixture.env().scheduler().advance(CnAPIHelper::kRequestTimeoutMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(receiver.outcomes.isEmpty());

        fixture.env().scheduler().advance(CnAPIHelper::kRequestTimeoutMs);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        const Error error = receiver.outcomes[0].error;
        QCOMPARE(error.domain, ServiceError::kTransportDomain);
        QCOMPARE(error.code, int(ServiceError::TransportCode::RequestTimedOut));
        QCOMPARE(error.userInfo.value("rcmd"), QVariant(50309));
        QVERIFY(ServiceError::isNetworkTrouble(error));
    }

    void refusedConnectionIsNetworkTrouble()
    {
        LocalServiceFixture fixture;
        AppSettings::setOverride(ServiceSettings::kApiPortKey, QString::number(closedPort()));
        Receiver receiver;
        CnAPIHelper::apiCommonPublicRequestParameterTarget(10031, std::nullopt, &receiver);
        QTRY_COMPARE(receiver.outcomes.size(), 1);
        QCOMPARE(receiver.outcomes[0].error.domain, ServiceError::kTransportDomain);
        QCOMPARE(receiver.outcomes[0].error.code, int(ServiceError::TransportCode::ConnectionFailure));
    }

    void receiverThatIsGoneGetsNothing()
    {
        LocalServiceFixture fixture;
        auto receiver = std::make_unique<Receiver>();
        QPointer<CnAPIRequest> request
            = CnAPIHelper::apiCommonPublicRequestParameterTarget(10031, std::nullopt, receiver.get());
        receiver.reset();
        QTRY_VERIFY(request.isNull());
        QCOMPARE(fixture.service().received().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCnAPIRequest)
#include "tst_cnapirequest.moc"
