#include "platform/AppSettings.h"
#include "platform/RemoteNotifications.h"
#include "platform/UrlHandOff.h"
#include "platform/views/Application.h"
#include "platform/views/ApplicationDelegate.h"
#include "platform/views/Window.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedDesktop.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlCatcher.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace lantu;

namespace {

// Makes the window at launch, as the app does, and writes down every call it gets.
class RecordingDelegate final : public QObject, public ApplicationDelegate
{
public:
    std::unique_ptr<Window> window;
    QStringList log;
    QList<QUrl> urls;
    QStringList sources;
    // Turns the event loop inside the launch until the window is on screen, as the keychain's reads do.
    bool waitsInLaunch = false;

    bool applicationDidFinishLaunchingWithOptions(Application*, const QVariantMap&) override
    {
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        if (waitsInLaunch && !QTest::qWaitFor([this] { return window->windowHandle()->isExposed(); }))
            log.append(QStringLiteral("never on screen"));
        log.append(QStringLiteral("launched"));
        return true;
    }
    void applicationWillResignActive(Application*) override { log.append(QStringLiteral("resign")); }
    void applicationDidEnterBackground(Application*) override { log.append(QStringLiteral("background")); }
    void applicationWillEnterForeground(Application*) override { log.append(QStringLiteral("foreground")); }
    void applicationDidBecomeActive(Application*) override { log.append(QStringLiteral("active")); }
    void applicationWillTerminate(Application*) override { log.append(QStringLiteral("terminate")); }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray& token) override
    {
        log.append(QStringLiteral("token ") + RemoteNotifications::tokenDescription(token));
    }
    bool applicationOpenURLSourceApplicationAnnotation(
        Application*, const QUrl& url, const QString& source, const QVariant&) override
    {
        urls.append(url);
        sources.append(source);
        return true;
    }
    void applicationDidFailToOpenURL(Application*, const QUrl& url) override
    {
        log.append(QStringLiteral("not opened ") + url.toString());
    }
};

// Keeps the addresses it is handed and their answers until the test gives them, as the desktop answers later;
// installed while it lives.
class LaterOpener final : public UrlOpener
{
public:
    QList<QUrl> handed;
    QList<Answer> answers;

    LaterOpener() { UrlOpener::setInstance(this); }
    ~LaterOpener() override { UrlOpener::setInstance(nullptr); }
    Q_DISABLE_COPY_MOVE(LaterOpener)

    void open(const QUrl& url, QObject*, Answer answer) override
    {
        handed.append(url);
        answers.append(std::move(answer));
    }
};

const QUrl kReviewPage(QStringLiteral("http://127.0.0.1:45678/taxi/web/p/review.htm"));
const QUrl kAboutPage(QStringLiteral("http://127.0.0.1:45678/taxi/web/p/about.htm"));
// How long a test waits for a process it started to end: a bound for a loaded machine, not a time it takes.
constexpr int kProcessBoundMs = 30000;

