#include "tests/e2e/JourneyFixture.h"

#include "app/GuidesViewController.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/CoverView.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/AppSettings.h"
#include "platform/QtKeychainStore.h"
#include "platform/SharedServices.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"
#include "promo/AboutViewController.h"
#include "promo/ProfileViewController.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeLeftViewController.h"
#include "ride/HomeViewController.h"
#include "tests/e2e/LoopGaps.h"
#include "trip/ChatMainViewController.h"

#include <QFile>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace lantu {

namespace {

// kFix, as the position source gives it.
const QByteArray kPosition = "$GPGGA,083000.00,3954.4740,N,11624.6480,E,1,09,0.9,48.0,M,-8.0,M,,*48\n"
                             "$GPRMC,083000.00,A,3954.4740,N,11624.6480,E,9.7,0.0,150624,,,A*59\n";
const QString kMobile = QStringLiteral("13912345678");
// A signal from the desktop ends the run within this much real time.
constexpr int kEndBoundMs = 20000;
// A start shows its window within this much real time, however busy the machine.
constexpr int kStartBoundMs = 60000;

} // namespace

NavigationController* JourneyFixture::homeNavigation()
{
    // Looked up on every call, because launch replaces the program and with it the delegate.
    return m_program->delegate().rootNaviViewController();
}

void JourneyFixture::fail(const char* step)
{
    // The snapshot is named after the running test, for example "failed-signInBySmsCode".
    UserAtWindow::snapshot(shots(), QStringLiteral("failed-%1").arg(QString::fromLatin1(QTest::currentTestFunction())));
    QString failure = QString::fromUtf8(step);
    // Late answers are added so that a failure caused by a reply arriving after its step reports
    // both.
    if (const QString late = m_user.lateAnswers(); !late.isEmpty())
        failure += QStringLiteral("; ") + late;
    // QFAIL returns from this method only, so a caller that must stop returns itself after calling
    // fail.
    QFAIL(qPrintable(QStringLiteral("%1; the windows show: %2")
                         .arg(failure, UserAtWindow::shownTexts().join(QStringLiteral(" | ")))));
}

void JourneyFixture::launch()
{
    // The program goes first so the pending-services check sees only what it left. The application
    // and the watcher go after that.
    m_program.reset();
    verifyNothingOutlivedTheProgram();
    m_application.reset();
    m_endings.reset();
    m_endings = std::make_unique<TerminationSignals>();
    // Any watched signal closes the windows and quits, which endBySignalAndStartAgain relies on.
    m_endings->watch([](int) { Application::closeWindowsAndQuit(); });
    m_application = std::make_unique<Application>();
    // The shared application is set before the Program is made.
    Application::setSharedApplication(m_application.get());
    m_program = std::make_unique<Program>();
    m_program->launch(*m_application, QString(), false);
}

void JourneyFixture::verifyNothingOutlivedTheProgram()
{
    // qFail records the failure without returning, so launch and cleanupTestCase carry on tearing
    // down.
    if (const int left = SharedServices::pending(); left > 0)
        QTest::qFail(qPrintable(QStringLiteral("%1 shared services outlived the program that made them").arg(left)),
            __FILE__, __LINE__);
}

void JourneyFixture::closeAndStartAgain()
{
    m_user.closeWindow(m_program->delegate().window());
    m_program.reset();
    m_service.env().restart();
    launch();
}

void JourneyFixture::endBySignalAndStartAgain(int signal)
{
    // A run that the signal does not end is ended by this bound instead, with a code of its own.
    constexpr int kNotEnded = 1;
    // If the signal does not end the run, the loop exits with 1 after 20 s of real time, and the
    // next step fails instead of hanging.
    QTimer bound;
    bound.setSingleShot(true);
    bound.callOnTimeout([] { QCoreApplication::exit(kNotEnded); });
    bound.start(kEndBoundMs);
    // A QPointer turns a deleted window into a null pointer, which fails the check rather than
    // dangling.
    QPointer<QWidget> window = m_program->delegate().window();
    // The signal goes to this very process, where the watcher installed by launch handles it.
    STEP(::kill(::getpid(), signal) == 0, "the signal sent");
    STEP(m_program->run() == 0, "the signal ends the run");
    STEP(window && !window->isVisible(), "through the window's close");
    m_program.reset();
    m_service.env().restart();
    launch();
}

