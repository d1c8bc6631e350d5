/*
 * Tests the about screen's update check against a local test service. Each test builds a Fixture
 * that installs analytics and the shared application, observes the invalid-token notification and
 * pushes the screen onto a home navigation with a city set. A check starts through checkUpdate or
 * a button press. Fixture::check then waits until the service engine's request array is empty,
 * which the tests take as the reply having been handled. The tests read the shared toast, the last
 * visible alert, the screen's busy state and its kept version address, and cleanup dismisses
 * alerts left visible so each test starts with none.
 */
#include "app/AppNotifications.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/AlertView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"
#include "promo/AboutViewController.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/UrlCatcher.h"
#include "tests/support/WindowClick.h"

#include <QTest>

using namespace lantu;

namespace {

// Upper bound for each QTRY wait on the local service; a passing check returns as soon as its
// condition holds.
constexpr int kWaitMs = 5000;

// The about screen pushed onto a home navigation, with the city set, against the local test service.
struct Fixture
{
    LocalServiceFixture service;
    Analytics analytics;
    Application application;
    // Records in opened each address the screen asks to open for these four schemes, so upgrade
    // can tell which addresses were opened.
    UrlCatcher urls { { "http", "https", "tel", "file" } };
    Window window;
    // A guarded pointer: it reads as null if the screen is deleted along with the window's
    // navigation.
    QPointer<AboutViewController> screen;
    // Receives each invalid-token notification; posted collects their names for rejectedSession to
    // compare.
    QObject observer;
    QStringList posted;

    explicit Fixture(const QString& city = QStringLiteral("北京"))
    {
        // Installed before the screen is built and pushed, so the begin-page call that layout
        // looks for is recorded on this fixture's analytics.
        Analytics::setInstance(&analytics);
        Application::setSharedApplication(&application);
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kInvalidToken, [this](const Notification& n) { posted.append(n.name); });
        auto* home = new ViewController;
        window.setRootViewController(new NavigationController(home));
        window.makeKeyAndVisible();
        screen = new AboutViewController;
        // The city is set before the push and is what a check sends; an empty city makes the check
        // answer without the service, as emptyCity shows.
        screen->setCurrentCity(city);
        home->navigationController()->pushViewControllerAnimated(screen, false);
    }
    // Clears the shared pointers the constructor set before the members they point to are
    // destroyed.
    ~Fixture()
    {
        Application::setSharedApplication(nullptr);
        Analytics::setInstance(nullptr);
    }

    // True once the engine has no pending request; the tests use this as the point where the reply
    // was handled.
    bool answered() { return service.engine().requestArray().isEmpty(); }
    void check()
    {
        screen->checkUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(answered(), kWaitMs);
    }
};

// Text of the shared toast only while it is visible, else an empty string, so rows that expect no
// toast compare with "".
QString sharedToastText()
{
    CnToastView* toast = CnToastView::sharedToast();
    return toast && toast->isVisible() ? toast->textLabel()->text() : QString();
}

// Title and message of the topmost visible alert joined by a slash, the same form the alert column
// is written in, for example a version title, "/", then the message.
QString alertText()
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts();
    return alerts.isEmpty() ? QString() : alerts.last()->title() + QLatin1Char('/') + alerts.last()->message();
}