void send(QWidget* window, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<RecordingDelegate> m_delegate;

    Window* launch()
    {
        m_app->launch(m_delegate.get());
        m_delegate->log.clear();
        return m_delegate->window.get();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_app = std::make_unique<Application>();
        Application::setSharedApplication(m_app.get());
        m_delegate = std::make_unique<RecordingDelegate>();
    }

    void cleanup()
    {
        m_delegate.reset();
        Application::setSharedApplication(nullptr);
        m_app.reset();
        m_env.reset();
    }

    // An application that goes is no longer the shared one: what asks for it later gets one that exists.
    void theSharedApplicationIsNeverOneThatWent()
    {
        m_app.reset();
        QVERIFY(!Application::sharedApplication()->isInForeground());
    }

    // Before the launch the window is not yet on show for the screens.
    void launchFinishesAndBecomesActive()
    {
        QVERIFY(!m_app->isInForeground());
        m_app->launch(m_delegate.get());
        QCOMPARE(m_delegate->log, QStringList({ "launched", "active" }));
        QCOMPARE(m_app->applicationState(), Application::State::Active);
        QVERIFY(m_app->isInForeground());
        QCOMPARE(m_app->keyWindow(), m_delegate->window.get());
    }

    // One line once the launch is done and the key window's first frame is out, also when the window came
    // on screen while the launch still ran.
    void firstFrameIsReportedOnce_data()
    {
        QTest::addColumn<bool>("waitsInLaunch");
        QTest::newRow("on screen after the launch") << false;
        QTest::newRow("on screen during the launch") << true;
    }

    void firstFrameIsReportedOnce()
    {
        QFETCH(bool, waitsInLaunch);
        LogLines lines("lantu.application");
        m_delegate->waitsInLaunch = waitsInLaunch;
        m_app->launch(m_delegate.get());
        QVERIFY(!m_delegate->log.contains(QStringLiteral("never on screen")));
        QTRY_VERIFY(m_delegate->window->windowHandle()->isExposed());
        m_env->scheduler().advance(0);
        m_delegate->window->hide();
        m_delegate->window->show();
        QTRY_VERIFY(m_delegate->window->windowHandle()->isExposed());
        m_env->scheduler().advance(0);
        const QStringList frames = lines.lines().filter(QStringLiteral("first frame after"));
        QCOMPARE(frames.size(), 1);
        QVERIFY2(frames.first().endsWith(QStringLiteral("showing nothing")), qPrintable(frames.first()));
    }

    // Each step is an event the window gets (or the quit); the calls are those the delegate hears.
    void windowEventsMapOntoTheLifeCycle_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("state");

        const int active = int(Application::State::Active);
        const int inactive = int(Application::State::Inactive);
        const int background = int(Application::State::Background);
        QTest::newRow("focus lost") << QStringList { "deactivate" } << QStringList { "resign" } << inactive;
        QTest::newRow("focus back") << QStringList { "deactivate", "activate" } << QStringList { "resign", "active" }
                                    << active;
        QTest::newRow("focus again while active") << QStringList { "activate" } << QStringList {} << active;
        QTest::newRow("minimised") << QStringList { "minimise" } << QStringList { "resign", "background" }
                                   << background;
        QTest::newRow("minimised and restored")
            << QStringList { "minimise", "restore" } << QStringList { "resign", "background", "foreground", "active" }
            << active;
        QTest::newRow("inactive, then minimised")
            << QStringList { "deactivate", "minimise" } << QStringList { "resign", "background" } << background;
        QTest::newRow("hidden and shown") << QStringList { "hide", "show" }
                                          << QStringList { "resign", "background", "foreground", "active" } << active;
        QTest::newRow("focus while in the background")
            << QStringList { "minimise", "activate" } << QStringList { "resign", "background", "foreground", "active" }
            << active;
        QTest::newRow("quit") << QStringList { "quit", "deactivate", "minimise" } << QStringList { "terminate" }
                              << active;
    }

    void windowEventsMapOntoTheLifeCycle()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, calls);
        QFETCH(int, state);

        Window* window = launch();
        for (const QString& step : steps) {
            if (step == "activate")
                send(window, QEvent::WindowActivate);
            else if (step == "deactivate")
                send(window, QEvent::WindowDeactivate);
            else if (step == "minimise")
                window->setWindowState(Qt::WindowMinimized);
            else if (step == "restore")
                window->setWindowState(Qt::WindowNoState);
            else if (step == "hide")
                window->hide();
            else if (step == "show")
                window->show();
            else if (step == "quit")
                m_app->terminate();
        }
        QCOMPARE(m_delegate->log, calls);
        QCOMPARE(int(m_app->applicationState()), state);
        QCOMPARE(m_app->isInForeground(), state != int(Application::State::Background));
    }

    // The desktop's request to end closes the window as its close button does, so the delegate hears of the
    // background first, and ends the event loop, after which it hears of the end; also where no window was on show
    // (hidden), whose close would not end the loop.
    void closingTheWindowsEndsTheRun_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("window on show") << false << QStringList { "resign", "background", "terminate" };
        QTest::newRow("window hidden") << true << QStringList { "terminate" };
    }

    void closingTheWindowsEndsTheRun()
    {
        QFETCH(bool, hidden);
        QFETCH(QStringList, calls);
        Window* window = launch();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (hidden)
            window->hide();
        m_delegate->log.clear();
        constexpr int kNotEnded = 1;
        QTimer bound;
        bound.setSingleShot(true);
        bound.callOnTimeout([] { QCoreApplication::exit(kNotEnded); });
        bound.start(20000);
        QTimer::singleShot(0, m_app.get(), [] { Application::closeWindowsAndQuit(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(m_delegate->log, calls);
        QVERIFY(!window->isVisible());
    }

    void backgroundTaskExpiresAfterTheAllowance_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<qint64>("allowanceMs");
        QTest::newRow("default") << QString() << qint64(600000);
        QTest::newRow("set") << QStringLiteral("30") << qint64(30000);
        QTest::newRow("negative") << QStringLiteral("-5") << qint64(600000);
        QTest::newRow("not a number") << QStringLiteral("soon") << qint64(600000);
    }

    void backgroundTaskExpiresAfterTheAllowance()
    {
        QFETCH(QString, setting);
        QFETCH(qint64, allowanceMs);
        if (!setting.isNull())
            AppSettings::setOverride(BackgroundTasks::kAllowanceKey, setting);
        int expired = 0;
        const auto task = m_app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
        QVERIFY(task != Application::kInvalidBackgroundTask);
        m_env->scheduler().advance(allowanceMs - 1);
        QCOMPARE(expired, 0);
        QVERIFY(m_app->backgroundTasks().isOutstanding(task));
        m_env->scheduler().advance(1);
        QCOMPARE(expired, 1);
        QVERIFY(!m_app->backgroundTasks().isOutstanding(task));
    }

    void endedBackgroundTaskNeverExpires()
    {
        int expired = 0;
        const auto task = m_app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
        m_env->scheduler().advance(1000);
        m_app->endBackgroundTask(task);
        m_app->endBackgroundTask(task);
        m_env->scheduler().advance(3600 * 1000);
        QCOMPARE(expired, 0);
        QCOMPARE(m_app->backgroundTasks().outstandingCount(), 0);
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://127.0.0.1:8080/update.htm" << true;
        QTest::newRow("https") << "https://example.com/app" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/app" << true;
        QTest::newRow("telephone") << "tel:4008001234" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("app scheme") << "qeltalipay://result" << false;
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("web scheme, no host") << "http:///x" << false;
        QTest::newRow("web scheme, no slashes") << "https:example.com" << false;
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        UrlCatcher browser { { "http", "https", "tel", "file", "qeltalipay" } };
        QCOMPARE(m_app->openURL(QUrl(url)), opened);
        QCOMPARE(browser.opened.size(), opened ? 1 : 0);
    }

    // A page that does not open, because it names no host or because nothing on the desktop opened it, is
    // reported to the delegate, when the desktop answers; an address of another scheme is refused before the
    // desktop without a report.
    void aPageThatDoesNotOpenIsReported_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("reported");
        QTest::newRow("opened") << "https://example.com/review" << true << true << false;
        QTest::newRow("no browser") << "https://example.com/review" << false << true << true;
        QTest::newRow("no host") << "http:///x" << true << false << true;
        QTest::newRow("a call") << "tel:4008001234" << true << false << false;
    }

    void aPageThatDoesNotOpenIsReported()
    {
        QFETCH(QString, url);
        QFETCH(bool, desktopOpens);
        QFETCH(bool, asked);
        QFETCH(bool, reported);
        launch();
        LaterOpener desktop;
        QCOMPARE(m_app->openURL(QUrl(url)), asked);
        QCOMPARE(desktop.handed, asked ? QList<QUrl> { QUrl(url) } : QList<QUrl> {});
        if (asked) {
            QCOMPARE(m_delegate->log, QStringList());
            desktop.answers.constFirst()(desktopOpens);
        }
        QCOMPARE(m_delegate->log, reported ? QStringList { "not opened " + url } : QStringList {});
    }

    // The desktop's own opener against an xdg-open of the test's own: the exit status is the answer, and an
    // xdg-open that is missing, or killed, has opened nothing.
    void theDesktopOpenerAnswersWithItsStatus_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<bool>("opened");
        QTest::newRow("the browser opened it") << true << QByteArray("exit 0") << true;
        QTest::newRow("the browser failed") << true << QByteArray("exit 1") << false;
        QTest::newRow("no browser found") << true << QByteArray("exit 3") << false;
        QTest::newRow("killed") << true << QByteArray("kill -9 $$") << false;
        QTest::newRow("no xdg-open") << false << QByteArray() << false;
    }

    void theDesktopOpenerAnswersWithItsStatus()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, ending);
        QFETCH(bool, opened);
        ScriptedDesktop desktop(installed ? std::optional(ending) : std::nullopt);
        QObject asker;
        QList<bool> answers;
        desktop.opener().open(kReviewPage, &asker, [&answers](bool answer) { answers.append(answer); });
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), kProcessBoundMs);
        QCOMPARE(answers, QList<bool> { opened });
        QCOMPARE(desktop.handed(), installed ? QStringList { kReviewPage.toString() } : QStringList {});
    }

    // xdg-open waits for some browsers until they close: one still running when the bound comes has opened
    // the page, and only an asker that is still there hears of it.
    void aBrowserStillRunningHasOpenedThePage()
    {
        ScriptedDesktop desktop(QByteArray("exec tail -f /dev/null"));
        QObject asker;
        auto gone = std::make_unique<QObject>();
        QList<bool> answers;
        QList<bool> answersToTheGone;
        desktop.opener().open(kReviewPage, &asker, [&answers](bool answer) { answers.append(answer); });
        desktop.opener().open(
            kAboutPage, gone.get(), [&answersToTheGone](bool answer) { answersToTheGone.append(answer); });
        QTRY_COMPARE_WITH_TIMEOUT(desktop.handed().size(), 2, kProcessBoundMs);
        gone.reset();
        m_env->scheduler().advance(DesktopUrlOpener::kAnswerWithinMs - 1);
        QVERIFY(answers.isEmpty());
        m_env->scheduler().advance(1);
        QCOMPARE(answers, QList<bool> { true });
        QVERIFY(answersToTheGone.isEmpty());
    }

    void quickTapsHandAPageOverOnce_data()
    {
        QTest::addColumn<QUrl>("tapped");
        // In the order of their texts.
        QTest::addColumn<QStringList>("handed");
        const QString review = kReviewPage.toString();
        QTest::newRow("the same page") << kReviewPage << QStringList { review };
        QTest::newRow("another page") << kAboutPage << QStringList { kAboutPage.toString(), review };
    }

    // Thirty quick taps on a link where the browser fails: while the page is being handed over, a tap on the same
    // address starts no second xdg-open and is told nothing, so the failure shows once; another address is
    // handed over beside it (the two in either order). Once the desktop has answered, a tap hands the page over
    // again.
    void quickTapsHandAPageOverOnce()
    {
        QFETCH(QUrl, tapped);
        QFETCH(QStringList, handed);
        launch();
        ScriptedDesktop desktop(QByteArray("exit 1"));
        QVERIFY(m_app->openURL(kReviewPage));
        for (int tap = 1; tap < 30; ++tap)
            QVERIFY(m_app->openURL(tapped));
        const auto running = [&desktop] { return desktop.opener().findChildren<QProcess*>().size(); };
        QCOMPARE(running(), handed.size());
        QTRY_COMPARE_WITH_TIMEOUT(running(), 0, kProcessBoundMs);
        QStringList told;
        for (const QString& page : std::as_const(handed))
            told.append("not opened " + page);
        QStringList log = m_delegate->log;
        log.sort();
        QCOMPARE(log, told);
        QStringList pages = desktop.handed();
        pages.sort();
        QCOMPARE(pages, handed);

        QVERIFY(m_app->openURL(kReviewPage));
        QTRY_COMPARE_WITH_TIMEOUT(desktop.handed().size(), handed.size() + 1, kProcessBoundMs);
        QCOMPARE(desktop.handed().constLast(), kReviewPage.toString());
    }

    // "给我们评分" with BROWSER=/bin/false: the opener starts and fails, and the delegate hears of it.
    void aBrowserThatFailsIsReported()
    {
        launch();
        ScriptedDesktop desktop(QByteArray("exit 1"));
        QVERIFY(m_app->openURL(kReviewPage));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_delegate->log, QStringList { "not opened " + kReviewPage.toString() }, kProcessBoundMs);
    }

    void deviceTokenReachesTheDelegate()
    {
        RemoteNotifications remote;
        RemoteNotifications::setInstance(&remote);
        launch();
        m_app->registerForRemoteNotificationTypes(RemoteNotifications::TypeBadge | RemoteNotifications::TypeAlert);
        QCOMPARE(remote.registeredTypes(), RemoteNotifications::TypeBadge | RemoteNotifications::TypeAlert);
        QCOMPARE(m_delegate->log, QStringList());
        remote.deliverDeviceToken(QByteArray::fromHex("0a1b2c3d4e5f6071"));
        QCOMPARE(m_delegate->log, QStringList({ "token <0a1b2c3d 4e5f6071>" }));
        RemoteNotifications::setInstance(nullptr);
    }

    void tokenDescription_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << "<>";
        QTest::newRow("one group") << QByteArray::fromHex("00ff10ab") << "<00ff10ab>";
        QTest::newRow("part of a group left") << QByteArray::fromHex("0102030405") << "<01020304 05>";
        QTest::newRow("32 bytes") << QByteArray::fromHex(QByteArray("c0ffee00").repeated(8))
                                  << "<c0ffee00 c0ffee00 c0ffee00 c0ffee00 c0ffee00 c0ffee00 c0ffee00 c0ffee00>";
    }

    void tokenDescription()
    {
        QFETCH(QByteArray, token);
        QFETCH(QString, text);
        QCOMPARE(RemoteNotifications::tokenDescription(token), text);
    }

    // Two starts of the app in one process: the first listens, the second hands its URL over.
    void laterStartHandsItsUrlOver()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("instance"));
        UrlHandOff second(socket);
        QVERIFY(!second.handToRunningInstance(QStringLiteral("qeltalipay://none"), 500));

        UrlHandOff first(socket);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &UrlHandOff::received);
        QVERIFY(second.handToRunningInstance(QStringLiteral("qeltalipay://result?code=9000")));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toString(), QStringLiteral("qeltalipay://result?code=9000"));

        QVERIFY(second.handToRunningInstance(QString()));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.last().first().toString(), QString());
    }

    void oversizedHandOffIsDropped()
    {
        QTemporaryDir runtime;
        UrlHandOff first(runtime.filePath(QStringLiteral("instance")));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &UrlHandOff::received);
        UrlHandOff second(first.serverName());
        QVERIFY(second.handToRunningInstance(QString(UrlHandOff::kMaxMessageBytes + 1, QLatin1Char('a'))));
        QVERIFY(second.handToRunningInstance(QStringLiteral("qeltalilogin://ok")));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        QCOMPARE(received.first().first().toString(), QStringLiteral("qeltalilogin://ok"));
    }

    void incomingUrlReachesTheDelegate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("call-back") << "qeltalicall://auth?code=1"
                                   << "qeltalicall://auth?code=1";
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("no scheme") << "just words" << QString();
        QTest::newRow("broken") << "http://[::1" << QString();
    }

    void incomingUrlReachesTheDelegate()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        launch();
        m_app->openIncomingUrl(text);
        QCOMPARE(m_delegate->urls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>({ QUrl(url) }));
        QCOMPARE(m_delegate->sources, url.isEmpty() ? QStringList() : QStringList { QString() });
    }

    // A stand-in inside the app names the application it stands in for; the same URL from outside names none.
    void standInReturnNamesItsSource()
    {
        launch();
        const QString url = QStringLiteral("qeltalipay://safepay/?%7B%7D");
        m_app->openUrlFromApplication(url, QStringLiteral("com.example.wallet"));
        m_app->openIncomingUrl(url);
        QCOMPARE(m_delegate->urls, QList<QUrl>({ QUrl(url), QUrl(url) }));
        QCOMPARE(m_delegate->sources, QStringList({ QStringLiteral("com.example.wallet"), QString() }));
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