void JourneyFixture::startAgainTimingTheFirstFrame(const std::function<void()>& keyringMeanwhile)
{
    m_user.closeWindow(m_program->delegate().window());
    m_program.reset();
    // Runs while no program is alive, after teardown and before the service environment restarts.
    keyringMeanwhile();
    m_service.env().restart();
    // Made just before launch, so what it totals begins with the start itself.
    const LoopGaps starting;
    launch();
    QWidget* window = m_program->delegate().window();
    // Waits up to 60 s of real time for the window to be visible and exposed.
    STEP(m_user.waitWithoutTime(
             [window] { return window->isVisible() && window->windowHandle()->isExposed(); }, kStartBoundMs),
        "the window shows");
    STEP(starting.totalMs() < kFirstFrameMs, "the window shows within 3 seconds of the start's own time");
    STEP(m_user.waitFor(QStringLiteral("下一步")), "the home screen");
}

bool JourneyFixture::barWithBackButton()
{
    NavigationBar* bar = homeNavigation()->navigationBar();
    QWidget* back = m_user.find(QStringLiteral("返回"));
    // The back button must be found, lie inside the bar, and be shown, and the bar must be neither
    // hidden nor off screen.
    return !homeNavigation()->isNavigationBarHidden() && UserAtWindow::isShown(bar) && back && bar->isAncestorOf(back)
        && UserAtWindow::isShown(back);
}

bool JourneyFixture::homeWithoutBar()
{
    // Succeeds only once the navigation stack is back to its root controller.
    if (!m_user.waitUntil([this] { return homeNavigation()->viewControllers().size() == 1; }))
        return false;
    m_user.wait(1000);
    HomeViewController* home = screen<HomeViewController>();
    if (!home)
        return false;
    // A shifted root view is put back by clicking beside it. A shift of 260 clicks at x 290, and
    // any negative shift clicks at x 40, both at y 300.
    if (const int shift = home->viewRoot()->x(); shift != 0) {
        m_user.clickAt(home->window(), QPoint(shift < 0 ? 40 : shift + 30, 300));
        if (!m_user.waitUntil([home] { return home->viewRoot()->x() == 0; }))
            return false;
    }
    return m_user.waitFor(QStringLiteral("下一步")) && homeNavigation()->isNavigationBarHidden()
        && !UserAtWindow::isShown(homeNavigation()->navigationBar());
}

bool JourneyFixture::rowInSight(QListView* list, int row)
{
    // The row's whole rectangle must lie inside the viewport, and the widget hit at its centre
    // must be the list or inside it. A row covered by another widget therefore counts as out of
    // sight.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QWidget* viewport = list->viewport();
    if (!viewport->rect().contains(rect))
        return false;
    QWidget* hit = UserAtWindow::widgetAt(viewport, rect.center());
    return hit == list || list->isAncestorOf(hit);
}

std::function<bool()> JourneyFixture::openFromHome(const QString& name)
{
    // Returns a predicate that tells when the named screen is shown. "publishing" is reached from
    // the home screen; other names go through the left menu, and an unknown name opens 打车攻略. A
    // menu that fails to open yields an empty function.
    if (name == QStringLiteral("publishing")) {
        nextFromHome();
        return [this] { return UserAtWindow::isShown(screen<DestinationViewController>()); };
    }
    m_user.clickAt(m_program->delegate().window(), kLeftTitleButton);
    if (!m_user.waitFor(QStringLiteral("关于软件"))) {
        fail("the left menu opens");
        return {};
    }
    m_user.wait(1000);
    if (name == QStringLiteral("account")) {
        HomeLeftViewController* menu = screen<HomeLeftViewController>();
        // The account screen is reached through row 0 of the menu table.
        if (!menu || !m_user.click(menu->tbv_menu()->cellForRowAtIndexPath(0)))
            fail("the account row");
        return [this] { return UserAtWindow::isShown(screen<ProfileViewController>()); };
    }
    if (name == QStringLiteral("about")) {
        if (!m_user.click(QStringLiteral("关于软件")))
            fail("关于软件");
        return [this] { return UserAtWindow::isShown(screen<AboutViewController>()); };
    }
    if (!m_user.click(QStringLiteral("打车攻略")))
        fail("打车攻略");
    return [this] { return UserAtWindow::isShown(screen<TermsViewController>()); };
}