// Idle means not busy, spinner stopped, refresh button showing its normal image and taking mouse
// events again.
void verifyIdle(AboutViewController* screen)
{
    QVERIFY(!screen->isBusy());
    QVERIFY(!screen->indicatorView()->isAnimating());
    QVERIFY(!screen->refreshBtn()->image(Button::State::Normal).isNull());
    QVERIFY(!screen->refreshBtn()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace

class TestAboutViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Dismisses every alert still visible so alertText in the next test sees only its own.
    void cleanup()
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    void layout()
    {
        Fixture f;
        QCOMPARE(f.screen->navigationItem()->title(), QStringLiteral("关于软件"));
        QCOMPARE(f.screen->version()->text(), QStringLiteral("当前版本 2.3.0"));
        verifyIdle(f.screen);
        QVERIFY(f.analytics.calls().contains(QStringLiteral("begin page AboutViewController")));
    }

    // With no city, the check gives the up-to-date toast at once: nothing reaches the service and
    // the screen is idle without any wait.
    void emptyCity()
    {
        Fixture f { QString() };
        f.screen->checkUpdate();
        QCOMPARE(sharedToastText(), QStringLiteral("您已经是最新版本啦"));
        QVERIFY(f.service.service().received().isEmpty());
        verifyIdle(f.screen);
    }

    // Each row scripts one update answer. Same, Newer and Older carry a result and keep the
    // address. Code 100 shows the up-to-date toast, other codes and HTTP 204 show the error toast,
    // and no result shows nothing.
    void replies_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("urlKept");
        using A = AccountService::UpdateAnswer;
        const QString message = QStringLiteral("修正了一些问题，叫车更快\n马上更新？");
        QTest::newRow("same") << int(A::Same) << "您已经是最新版本啦"
                              << "" << true;
        QTest::newRow("newer") << int(A::Newer) << ""
                               << "检测到新版本 2.3.1/" + message << true;
        QTest::newRow("older") << int(A::Older) << ""
                               << "检测到新版本 2.2.9/" + message << true;
        QTest::newRow("no result") << int(A::NoResult) << ""
                                   << "" << false;
        QTest::newRow("code 100") << int(A::Code100) << "您已经是最新版本啦"
                                  << "" << false;
        QTest::newRow("other code") << int(A::OtherCode) << "检测新版本出错啦"
                                    << "" << false;
        QTest::newRow("HTTP 204") << int(A::NoContent) << "检测新版本出错啦"
                                  << "" << false;
    }

    // Every reply and failure ends idle; only a reply with a result keeps its address.
    void replies()
    {
        QFETCH(int, answer);
        QFETCH(QString, toast);
        QFETCH(QString, alert);
        QFETCH(bool, urlKept);
        Fixture f;
        f.service.service().account().setUpdateAnswer(AccountService::UpdateAnswer(answer));
        f.check();
        // QList::value(0) yields a default request when none was received, so a missing request
        // fails the city comparison instead of crashing.
        const ReceivedRequest request = f.service.service().receivedCommand(ServiceCommand::CheckUpdate).value(0);
        QCOMPARE(request.params.value("city").toString(), QStringLiteral("北京"));
        verifyIdle(f.screen);
        QCOMPARE(sharedToastText(), toast);
        QCOMPARE(alertText(), alert);
        QCOMPARE(!f.screen->versionUrl().isEmpty(), urlKept);
    }

    // Code 2001 posts the invalid-token notification exactly once and still returns the screen to
    // idle.
    void rejectedSession()
    {
        Fixture f;
        f.service.service().setReply(
            ServiceCommand::CheckUpdate, ScriptedReply::code(ServiceCommand::CheckUpdate, 2001));
        f.check();
        QCOMPARE(f.posted, QStringList { AppNotifications::kInvalidToken });
        verifyIdle(f.screen);
    }

    // The check's icon sits at the button's left, left of its title, where the spinner turns while the
    // check that a press in the window starts runs.
    void refreshIconSitsUnderTheSpinner()
    {
        Fixture f;
        ScriptedReply held
            = ScriptedReply::code(ServiceCommand::CheckUpdate, 0, {}, QVariantMap { { "ver", "2.3.0" } });
        // hold keeps the reply on the service until releaseHeld, so the screen stays busy while
        // the geometry is read.
        held.hold = true;
        f.service.service().setReply(ServiceCommand::CheckUpdate, held);
        Button* button = f.screen->refreshBtn();
        QVERIFY(button->imageRect().right() <= button->titleLabel()->x());
        clickInWindow(button);
        QVERIFY(f.screen->isBusy());
        const QRect spinner = f.screen->indicatorView()->geometry();
        QVERIFY(spinner.contains(button->mapTo(f.screen, button->imageRect().center().toPoint())));
        // Releasing before the request is held would have nothing to release and would leave the
        // check pending.
        QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 1, kWaitMs);
        f.service.service().releaseHeld();
        // Lets the held reply finish so the fixture is not torn down with a request still pending.
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
    }

    // While a check runs the button is busy and a second press sends nothing.
    void busyWhileChecking()
    {
        Fixture f;
        ScriptedReply held
            = ScriptedReply::code(ServiceCommand::CheckUpdate, 0, {}, QVariantMap { { "ver", "2.3.0" } });
        held.hold = true;
        f.service.service().setReply(ServiceCommand::CheckUpdate, held);
        f.screen->checkUpdate();
        QVERIFY(f.screen->isBusy());
        QVERIFY(f.screen->indicatorView()->isAnimating());
        // Both this click and the second checkUpdate come while busy; a single request in the
        // engine shows that neither sent anything.
        QTest::mouseClick(f.screen->refreshBtn(), Qt::LeftButton);
        f.screen->checkUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 1, kWaitMs);
        QCOMPARE(f.service.engine().requestArray().size(), 1);
        f.service.service().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        verifyIdle(f.screen);
    }

    // Only the http row may be opened; a missing url, tel and file must leave the catcher empty
    // even though it listens for those schemes.
    void upgrade_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << QVariant("http://127.0.0.1/download.htm") << true;
        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("tel") << QVariant("tel:10086") << false;
        QTest::newRow("file") << QVariant("file:///etc/passwd") << false;
    }

    // "升级" opens only a web address; "取消" opens nothing.
    void upgrade()
    {
        QFETCH(QVariant, url);
        QFETCH(bool, opened);
        Fixture f;
        // A result with a version and a description gives the update alert that the test asserts
        // next.
        QVariantMap result { { "ver", "9.0" }, { "desc", "新" } };
        if (url.isValid())
            result.insert("url", url);
        f.service.service().setReply(
            ServiceCommand::CheckUpdate, ScriptedReply::code(ServiceCommand::CheckUpdate, 0, {}, result));
        f.check();
        QVERIFY(f.screen->updateAlert());
        QTest::mouseClick(f.screen->updateAlert()->buttonAtIndex(0), Qt::LeftButton);
        QVERIFY(f.urls.opened.isEmpty());
        // The first alert was closed by its button, so a second check is needed to bring a new
        // one.
        f.check();
        QTest::mouseClick(f.screen->updateAlert()->buttonAtIndex(1), Qt::LeftButton);
        QCOMPARE(f.urls.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(f.urls.opened.first(), QUrl(url.toString()));
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot, with its
// _data rows, as a test.
QTEST_MAIN(TestAboutViewController)
#include "tst_aboutviewcontroller.moc"
