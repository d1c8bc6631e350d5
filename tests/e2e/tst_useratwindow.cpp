#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppNetwork.h"
#include "platform/AppSettings.h"
#include "platform/ManualScheduler.h"
#include "platform/views/Animation.h"
#include "tests/e2e/AnswersOnTheirWay.h"
#include "tests/e2e/UserAtWindow.h"
#include "tests/support/LocalServiceFixture.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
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
// An answer that takes most of a budget in real time: more than half of it, so that two of them together pass it,
// and less than all of it by far more than a loaded machine adds to a wait.
constexpr int kMostOfABudgetMs = kBudgetMs * 6 / 10;
// One that takes part of it: three of them together pass it.
constexpr int kPartOfABudgetMs = kBudgetMs * 4 / 10;

// How a request of the service client's command to a port is named, less its query.
QString commandRequest(ServiceCommand cmd, quint16 port)
{
    return QStringLiteral("command %1, POST http://127.0.0.1:%2/taxi/p/js.do?")
        .arg(QString::number(commandNumber(cmd)), QString::number(port));
}

// The answers on their way of an app that sends a request at each moment of the clock, which the network
// answers after a while of real time.
class AnswerAfterAWhile final
{
public:
    AnswerAfterAWhile(const ManualScheduler& clock, int answerMs)
        : m_clock(clock)
        , m_answerMs(answerMs)
    {
    }

    QStringList requests()
    {
        if (m_sentAt != m_clock.now()) {
            m_sentAt = m_clock.now();
            m_sending.start();
        }
        if (m_sending.elapsed() >= m_answerMs)
            return {};
        return { QStringLiteral("the request sent at %1").arg(m_sentAt) };
    }

private:
    const ManualScheduler& m_clock;
    const int m_answerMs;
    qint64 m_sentAt = -1;
    QElapsedTimer m_sending;
};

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
    QString silentRequest() const { return commandRequest(ServiceCommand::GetNearbyDriversBefore, silent.port()); }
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

    void aStepsBudgetIsForAllItsFramesTogether_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("framesEach");
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<bool>("lastStepFails");
        QTest::newRow("two steps, each answered in most of a budget") << 2 << 1 << kMostOfABudgetMs << false;
        QTest::newRow("a step of frames, each answered in part of a budget") << 1 << 4 << kPartOfABudgetMs << true;
    }

    // Every frame waits for an answer that comes within the budget. A step whose frames' answers take longer than
    // the budget all together fails; the next step has a whole budget again, however much of its own the last one
    // used.
    void aStepsBudgetIsForAllItsFramesTogether()
    {
        QFETCH(int, steps);
        QFETCH(int, framesEach);
        QFETCH(int, answerMs);
        QFETCH(bool, lastStepFails);
        ManualScheduler clock;
        AnswerAfterAWhile answers(clock, answerMs);
        UserAtWindow user(
            clock, [&answers] { return answers.requests(); }, kBudgetMs);
        const qint64 start = clock.now();
        const qint64 stepMs = framesEach * Animation::kFrameMs;
        for (int step = 1; step < steps; ++step) {
            user.beginStep();
            user.wait(stepMs);
            QVERIFY2(user.lateAnswers().isEmpty(), qPrintable(user.lateAnswers()));
        }
        user.beginStep();
        user.wait(stepMs);
        const QString late = user.lateAnswers();
        if (lastStepFails) {
            QVERIFY2(late.contains(QStringLiteral("the request sent at")), qPrintable(late));
            QVERIFY(clock.now() < start + steps * stepMs);
        } else {
            QVERIFY2(late.isEmpty(), qPrintable(late));
            QCOMPARE(clock.now(), start + steps * stepMs);
        }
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

    void aHeldCommandStandsForNoOtherCommand_data()
    {
        QTest::addColumn<bool>("heldGaveUp");
        QTest::newRow("the held command's request still waiting") << false;
        QTest::newRow("the held command's request given up") << true;
    }

    // Every command goes to the same address, told apart by its query. While the service holds the taxis'
    // answer, also once the app's request for it has given up, another command is awaited, and the clock moves
    // only once its answer is in.
    void aHeldCommandStandsForNoOtherCommand()
    {
        QFETCH(bool, heldGaveUp);
        Stage stage;
        LocalHttpService& service = stage.service.service();
        CnNetworkEngine& engine = stage.service.engine();
        ManualScheduler& clock = stage.service.env().scheduler();
        ScriptedReply taxis = ScriptedReply::code(ServiceCommand::GetNearbyDriversBefore, 0);
        taxis.hold = true;
        service.setReply(ServiceCommand::GetNearbyDriversBefore, taxis);
        stage.askForTaxis(false);
        QTRY_COMPARE(service.deferred().size(), 1);
        if (heldGaveUp) {
            // The app's request gives up on the clock; the service still holds its answer.
            clock.advance(CnAPIRequest::kTimeoutMs);
            QTRY_VERIFY(engine.requestArray().isEmpty());
            QCOMPARE(service.deferred().size(), 1);
        }

        const QPointer<CnAPIRequest> profile
            = engine.issueUserCommandParamDelegate(ServiceCommand::GetUserProfile, QVariantMap(), nullptr);
        // The event loop has not run since: the service has not read the request yet.
        const QStringList awaited = stage.answers.requests();
        QCOMPARE(awaited.size(), 1);
        QVERIFY2(awaited.constFirst().startsWith(commandRequest(ServiceCommand::GetUserProfile, service.port())),
            qPrintable(awaited.constFirst()));

        // What the clock's first move finds: whether the profile's answer is in.
        QObject firstMoment;
        bool answeredBeforeTheClockMoved = false;
        clock.singleShot(
            1, &firstMoment, [&] { answeredBeforeTheClockMoved = !engine.requestArray().contains(profile.data()); });
        const qint64 start = clock.now();
        stage.user.beginStep();
        stage.user.wait(Animation::kFrameMs);
        QVERIFY2(stage.user.lateAnswers().isEmpty(), qPrintable(stage.user.lateAnswers()));
        QCOMPARE(clock.now(), start + Animation::kFrameMs);
        QVERIFY(answeredBeforeTheClockMoved);
    }
};

QTEST_MAIN(TestUserAtWindow)
#include "tst_useratwindow.moc"