bool JourneyFixture::conversationOnShow()
{
    ChatMainViewController* chat = screen<ChatMainViewController>();
    if (!chat || !chat->isVisible())
        return false;
    if (UserAtWindow::isShown(chat))
        return true;
    // A chat that is visible but not shown still counts when the widget covering it is, or lies
    // inside, a CoverView.
    for (QWidget* cover = UserAtWindow::coverOf(chat); cover; cover = cover->parentWidget()) {
        if (qobject_cast<CoverView*>(cover))
            return true;
    }
    return false;
}

CnToastView* JourneyFixture::queuedToast(const QString& text)
{
    // Returns the first queued toast whose label equals text, or nullptr when none does.
    for (CnToastView* toast : CnToastView::queuedToasts()) {
        if (toast->textLabel()->text() == text)
            return toast;
    }
    return nullptr;
}

void JourneyFixture::initTestCase()
{
    // Qt Positioning hides the position plugins that call themselves untestable (nmea among them) from
    // programs it sees running under QtTest; the position comes through that very plugin here.
    qunsetenv("QT_QTESTLIB_RUNNING");
    // Port 0 picks any free port; the app is then pointed at the port actually bound.
    m_push.listen(0);
    AppSettings::setOverride(QStringLiteral("push/port"), QString::number(m_push.port()));
    const QString port = QString::number(m_service.port());
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(MapSettings::kSearchPortKey, port);
    // The position file is written under the environment's root and read through the nmea source.
    const QString log = m_service.env().root() + QStringLiteral("/position.nmea");
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kPosition);
    file.close();
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNmeaSource);
    AppSettings::setOverride(LocationManager::kNmeaKey, log);
    QVSockCenter::setSharedInstance(&m_socket);
    IdleTimer::setInstance(&m_idle);
    LocalNotifications::setInstance(&m_notifications);
    SystemSound::setInstance(&m_sound);
    RemoteNotifications::setInstance(&m_remote);
    ShareKit::setInstance(&m_share);
    MessengerClient::setInstance(&m_messenger);
    Analytics::setInstance(&m_analytics);
    AdvManager::setSharedInstance(&m_adverts);
    Vibration::setInstance(&m_vibration);
    m_driver.acceptPublishedOrders(kAcceptDelayMs);
    // Each issued code is kept in m_smsCode, which signInBySmsCode waits for and then types.
    connect(&m_service.service().signIn(), &SignInService::codeIssued, this,
        [this](const QString&, const QString& code) { m_smsCode = code; });
    if (qEnvironmentVariableIsSet("LANTU_TEST_OWN_KEYRING")) {
        m_prompter = std::make_unique<StandInPrompter>();
        QVERIFY(m_prompter->registerOnBus());
        m_keyring = std::make_unique<KeyringDaemon>(QString::fromLatin1(StandInPrompter::kBusName));
        QVERIFY(m_keyring->start(KeyringDaemon::State::Unlocked));
        m_service.env().setKeychainStore(std::make_shared<QtKeychainStore>());
        m_service.env().restart();
    }
}

void JourneyFixture::cleanupTestCase()
{
    // The program is dropped before the keyring and the application. The shared application is
    // cleared before the application object is destroyed.
    m_program.reset();
    verifyNothingOutlivedTheProgram();
    m_keyring.reset();
    Application::setSharedApplication(nullptr);
    m_application.reset();
    m_endings.reset();
    Vibration::setInstance(nullptr);
    AdvManager::setSharedInstance(nullptr);
    Analytics::setInstance(nullptr);
    MessengerClient::setInstance(nullptr);
    ShareKit::setInstance(nullptr);
    RemoteNotifications::setInstance(nullptr);
    SystemSound::setInstance(nullptr);
    LocalNotifications::setInstance(nullptr);
    IdleTimer::setInstance(nullptr);
    QVSockCenter::setSharedInstance(nullptr);
}

