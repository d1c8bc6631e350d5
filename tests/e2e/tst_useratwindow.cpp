#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppNetwork.h"
#include "platform/AppSettings.h"
#include "tests/e2e/AnswersOnTheirWay.h"
#include "tests/e2e/UserAtWindow.h"
#include "tests/support/LocalServiceFixture.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace lantu;

namespace {

// A budget small enough for a quick test; a step of kStepMs waiting this long before each frame would take
// minutes.
constexpr int kBudgetMs = 1000;
constexpr int kStepMs = 2000;
// What the failing step may take in real time: its budget and plenty more for a loaded machine, still far less
// than a budget for each of its frames.
constexpr qint64 kStepBoundMs = 20 * kBudgetMs;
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

// The app's service client and network manager, the local service, and the user at a small window.
struct Stage
{
    LocalServiceFixture service;
    SilentServer silent;
    AnswersOnTheirWay answers { AppNetwork::manager(), service.service() };
    UserAtWindow user { service.env().scheduler(), [this] { return answers.requests(); }, kBudgetMs };
    QWidget window;
    QPushButton button { QStringLiteral("确定"), &window };

    Stage()
    {
        window.resize(200, 100);
        window.show();
    }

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

// UserAtWindow's wait for the answers on their way: one budget for each step, whose end fails the step and names
// the request; and which answers count as on their way.
class TestUserAtWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aStepFailsWithinItsBudgetNamingTheRequest_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("waiting for a condition") << QStringLiteral("waitUntil");
        QTest::newRow("waiting") << QStringLiteral("wait");
        QTest::newRow("a click") << QStringLiteral("click");
    }

    // The request goes to a server that never answers, and the service holds nothing: the step waits for it no
    // longer than its budget, all its frames together, with the clock standing, and then fails naming the
    // request; the rest of the step goes by at once. Later steps no longer wait for it.
    void aStepFailsWithinItsBudgetNamingTheRequest()
    {
        QFETCH(QString, action);
        Stage stage;
        stage.askForTaxis(true);
        QTRY_VERIFY(stage.silent.hasRequest());
        const qint64 start = stage.service.env().scheduler().now();
        QElapsedTimer step;
        step.start();
        if (action == QStringLiteral("waitUntil"))
            QVERIFY(!stage.user.waitUntil([] { return false; }, kStepMs));
        else if (action == QStringLiteral("wait"))
            stage.user.wait(kStepMs);
        else
            QVERIFY(stage.user.click(QStringLiteral("确定")));
        stage.user.wait(kStepMs);
        QVERIFY2(step.elapsed() < kStepBoundMs, qPrintable(QString::number(step.elapsed())));
        QCOMPARE(stage.service.env().scheduler().now(), start);
        const QString late = stage.user.lateAnswers();
        QVERIFY2(late.contains(stage.silentRequest()), qPrintable(late));

        stage.user.beginStep();
        stage.user.wait(kStepMs);
        QCOMPARE(stage.service.env().scheduler().now(), start + kStepMs);
        QVERIFY(stage.user.lateAnswers().isEmpty());
    }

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
