/*
 * Checks how ServiceError sorts an Error by its domain and code, and how it recovers the command
 * that failed. kind maps each error to NetworkTrouble, RejectedSession, FrozenAccount or Other,
 * and the is… helpers must agree with it. The factories transportError, serverError, badReplyError
 * and apiError build Errors whose userInfo carries either the command or the whole reply.
 * transportCode turns a Qt network error into the code that transportError takes.
 */
#include "foundation/net/ServiceError.h"

#include <QTest>

using namespace lantu;

class TestServiceError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kind_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("kind");

        const int network = int(ServiceError::Kind::NetworkTrouble);
        const int rejected = int(ServiceError::Kind::RejectedSession);
        const int frozen = int(ServiceError::Kind::FrozenAccount);
        const int other = int(ServiceError::Kind::Other);
        // Both transport codes tried here, 1 and 11, count as network trouble.
        QTest::newRow("transport 1") << ServiceError::kTransportDomain << qint64(1) << network;
        QTest::newRow("transport 11") << ServiceError::kTransportDomain << qint64(11) << network;
        // HTTP statuses from 400 through 600 inclusive are network trouble; the 399 and 601 rows
        // pin both edges as Other.
        QTest::newRow("status 400") << ServiceError::kServerDomain << qint64(400) << network;
        QTest::newRow("status 404") << ServiceError::kServerDomain << qint64(404) << network;
        QTest::newRow("status 600") << ServiceError::kServerDomain << qint64(600) << network;
        QTest::newRow("status 399") << ServiceError::kServerDomain << qint64(399) << other;
        QTest::newRow("status 601") << ServiceError::kServerDomain << qint64(601) << other;
        // A reply that could not be read is sorted as network trouble too.
        QTest::newRow("bad reply") << ServiceError::kBadReplyDomain << ServiceError::kBadReplyCode << network;
        // Some API codes fall in a range treated as network trouble: 5 does, while 0 and 12 on
        // either side do not.
        QTest::newRow("reply code in a network range") << ServiceError::kApiDomain << qint64(5) << network;
        QTest::newRow("reply code 0") << ServiceError::kApiDomain << qint64(0) << other;
        QTest::newRow("reply code 12") << ServiceError::kApiDomain << qint64(12) << other;
        // Both -3 and 2001 mean a refused session and 1008 a frozen account, while other business
        // codes such as 3003 stay Other.
        QTest::newRow("token rejected -3") << ServiceError::kApiDomain << qint64(-3) << rejected;
        QTest::newRow("token rejected 2001") << ServiceError::kApiDomain << qint64(2001) << rejected;
        QTest::newRow("frozen 1008") << ServiceError::kApiDomain << qint64(1008) << frozen;
        QTest::newRow("business 3003") << ServiceError::kApiDomain << qint64(3003) << other;
    }

    void kind()
    {
        QFETCH(QString, domain);
        QFETCH(qint64, code);
        QFETCH(int, kind);
        // Only domain and code matter to kind, so userInfo is left empty.
        const Error error { domain, code, {} };
        QCOMPARE(int(ServiceError::kind(error)), kind);
        // Each predicate must be true exactly when kind names its own case, so for Other all three
        // are false.
        QCOMPARE(ServiceError::isNetworkTrouble(error), kind == int(ServiceError::Kind::NetworkTrouble));
        QCOMPARE(ServiceError::isRejectedSession(error), kind == int(ServiceError::Kind::RejectedSession));
        QCOMPARE(ServiceError::isFrozenAccount(error), kind == int(ServiceError::Kind::FrozenAccount));
    }

    void failedCommand_data()
    {
        QTest::addColumn<QVariantMap>("details");
        // replyCommand comes only from a reply's cmd field, while failedCommand also finds the
        // command that the transport, HTTP and bad-reply factories store.
        QTest::addColumn<ServiceCommand>("replyCommand");
        QTest::addColumn<ServiceCommand>("failedCommand");
        const ServiceCommand none {};

        QTest::newRow("reply error") << QVariantMap { { "cmd", commandNumber(ServiceCommand::PublishOrder) },
            { "code", 3003 } } << ServiceCommand::PublishOrder
                                     << ServiceCommand::PublishOrder;
        // The factories are used only for the userInfo they fill in, which becomes the details of
        // a fresh API-domain Error in failedCommand.
        QTest::newRow("transport error") << ServiceError::transportError(
            ServiceError::TransportCode::RequestTimedOut, ServiceCommand::GetOrderInfo, "late")
                                                .userInfo
                                         << none << ServiceCommand::GetOrderInfo;
        QTest::newRow("http error") << ServiceError::serverError(404, ServiceCommand::GetCityConfig).userInfo << none
                                    << ServiceCommand::GetCityConfig;
        QTest::newRow("bad reply") << ServiceError::badReplyError(ServiceCommand::VerifyToken).userInfo << none
                                   << ServiceCommand::VerifyToken;
        // With no details, both lookups fall back on a value-initialised ServiceCommand.
        QTest::newRow("nothing") << QVariantMap() << none << none;
    }

    void failedCommand()
    {
        QFETCH(QVariantMap, details);
        QFETCH(ServiceCommand, replyCommand);
        QFETCH(ServiceCommand, failedCommand);
        // Domain and code are fixed, so both lookups depend on the details map alone.
        const Error error { ServiceError::kApiDomain, 1, details };
        QCOMPARE(ServiceError::replyCommand(error), replyCommand);
        QCOMPARE(ServiceError::failedCommand(error), failedCommand);
    }

    void apiErrorKeepsTheWholeReply()
    {
        const QVariantMap reply { { "cmd", commandNumber(ServiceCommand::CancelOrder) }, { "code", 3003 },
            { "msg", "已被抢" }, { "result", QVariantMap() } };
        // apiError takes the code from the reply's code field and keeps the whole map as userInfo,
        // msg and result included.
        const Error error = ServiceError::apiError(reply);
        QCOMPARE(error.domain, QString("CnApiErr"));
        QCOMPARE(error.code, 3003);
        QCOMPARE(error.userInfo, reply);
    }

    void transportCodes_data()
    {
        QTest::addColumn<int>("qtError");
        QTest::addColumn<int>("code");

        // Several Qt errors collapse into one code: refused, host not found and closed all map to
        // 1.
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << 1;
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << 1;
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << 1;
        QTest::newRow("timeout") << int(QNetworkReply::TimeoutError) << 2;
        QTest::newRow("authentication") << int(QNetworkReply::AuthenticationRequiredError) << 3;
        QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << 4;
        QTest::newRow("unknown protocol") << int(QNetworkReply::ProtocolUnknownError) << 5;
        QTest::newRow("redirects") << int(QNetworkReply::TooManyRedirectsError) << 9;
        QTest::newRow("protocol failure") << int(QNetworkReply::ProtocolFailure) << 10;
    }

    void transportCodes()
    {
        QFETCH(int, qtError);
        QFETCH(int, code);
        const auto mapped = ServiceError::transportCode(static_cast<QNetworkReply::NetworkError>(qtError));
        QCOMPARE(int(mapped), code);
        // Whatever transport code comes back, the Error built from it must land in the transport
        // domain and read as network trouble.
        const Error error = ServiceError::transportError(mapped, ServiceCommand::GetCityConfig, QString());
        QCOMPARE(error.domain, ServiceError::kTransportDomain);
        QVERIFY(ServiceError::isNetworkTrouble(error));
    }
};

QTEST_GUILESS_MAIN(TestServiceError)
#include "tst_serviceerror.moc"
