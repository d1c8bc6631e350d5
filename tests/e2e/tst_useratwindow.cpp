#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppNetwork.h"
#include "platform/AppSettings.h"
#include "tests/e2e/AnswersOnTheirWay.h"
#include "tests/support/LocalServiceFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace lantu;

namespace {

const QString kHeldPage = QStringLiteral("/taxi/web/p/held.htm");

// A loopback server that takes connections and reads what comes, and never answers.
class SilentServer final
{
public:
    SilentServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { m_received += socket->readAll(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool hasRequest() const { return m_received.contains("\r\n\r\n"); }

private:
    QTcpServer m_server;
    QByteArray m_received;
};

// The app's service client and network manager, and the local service.
struct Stage
{
    LocalServiceFixture service;
    SilentServer silent;
    AnswersOnTheirWay answers { AppNetwork::manager(), service.service() };

    // The app asks for the taxis around a point, of the local service or of the silent server.
    void askForTaxis(bool silently)
    {
        if (silently)
            AppSettings::setOverride(ServiceSettings::kApiPortKey, QString::number(silent.port()));
        service.engine().issueUserCommandParamDelegate(ServiceCommand::GetNearbyDriversBefore, QVariantMap(), nullptr);
    }

    // How the request of the taxis to the silent server is named.
    QString silentRequest() const
    {
        return QStringLiteral("command %1, POST http://127.0.0.1:%2/taxi/p/js.do?")
            .arg(
                QString::number(commandNumber(ServiceCommand::GetNearbyDriversBefore)), QString::number(silent.port()));
    }
};

} // namespace

// Which of the app's requests UserAtWindow's clock waits for.
class TestUserAtWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldRepliesStandOnlyForTheAppsRequests_data()
    {
        QTest::addColumn<QString>("appsRequest");
        QTest::addColumn<bool>("othersHeld");
        QTest::addColumn<bool>("awaited");
        QTest::newRow("the app's held") << QStringLiteral("held") << false << false;
        QTest::newRow("the app's delayed") << QStringLiteral("delayed") << false << false;
        QTest::newRow("the app's and another's held") << QStringLiteral("held") << true << false;
        QTest::newRow("the app's unanswered") << QStringLiteral("unanswered") << false << true;
        QTest::newRow("the app's unanswered, another's held") << QStringLiteral("unanswered") << true << true;
    }

    // A reply the service holds or delays stands for the app's request it answers; one it holds for another
    // manager (a web page, say) leaves the app's request still awaited.
    void heldRepliesStandOnlyForTheAppsRequests()
    {
        QFETCH(QString, appsRequest);
        QFETCH(bool, othersHeld);
        QFETCH(bool, awaited);
        Stage stage;
        LocalHttpService& service = stage.service.service();
        ScriptedReply taxis = ScriptedReply::code(ServiceCommand::GetNearbyDriversBefore, 0);
        taxis.hold = appsRequest == QStringLiteral("held");
        taxis.delayMs = appsRequest == QStringLiteral("delayed") ? 5000 : 0;
        service.setReply(ServiceCommand::GetNearbyDriversBefore, taxis);
        ScriptedReply page = LocalHttpService::htmlPage(QStringLiteral("held"), QString());
        page.hold = true;
        service.setPage(kHeldPage, page);

        QNetworkAccessManager webEngine;
        std::unique_ptr<QNetworkReply> othersReply;
        if (othersHeld) {
            othersReply.reset(webEngine.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(stage.service.port()).arg(kHeldPage)))));
        }
        stage.askForTaxis(appsRequest == QStringLiteral("unanswered"));
        if (appsRequest == QStringLiteral("unanswered"))
            QTRY_VERIFY(stage.silent.hasRequest());
        QTRY_COMPARE(service.deferred().size(), int(othersHeld) + int(appsRequest != QStringLiteral("unanswered")));

        const QStringList requests = stage.answers.requests();
        QCOMPARE(requests.size(), int(awaited));
        if (awaited)
            QVERIFY2(requests.constFirst().startsWith(stage.silentRequest()), qPrintable(requests.join(u' ')));
    }
};

QTEST_MAIN(TestUserAtWindow)
#include "tst_useratwindow.moc"
