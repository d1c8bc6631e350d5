#include "app/GuidesViewController.h"
#include "foundation/AdvManager.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/LocalNotifications.h"
#include "platform/MessengerClient.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/Vibration.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"
#include "program/Program.h"
#include "tests/e2e/UserAtWindow.h"
#include "tests/support/LocalServiceFixture.h"
#include "tools/localservice/ChatReplies.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace lantu;

// A step of the user's path: on failure, a picture of the windows and the texts they show.
#define STEP(condition, step)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            return fail(step);                                                                                         \
    } while (false)

namespace {

// One fix in the service's city, as the position source gives it.
const QByteArray kPosition = "$GPGGA,083000.00,3954.4740,N,11624.6480,E,1,09,0.9,48.0,M,-8.0,M,,*48\n"
                             "$GPRMC,083000.00,A,3954.4740,N,11624.6480,E,9.7,0.0,150624,,,A*59\n";
constexpr qint64 kAcceptDelayMs = 20000;
const QString kMobile = QStringLiteral("13912345678");

} // namespace

// A passenger's whole ride through the app as the program puts it together, against the local test service
// and its driver, in the phone-sized window: every step is a click or a key sent to the window where the
// user would act, and time moves on the manual clock.
class TestWholeRide : public QObject
{
    Q_OBJECT

private:
    LocalServiceFixture m_service;
    LocalPushServer m_push;
    QVSockCenter m_socket;
    IdleTimer m_idle;
    LocalNotifications m_notifications;
    SystemSound m_sound;
    RemoteNotifications m_remote;
    ShareKit m_share;
    MessengerClient m_messenger;
    Analytics m_analytics;
    AdvManager m_adverts;
    Vibration m_vibration;
    ScriptedDriver m_driver { m_service.service(), m_push };
    ChatReplies m_chatReplies { m_service.service(), m_driver };
    std::unique_ptr<Application> m_application;
    std::unique_ptr<Program> m_program;
    UserAtWindow m_user { m_service.env().scheduler() };
    QString m_smsCode;

    QString shots() const { return QStringLiteral("e2e"); }

    void launch()
    {
        m_program.reset();
        m_application.reset();
        m_application = std::make_unique<Application>();
        Application::setSharedApplication(m_application.get());
        m_program = std::make_unique<Program>();
        m_program->launch(*m_application, QString(), false);
    }

    void fail(const char* step)
    {
        UserAtWindow::snapshot(shots(), QStringLiteral("failed"));
        QFAIL(qPrintable(QStringLiteral("%1; the windows show: %2")
                             .arg(QString::fromUtf8(step), UserAtWindow::shownTexts().join(QStringLiteral(" | ")))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Positioning hides the position plugins that call themselves untestable (nmea among them) from
        // programs it sees running under QtTest; the position comes through that very plugin here.
        qunsetenv("QT_QTESTLIB_RUNNING");
        m_push.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(m_push.port()));
        const QString port = QString::number(m_service.port());
        AppSettings::setOverride(MapSettings::kTilesKey,
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, port);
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
        connect(&m_service.service().signIn(), &SignInService::codeIssued, this,
            [this](const QString&, const QString& code) { m_smsCode = code; });
    }

    void cleanupTestCase()
    {
        m_program.reset();
        Application::setSharedApplication(nullptr);
        m_application.reset();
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

    // The first start shows the guide; its last page's button leads to the home screen.
    void firstStartAndTheGuide()
    {
        launch();
        m_user.wait(500);
        auto* guide = qobject_cast<GuidesViewController*>(m_program->delegate().window()->rootViewController());
        STEP(guide, "the first start shows the guide");
        QWidget* window = m_program->delegate().window();
        for (int page = 0; page < GuidesViewController::kPageCount && !UserAtWindow::isShown(guide->enterBtn()); ++page)
            m_user.drag(window, QPoint(280, 240), QPoint(40, 240));
        STEP(m_user.click(guide->enterBtn()), "the last page's button");
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "the home screen offers the sign-in");
        UserAtWindow::snapshot(shots(), QStringLiteral("home-signed-out"));
    }

    // The home screen's sign-in: a mobile number, the SMS code the service sends, "登 录".
    void signInBySmsCode()
    {
        STEP(m_user.click(QStringLiteral("一键登录")), "一键登录");
        STEP(m_user.waitFor(QStringLiteral("获取验证码")), "the sign-in screen");
        STEP(m_user.click(QStringLiteral("输入您的手机号码")), "the number field");
        m_user.type(kMobile);
        STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
        STEP(m_user.waitUntil([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
        STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
        m_user.type(m_smsCode);
        UserAtWindow::snapshot(shots(), QStringLiteral("signin-filled"));
        STEP(m_user.click(QStringLiteral("登 录")), "登 录");
        STEP(m_user.waitFor(QStringLiteral("填写昵称，方便司机联系您")), "a new passenger names themselves");
        STEP(m_user.click(QStringLiteral("2-16个字符")), "the nickname field");
        m_user.type(QStringLiteral("林乘客"));
        STEP(m_user.click(QStringLiteral("确 定")), "确 定");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "the home screen shows the passenger signed in");
        STEP(m_user.waitUntil(
                 [] { return !UserAtWindow::shownTexts().contains(QStringLiteral("获取地址中...")); }, 30000),
            "the pick-up address is found");
        UserAtWindow::snapshot(shots(), QStringLiteral("home-signed-in"));
    }
};

QTEST_MAIN(TestWholeRide)
#include "tst_wholeride.moc"
