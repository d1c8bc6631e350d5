/*
 * Tests the nickname screen in two forms: a first-time form that completes sign-in, and a change
 * form pushed onto the home navigation. Each Fixture signs a passenger in, records the sign-in,
 * name-set and invalid-token notifications in posting order, and shows the screen. Tests type a
 * name, confirm it, and wait until the local service has answered. They then check the queued
 * toast, the progress HUD, the stored person info and where the navigation ends up. Held replies
 * let a test end or replace the session while the request is still in flight.
 */
#include "app/AppNotifications.h"
#include "app/NameViewController.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "tests/support/LocalServiceFixture.h"

#include <QTest>

using namespace lantu;

namespace {

// Upper bound for the QTRY waits on the local service's answers.
constexpr int kWaitMs = 5000;

// The nickname screen of a signed-in passenger: the first-time form presented in a navigation controller of
// its own, or the change form pushed onto the home navigation.
struct Fixture
{
    LocalServiceFixture service;
    Analytics analytics;
    Window window;
    QPointer<ViewController> home;
    QPointer<NavigationController> homeNavigation;
    QPointer<NameViewController> screen;
    QObject observer;
    QStringList posted;

    // isSetName selects the first-time form, whose stored name is empty; the change form starts
    // with a preset name.
    explicit Fixture(bool isSetName)
    {
        Analytics::setInstance(&analytics);
        service.env().loginInfo().load();
        service.env().loginInfo().setPersonInfo(QVariantMap { { "name", isSetName ? "" : "老王" } });
        service.signInAndKeep(QStringLiteral("1001"), QStringLiteral("t-1001"), 3, QStringLiteral("13800138000"));
        for (const QString& name :
            { AppNotifications::kLoginOk, AppNotifications::kNameSet, AppNotifications::kInvalidToken }) {
            NotificationCenter::defaultCenter()->addObserver(
                &observer, name, [this](const Notification& n) { posted.append(n.name); });
        }
        home = new ViewController;
        homeNavigation = new NavigationController(home);
        // The home navigation becomes the window's root before the screen is shown, so there is
        // something to present on or push onto.
        window.setRootViewController(homeNavigation);
        window.makeKeyAndVisible();
        screen = new NameViewController;
        screen->setIsSetName(isSetName);
        // The first-time form is presented modally in its own navigation controller; the change
        // form is pushed onto the home stack.
        if (isSetName)
            home->presentViewControllerAnimatedCompletion(new NavigationController(screen), false);
        else
            homeNavigation->pushViewControllerAnimated(screen, false);
    }
    ~Fixture() { Analytics::setInstance(nullptr); }

    ManualScheduler& clock() { return service.env().scheduler(); }
    // True once the engine has no outstanding requests, meaning the service's reply has been
    // handled.
    bool answered() { return service.engine().requestArray().isEmpty(); }
    QList<ReceivedRequest> sent() { return service.service().receivedCommand(ServiceCommand::SetName); }
};

QString queuedToastText()
{
    // The most recent queued toast's text, or an empty string when no toast was queued.
    const QList<CnToastView*> toasts = CnToastView::queuedToasts();
    return toasts.isEmpty() ? QString() : toasts.last()->textLabel()->text();
}

} // namespace

class TestNameViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forms()
    {
        {
            Fixture f(true);
            QCOMPARE(f.screen->navigationItem()->title(), QStringLiteral("填写昵称"));
            QCOMPARE(f.screen->hintLabel()->text(), QStringLiteral("填写昵称，方便司机联系您"));
            QCOMPARE(f.screen->actionButton()->title(Button::State::Normal), QStringLiteral("确 定"));
            // The first-time form hides the back button and starts with an empty field.
            QVERIFY(f.screen->navigationItem()->hidesBackButton());
            QVERIFY(f.screen->nameTextField()->text().isEmpty());
            QVERIFY(f.analytics.calls().contains(QStringLiteral("begin page NameViewController")));
        }
        Fixture f(false);
        QCOMPARE(f.screen->navigationItem()->title(), QStringLiteral("修改昵称"));
        // The change form is prefilled with the stored name.
        QCOMPARE(f.screen->nameTextField()->text(), QStringLiteral("老王"));
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty") << ""
                               << "昵称未填写，请补充完整";
        QTest::newRow("one character") << "王"
                                       << "请输入2-16位字符";
        // One and seventeen characters fall outside the accepted length and get the same toast; an
        // empty field gets its own toast.
        QTest::newRow("17 characters") << QString(17, QLatin1Char('x')) << "请输入2-16位字符";
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, name);
        QFETCH(QString, toast);
        Fixture f(true);
        f.screen->nameTextField()->setText(name);
        f.screen->buttonPressed();
        QCOMPARE(queuedToastText(), toast);
        // Refusal happens before any request is sent or any HUD is shown.
        QVERIFY(f.service.engine().requestArray().isEmpty());
        QVERIFY(!ProgressHud::HUDForView(f.screen));
    }

    // Two spaces go out as typed; the keyboard's return key confirms as the button does.
    void returnKeySendsAsTyped()
    {
        Fixture f(true);
        // Two spaces have length two and are not trimmed, so the length check passes.
        f.screen->nameTextField()->setText(QStringLiteral("  "));
        QTest::keyClick(f.screen->nameTextField(), Qt::Key_Return);
        QCOMPARE(ProgressHud::HUDForView(f.screen)->labelText(), QStringLiteral("正在提交，请稍候"));
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(f.sent().value(0).params.value("name").toString(), QStringLiteral("  "));
        QCOMPARE(f.sent().value(0).params.value("pid").toString(), QStringLiteral("1001"));
    }

    // The first-time form completes the sign-in: announced before the name is, and the whole flow closes.
    void firstTimeSuccess()
    {
        Fixture f(true);
        f.screen->nameTextField()->setText(QStringLiteral("小王"));
        f.screen->buttonPressed();
        // The sign-in announcement must come before the name-set announcement.
        QTRY_COMPARE_WITH_TIMEOUT(
            f.posted, QStringList({ AppNotifications::kLoginOk, AppNotifications::kNameSet }), kWaitMs);
        QCOMPARE(f.service.env().loginInfo().personInfo()->value("name").toString(), QStringLiteral("小王"));
        QVERIFY(f.analytics.calls().contains(QStringLiteral("event LoginOK")));
        // After the presentation time passes, the whole presented navigation flow has been
        // dismissed.
        f.clock().advance(ViewController::kPresentationMs);
        QVERIFY(!f.homeNavigation->presentedViewController());
    }

    void changeSuccess()
    {
        Fixture f(false);
        f.screen->nameTextField()->setText(QStringLiteral("小李"));
        f.screen->buttonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(f.posted, QStringList { AppNotifications::kNameSet }, kWaitMs);
        // After the transition the change form has been popped, leaving home on top.
        f.clock().advance(NavigationController::kTransitionMs);
        QCOMPARE(f.homeNavigation->topViewController(), f.home.data());
        QCOMPARE(f.service.env().loginInfo().personInfo()->value("name").toString(), QStringLiteral("小李"));
    }

    // The name confirmed once its passenger signed out, and perhaps another signed in, is nobody's: no record takes
    // it and no sign-in is announced.
    void aNameConfirmedAfterItsSessionEndedIsNobodys_data()
    {
        QTest::addColumn<QString>("signedInMeanwhile");
        QTest::newRow("a sign-out") << "";
        QTest::newRow("another passenger's sign-in") << "1002";
    }

    void aNameConfirmedAfterItsSessionEndedIsNobodys()
    {
        QFETCH(QString, signedInMeanwhile);
        Fixture f(true);
        // A success reply, held so the session can change before it arrives.
        ScriptedReply late = ScriptedReply::code(ServiceCommand::SetName, 0);
        late.hold = true;
        f.service.service().setReply(ServiceCommand::SetName, late);
        f.screen->nameTextField()->setText(QStringLiteral("小王"));
        f.screen->buttonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 1, kWaitMs);
        CnLoginInfo& account = f.service.env().loginInfo();
        // The sign-out is reset and saved while the reply is still held.
        account.reset();
        account.save();
        if (!signedInMeanwhile.isEmpty()) {
            account.setPersonInfo(QVariantMap { { "name", "老李" } });
            f.service.signInAndKeep(signedInMeanwhile, QStringLiteral("t-1002"), 4);
        }
        f.service.service().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // No notification is posted, the account keeps whoever is signed in now, and that
        // account's name stays untouched.
        QCOMPARE(f.posted, QStringList());
        QCOMPARE(account.uid(), signedInMeanwhile);
        QCOMPARE(account.personInfo().value_or(QVariantMap()).value("name").toString(),
            signedInMeanwhile.isEmpty() ? QString() : QStringLiteral("老李"));
        QVERIFY(!ProgressHud::HUDForView(f.screen));
    }

    void failures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("network trouble") << ScriptedReply::raw("down", "text/plain", 503) << "网络异常，请检查"
                                         << QStringList();
        // A rejected session queues no toast and posts only the invalid-token notification.
        QTest::newRow("session rejected") << ScriptedReply::code(ServiceCommand::SetName, 2001) << ""
                                          << QStringList { AppNotifications::kInvalidToken };
        QTest::newRow("name refused") << ScriptedReply::code(ServiceCommand::SetName, 3025) << "不允许设置该昵称"
                                      << QStringList();
        QTest::newRow("other") << ScriptedReply::code(ServiceCommand::SetName, 3003) << "设置姓名失败" << QStringList();
    }

    // The screen stays, with the text as it was.
    void failures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, toast);
        QFETCH(QStringList, posted);
        Fixture f(true);
        f.service.service().setReply(ServiceCommand::SetName, reply);
        f.screen->nameTextField()->setText(QStringLiteral("小王"));
        f.screen->buttonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(queuedToastText(), toast);
        QCOMPARE(f.posted, posted);
        QVERIFY(!ProgressHud::HUDForView(f.screen));
        QCOMPARE(f.screen->nameTextField()->text(), QStringLiteral("小王"));
        // On failure the first-time form stays presented, with the HUD gone and the typed text
        // kept.
        QVERIFY(f.homeNavigation->presentedViewController());
    }
};

QTEST_MAIN(TestNameViewController)
#include "tst_nameviewcontroller.moc"