const char* JourneyFixture::beginsAfter(const QByteArray& function) const
{
    // Each test runs after the one named here. For a later test run alone, firstStartAndTheGuide
    // and then signInBySmsCode run first.
    if (function == "firstStartAndTheGuide")
        return nullptr;
    if (function == "signInBySmsCode")
        return "firstStartAndTheGuide";
    return "signInBySmsCode";
}

// A set-up that fails fails the function it sets up, which then does not run.
void JourneyFixture::runWhatComesBefore(const QByteArray& function)
{
    const char* before = beginsAfter(function);
    // m_ran keeps each set-up to one run. The recursion runs the earliest missing link first.
    if (!before || m_ran.contains(before))
        return;
    runWhatComesBefore(before);
    // If an earlier link failed, the later ones are not run on top of it.
    if (QTest::currentTestFailed())
        return;
    qInfo() << "set-up:" << before;
    m_user.beginStep();
    // Marked before it runs, so a failing set-up is not retried by the next test.
    m_ran.insert(before);
    // The set-up is invoked by name and at once, so it must be an invokable member.
    if (!QMetaObject::invokeMethod(this, before, Qt::DirectConnection))
        QFAIL("no such function to begin after");
    // A set-up also fails when its answers do not all arrive, or arrive late.
    if (!QTest::currentTestFailed() && (!m_user.waitForAnswers() || !m_user.lateAnswers().isEmpty()))
        fail(before);
}

void JourneyFixture::init()
{
    runWhatComesBefore(QTest::currentTestFunction());
    m_user.beginStep();
}

// The actions after a function's last step wait for answers too, which a later function's scripted replies must not
// meet.
void JourneyFixture::cleanup()
{
    // Marked even on failure, so no later test repeats this one as set-up.
    m_ran.insert(QTest::currentTestFunction());
    const bool answered = m_user.waitForAnswers();
    if (!QTest::currentTestFailed() && (!answered || !m_user.lateAnswers().isEmpty()))
        fail("the test's last actions");
}

void JourneyFixture::firstStartAndTheGuide()
{
    launch();
    m_user.wait(500);
    // On a first start, the guide is expected as the window's root view controller.
    auto* guide = qobject_cast<GuidesViewController*>(m_program->delegate().window()->rootViewController());
    STEP(guide, "the first start shows the guide");
    QWidget* window = m_program->delegate().window();
    // Swipes right to left, at most once per page, until the enter button shows.
    for (int page = 0; page < GuidesViewController::kPageCount && !UserAtWindow::isShown(guide->enterBtn()); ++page)
        m_user.drag(window, QPoint(280, 240), QPoint(40, 240));
    STEP(m_user.click(guide->enterBtn()), "the last page's button");
    STEP(m_user.waitFor(QStringLiteral("一键登录")), "the home screen offers the sign-in");
    UserAtWindow::snapshot(shots(), QStringLiteral("home-signed-out"));
}

void JourneyFixture::signInBySmsCode()
{
    STEP(m_user.click(QStringLiteral("一键登录")), "一键登录");
    STEP(m_user.waitFor(QStringLiteral("获取验证码")), "the sign-in screen");
    STEP(m_user.click(QStringLiteral("输入您的手机号码")), "the number field");
    m_user.type(kMobile);
    STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
    // Waits until the service has issued a code and it has been captured in initTestCase.
    STEP(m_user.waitUntil([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
    STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
    m_user.type(m_smsCode);
    UserAtWindow::snapshot(shots(), QStringLiteral("signin-filled"));
    STEP(m_user.click(QStringLiteral("登 录")), "登 录");
    STEP(m_user.waitFor(kNicknameTitle), "a new passenger names themselves");
    STEP(m_user.click(QStringLiteral("2-16个字符")), "the nickname field");
    m_user.type(QStringLiteral("林乘客"));
    STEP(m_user.click(QStringLiteral("确 定")), "确 定");
    STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
        "the home screen shows the passenger signed in");
    // Finding the pick-up address gets a wider 30 s bound.
    STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the pick-up address is found");
    UserAtWindow::snapshot(shots(), QStringLiteral("home-signed-in"));
}

} // namespace lantu
