/*
 * Exercises the older sign-in flow. A new number goes from the number screen to a code screen and
 * then a nickname screen; a number with a password goes to a password screen; a forgotten password
 * goes to a code screen. The Fixture installs an Analytics instance, gives the local service a
 * password account, starts OlderSignInEntry on a window whose root is a home screen, and records
 * every kLoginOk notification. Cases call screen slots directly, wait for the next screen on the
 * navigation stack, then check requests, toasts, alerts, account fields and the keychain.
 * Count-downs, transitions and toasts run on the service's manual scheduler, which the cases
 * advance by hand.
 */
#include "app/AppNotifications.h"
#include "app/NameViewController.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "promo/LoginViewController.h"
#include "promo/NumberViewController.h"
#include "promo/OlderSignInEntry.h"
#include "promo/VerifyViewController.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"

#include <QTest>

using namespace lantu;

namespace {

constexpr int kWaitMs = 5000;
const QString kNewNumber = QStringLiteral("13800138000");
const QString kPasswordNumber = QStringLiteral("13900139000");
// Contains a comma and is used both for the service account and in the login screen.
const QString kPassword = QStringLiteral("abc,12");

// The older sign-in as the program opens it: the number screen at the root of the window's navigation,
// over a home screen it replaced. Records the sign-in announcements.
struct Fixture
{
    LocalServiceFixture service;
    Analytics analytics;
    Window window;
    // QPointer becomes null if the home screen is deleted, so the checks that the root returned to
    // home stay meaningful.
    QPointer<ViewController> home = new ViewController;
    // Becomes null once the entry object is destroyed, which the new-number case waits for.
    QPointer<OlderSignInEntry> entry;
    QObject observer;
    QList<QVariantMap> loginOk;

    Fixture()
    {
        // Installed before start() and cleared in the destructor, so the global instance is set
        // only while this member exists.
        Analytics::setInstance(&analytics);
        service.service().account().setPassword(kPasswordNumber, kPassword);
        window.setRootViewController(home);
        window.makeKeyAndVisible();
        // Replaces the window's root with the sign-in navigation; it returns null when someone is
        // already signed in.
        entry = OlderSignInEntry::start(&window);
        // Each kLoginOk userInfo is appended in arrival order, so cases can count the
        // announcements and read the first one.
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kLoginOk, [this](const Notification& n) { loginOk.append(n.userInfo); });
    }
    // Queued toasts wait for the one before them on this clock: they all come and go before it stops.
    ~Fixture()
    {
        // Advances one simulated second at a time, for at most 30, and stops early once the queue
        // is empty.
        for (int second = 0; second < 30 && !CnToastView::queuedToasts().isEmpty(); ++second)
            clock().advance(1000);
        Analytics::setInstance(nullptr);
    }

    ManualScheduler& clock() { return service.env().scheduler(); }
    bool answered() { return service.engine().requestArray().isEmpty(); }
    NavigationController* navigation() { return entry ? entry->navigation() : nullptr; }
    ViewController* top() { return navigation()->topViewController(); }
    NumberViewController* numberScreen() { return qobject_cast<NumberViewController*>(top()); }
    // Polls in real time, in 10 ms steps up to kWaitMs, until the top screen has the wanted type.
    // It then advances the manual clock by one transition so a push still running completes. The
    // result is null if the screen never appears.
    template <typename Screen> Screen* waitFor()
    {
        for (int i = 0; i < kWaitMs / 10 && !qobject_cast<Screen*>(top()); ++i)
            QTest::qWait(10);
        clock().advance(NavigationController::kTransitionMs);
        return qobject_cast<Screen*>(top());
    }
    // Sets the number and takes the same path as the next button.
    void next(const QString& number)
    {
        numberScreen()->numberTextField()->setText(number);
        numberScreen()->gotoNext();
    }
};

QString queuedToastText()
{
    const QList<CnToastView*> toasts = CnToastView::queuedToasts();
    return toasts.isEmpty() ? QString() : toasts.last()->textLabel()->text();
}

QString alertMessage()
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts();
    // Title and message are joined by "/" so that a single string can match rows such as "提示/…".
    return alerts.isEmpty() ? QString() : alerts.last()->title() + QLatin1Char('/') + alerts.last()->message();
}

} // namespace

class TestOlderSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Dismisses alerts left open by a case, so the next case's alertMessage starts empty.
    void cleanup()
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    void entryOnlyWhenSignedOut()
    {
        Fixture f;
        QVERIFY(f.entry);
        QCOMPARE(f.window.rootViewController(), f.navigation());
        QVERIFY(f.numberScreen());
        // The registration form has this title, a right bar item, and the terms visible.
        QCOMPARE(f.numberScreen()->navigationItem()->title(), QStringLiteral("手机号码注册"));
        QVERIFY(f.numberScreen()->navigationItem()->rightBarButtonItem());
        QVERIFY(f.numberScreen()->termsView()->isVisibleTo(f.numberScreen()));

        Window other;
        // Once someone is signed in, start() on another window returns null.
        f.service.signIn(QStringLiteral("1001"), QStringLiteral("t"), 1);
        QVERIFY(!OlderSignInEntry::start(&other));
    }

    void forgottenForm()
    {
        Fixture f;
        auto* screen = new NumberViewController;
        // The forgotten-password form has a different title, no right bar item, hidden terms, a
        // hint label, and the preset number already in the field.
        screen->setIsForgetPwd(true);
        screen->setPhoneNumber(kNewNumber);
        f.navigation()->pushViewControllerAnimated(screen, false);
        QCOMPARE(screen->navigationItem()->title(), QStringLiteral("手机号验证"));
        QVERIFY(!screen->navigationItem()->rightBarButtonItem());
        QVERIFY(!screen->termsView()->isVisibleTo(screen));
        QCOMPARE(screen->forgetHintLabel()->text(), QStringLiteral("我们将向您的手机发送短信以验证登录"));
        QCOMPARE(screen->numberTextField()->text(), kNewNumber);
    }

    // Consent comes before every field check, and nothing is sent after a failed check.
    void refusedBeforeSending()
    {
        Fixture f;
        // Consent starts given here, so this press withdraws it; the consent toast then comes even
        // before the empty number is checked.
        f.numberScreen()->agreeButtonPressed();
        f.next(QString());
        QCOMPARE(queuedToastText(), QStringLiteral("请同意使用条款和隐私协议"));
        // A second press gives consent back, so the ten-digit number reaches the 11-digit check.
        f.numberScreen()->agreeButtonPressed();
        f.next(QStringLiteral("1380013800"));
        QCOMPARE(queuedToastText(), QStringLiteral("请输入正确的11位手机号码"));
        // Neither refusal sent a request or stored the number.
        QVERIFY(f.service.service().received().isEmpty());
        QVERIFY(f.service.env().loginInfo().mobile().isEmpty());
    }

    // Return in either field of the number screen runs the same checks as "下一步".
    void returnInEitherFieldGoesOn_data()
    {
        QTest::addColumn<bool>("inCountryCode");
        QTest::newRow("country code field") << true;
        QTest::newRow("number field") << false;
    }

    void returnInEitherFieldGoesOn()
    {
        QFETCH(bool, inCountryCode);
        Fixture f;
        // Ten digits, so the length toast proves the checks ran; clickInWindow gives the chosen
        // field focus before Return is sent to the window.
        f.numberScreen()->numberTextField()->setText(QStringLiteral("1380013800"));
        CnTextField* field
            = inCountryCode ? f.numberScreen()->contryCodeTextField() : f.numberScreen()->numberTextField();
        clickInWindow(field);
        QVERIFY(field->hasFocus());
        QTest::keyClick(f.window.windowHandle(), Qt::Key_Return);
        QCOMPARE(queuedToastText(), QStringLiteral("请输入正确的11位手机号码"));
    }

    // A new number: the code screen with a count-down, the code, the nickname screen in its first-time form,
    // and only its confirmed name announces the sign-in, which gives the window back to the home screen.
    void newNumberSignsInWithCodeAndName()
    {
        Fixture f;
        f.next(kNewNumber);
        // The mobile is stored on the login info as soon as next is pressed, and a HUD covers the
        // number screen while the request is out.
        QCOMPARE(f.service.env().loginInfo().mobile(), kNewNumber);
        QCOMPARE(ProgressHud::HUDForView(f.numberScreen())->labelText(), QStringLiteral("正在验证手机..."));
        auto* verify = f.waitFor<VerifyViewController>();
        QVERIFY(verify);
        const ReceivedRequest request = f.service.service().receivedCommand(ServiceCommand::VerifyMobile).value(0);
        // A new number sends type 1, against 2 in the forgotten-password flow, and the request
        // also carries a uuid.
        QCOMPARE(request.params.value("type").toInt(), 1);
        QVERIFY(request.params.contains("uuid"));
        QVERIFY(verify->needName());
        QCOMPARE(verify->numberLabel()->text(), kNewNumber);
        // The count-down starts at 59 seconds as soon as the code screen appears.
        QCOMPARE(verify->resendBtn()->title(Button::State::Normal), QStringLiteral("59秒后重新获取"));

        // pendingCode returns the code that the scripted service issued for this number.
        verify->codeTextField()->setText(f.service.service().account().pendingCode(kNewNumber));
        verify->buttonPressed();
        auto* name = f.waitFor<NameViewController>();
        QVERIFY(name);
        QVERIFY(name->isSetName());
        // The account is already signed in, with no password and country code "86", but nothing is
        // announced until the name is confirmed.
        QVERIFY(f.loginOk.isEmpty());
        CnLoginInfo& account = f.service.env().loginInfo();
        QVERIFY(account.isSignedIn());
        QVERIFY(account.password().isEmpty());
        QCOMPARE(account.personInfo()->value("countrycode").toString(), QStringLiteral("86"));

        name->nameTextField()->setText(QStringLiteral("新乘客"));
        name->buttonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(f.loginOk.size(), 1, kWaitMs);
        // The announcement marks a new login with kNewLoginKey "1", the window root returns to
        // home, and the entry is then destroyed.
        QCOMPARE(f.loginOk.first().value(AppNotifications::kNewLoginKey).toString(), QStringLiteral("1"));
        QCOMPARE(f.window.rootViewController(), f.home.get());
        QTRY_VERIFY_WITH_TIMEOUT(!f.entry, kWaitMs);
    }

    void aSignInHereHoldsTheStoredSession_data()
    {
        // The service's answer to a password sent, given once the stored session is held (none: a code is asked for
        // the number instead), and who is signed in then.
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("signedIn");
        // Builds a Login reply with the given code and result body.
        const auto reply = [](qint64 code, const QVariantMap& result) {
            return QVariantMap { { "cmd", commandNumber(ServiceCommand::Login) }, { "code", code }, { "msg", "" },
                { "result", result } };
        };
        // An empty map selects the number path instead of a password.
        QTest::newRow("a code asked for the number") << QVariantMap() << QString();
        const QVariantMap account { { "pid", "3002" }, { "token", "t-3002" },
            { "passengerinfo", QVariantMap { { "name", "老乘客" } } } };
        QTest::newRow("a password sent") << reply(0, account) << "3002";
        // A success code whose result lacks a pid is not a usable account, so user 1001 from the
        // stored session stays.
        QTest::newRow("a password answered without a usable account") << reply(0, { { "token", "t-3002" } }) << "1001";
        QTest::newRow("a password refused") << reply(1006, {}) << "1001";
    }

    // The older sign-in open over a run that still reads the stored session: whatever the passenger began there (a
    // code asked for the number, a password sent) keeps the stored session that comes meanwhile from signing anybody
    // in, and the sign-in goes on. A password that fails to sign in ends it, and the stored session is taken.
    void aSignInHereHoldsTheStoredSession()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(QString, signedIn);
        // An empty answer means the number path.
        const bool password = !answer.isEmpty();
        Fixture f;
        TestEnvironment& env = f.service.env();
        // Starts a read of a stored session for user 1001, which the keychain holds back until
        // answered.
        f.service.startReadingAStoredSession(QStringLiteral("1001"));
        if (password) {
            ScriptedReply held = ScriptedReply::json(answer);
            held.hold = true;
            f.service.service().setReply(ServiceCommand::Login, held);
            f.numberScreen()->gotoLogin();
            auto* login = f.waitFor<LoginViewController>();
            QVERIFY(login);
            login->numberTextField()->setText(kPasswordNumber);
            login->passwordTextField()->setText(kPassword);
            login->login();
            // Waits until the Login request is parked at the service.
            QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 1, kWaitMs);
        } else {
            f.next(kNewNumber);
            // On the number path, the VerifyMobile reply is handled before the stored session
            // arrives.
            QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        }
        // Makes the keychain answer at once and delivers the held read. Whichever path began, the
        // session is Held, nobody is signed in, and the entry stays open.
        env.keychain().setAnswering(MemoryKeychain::Answering::AtOnce);
        env.keychain().answerHeld();
        QCOMPARE(env.loginInfo().sessionState(), SessionLife::State({ SessionLife::Session::Held, true }));
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(f.entry);
        if (!password)
            return;
        // Releasing the Login reply decides the outcome: a usable account signs in 3002, which
        // also becomes the stored session, while a refused or unusable reply leaves 1001.
        f.service.service().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(env.loginInfo().uid(), signedIn, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(CnLoginInfo::storedSessionUid(), signedIn, kWaitMs);
    }

    // A number with a password goes to the password screen; its sign-in keeps the password in the keychain.
    void passwordSignIn()
    {
        Fixture f;
        // A "+86" prefix is accepted and carried into the login screen's field unchanged.
        f.next(QStringLiteral("+86") + kPasswordNumber);
        auto* login = f.waitFor<LoginViewController>();
        QVERIFY(login);
        QCOMPARE(login->numberTextField()->text(), QStringLiteral("+86") + kPasswordNumber);
        QCOMPARE(login->navigationItem()->title(), QStringLiteral("登录"));

        // A wrong password gives a toast and signs nobody in.
        login->passwordTextField()->setText(QStringLiteral("abc,13"));
        login->login();
        QTRY_COMPARE_WITH_TIMEOUT(queuedToastText(), QStringLiteral("密码错误，请检查"), kWaitMs);
        QVERIFY(!f.service.env().loginInfo().isSignedIn());

        login->passwordTextField()->setText(kPassword);
        login->login();
        QTRY_COMPARE_WITH_TIMEOUT(f.loginOk.size(), 1, kWaitMs);
        // Success is announced with logintype "manualLogin"; the password is kept on the account
        // and in the keychain under "qelt_password", never in user defaults, and the window
        // returns to home.
        QCOMPARE(f.loginOk.first().value("logintype").toString(), QStringLiteral("manualLogin"));
        CnLoginInfo& account = f.service.env().loginInfo();
        QCOMPARE(account.password(), kPassword);
        QCOMPARE(f.service.env().keychain().value(CnLoginInfo::kKeychainService, "qelt_password").value_or(QString()),
            kPassword);
        QVERIFY(!f.service.env().defaults().contains("qelt_password"));
        QCOMPARE(f.window.rootViewController(), f.home.get());
    }

    // Forgotten password: the code screen whatever "result" says, "登 录" on its button, and the sign-in
    // announced at once.
    void forgottenPasswordSignsInWithCode()
    {
        Fixture f;
        auto* forgotten = new NumberViewController;
        forgotten->setIsForgetPwd(true);
        forgotten->setPhoneNumber(kPasswordNumber);
        f.navigation()->pushViewControllerAnimated(forgotten, false);
        // Sends VerifyMobile with type 2. needName is false, so the button reads "登 录" and a
        // correct code announces the sign-in without a nickname screen, storing no password.
        forgotten->gotoNext();
        auto* verify = f.waitFor<VerifyViewController>();
        QVERIFY(verify);
        QCOMPARE(
            f.service.service().receivedCommand(ServiceCommand::VerifyMobile).value(0).params.value("type").toInt(), 2);
        QVERIFY(!verify->needName());
        QCOMPARE(verify->actionButton()->title(Button::State::Normal), QStringLiteral("登 录"));
        verify->codeTextField()->setText(f.service.service().account().pendingCode(kPasswordNumber));
        verify->buttonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(f.loginOk.size(), 1, kWaitMs);
        QCOMPARE(f.loginOk.first().value("logintype").toString(), QStringLiteral("manualLogin"));
        QVERIFY(f.service.env().loginInfo().password().isEmpty());
    }

    // A reply without a usable account stores and announces nothing.
    void replyWithoutAccount_data()
    {
        // password picks a Login reply on a pushed password screen, or a VerifyCode reply on a
        // pushed code screen; result is the reply's result body.
        QTest::addColumn<bool>("password");
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("toast");
        const QVariantMap person { { "mob", "13900139000" } };
        // A missing pid, the pid "a b", and an empty token are each expected to be refused.
        QTest::newRow("10001 without pid")
            << true << QVariantMap { { "token", "t" }, { "passengerinfo", person } } << "登录失败，请重试";
        QTest::newRow("10001 refused pid")
            << true << QVariantMap { { "pid", "a b" }, { "token", "t" } } << "登录失败，请重试";
        QTest::newRow("10003 empty token")
            << false << QVariantMap { { "pid", 5001 }, { "token", "" } } << "验证失败，请重试";
    }

    void replyWithoutAccount()
    {
        QFETCH(bool, password);
        QFETCH(QVariantMap, result);
        QFETCH(QString, toast);
        Fixture f;
        // The reply code is 0, so only the result's content can cause the refusal.
        f.service.service().setReply(password ? ServiceCommand::Login : ServiceCommand::VerifyCode,
            ScriptedReply::code(password ? ServiceCommand::Login : ServiceCommand::VerifyCode, 0, {}, result));
        if (password) {
            auto* login = new LoginViewController;
            login->setPhoneNumber(kPasswordNumber);
            f.navigation()->pushViewControllerAnimated(login, false);
            login->passwordTextField()->setText(kPassword);
            login->login();
        } else {
            auto* verify = new VerifyViewController;
            verify->setPhoneNumber(kNewNumber);
            f.navigation()->pushViewControllerAnimated(verify, false);
            verify->codeTextField()->setText(QStringLiteral("123456"));
            verify->buttonPressed();
        }
        QTRY_COMPARE_WITH_TIMEOUT(queuedToastText(), toast, kWaitMs);
        QVERIFY(f.loginOk.isEmpty());
        QVERIFY(!f.service.env().loginInfo().isSignedIn());
        // Nothing was written to the keychain.
        QCOMPARE(f.service.env().keychain().count(), 0);
    }

    void failures_data()
    {
        // Screen 0 scripts VerifyMobile from the number screen and screen 1 scripts VerifyCode
        // from a pushed code screen; each row expects a toast or an alert but not both.
        QTest::addColumn<int>("screen"); // 0 number, 1 code
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("alert");
        QTest::newRow("number frozen") << 0 << qint64(1008) << ""
                                       << "提示/您的账号已被冻结，禁止登录";
        QTest::newRow("number unknown") << 0 << qint64(1005) << "该手机号码不存在"
                                        << "";
        QTest::newRow("code wrong") << 1 << qint64(1004) << "验证码错误，请重新输入"
                                    << "";
        QTest::newRow("code frozen") << 1 << qint64(1008) << ""
                                     << "提示/您的账号已被冻结，禁止登录";
    }

    void failures()
    {
        QFETCH(int, screen);
        QFETCH(qint64, code);
        QFETCH(QString, toast);
        QFETCH(QString, alert);
        Fixture f;
        const ServiceCommand cmd = screen == 0 ? ServiceCommand::VerifyMobile : ServiceCommand::VerifyCode;
        f.service.service().setReply(cmd, ScriptedReply::code(cmd, code));
        // Counting first lets rows without a toast check that none was added.
        const qsizetype toastsBefore = CnToastView::queuedToasts().size();
        if (screen == 0) {
            f.next(kNewNumber);
        } else {
            auto* verify = new VerifyViewController;
            verify->setPhoneNumber(kNewNumber);
            f.navigation()->pushViewControllerAnimated(verify, false);
            // Pressed with the code field left empty; the scripted reply decides the outcome.
            verify->buttonPressed();
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // No HUD remains on the top screen once the reply is handled.
        QVERIFY(!ProgressHud::HUDForView(f.top()));
        if (toast.isEmpty())
            QCOMPARE(CnToastView::queuedToasts().size(), toastsBefore);
        else
            QCOMPARE(queuedToastText(), toast);
        QCOMPARE(alertMessage(), alert);
    }

    // The number screen acts only on the reply to its last request.
    void staleReplyIgnored()
    {
        Fixture f;
        // Every VerifyMobile reply is held, so the two presses leave two requests outstanding.
        f.service.service().setReply(ServiceCommand::VerifyMobile, [] {
            ScriptedReply reply = ScriptedReply::code(ServiceCommand::VerifyMobile, 0, {}, 0);
            reply.hold = true;
            return reply;
        }());
        NumberViewController* screen = f.numberScreen();
        f.next(kNewNumber);
        f.next(kNewNumber);
        QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 2, kWaitMs);
        auto* first = f.service.engine().requestArray().value(0);
        QVERIFY(first);
        // The older request is fed a reply directly; the screen ignores it and stays on top.
        screen->cnNetworkEngineDataReceivedTag(&f.service.engine(), { { "cmd", 10002 }, { "result", 1 } }, first);
        QCOMPARE(f.top(), screen);
        // Releasing the held replies lets the latest one move on to the code screen.
        f.service.service().releaseHeld();
        QVERIFY(f.waitFor<VerifyViewController>());
    }

    // 59 at once, 1 after 58 seconds, free after 59; a resend starts again; the count dies with its screen.
    void countDown()
    {
        Fixture f;
        // Pushed directly, so the count-down starts without a request; a QPointer guards the later
        // delete.
        QPointer<VerifyViewController> verify = new VerifyViewController;
        verify->setPhoneNumber(kNewNumber);
        f.navigation()->pushViewControllerAnimated(verify, false);
        Button* resend = verify->resendBtn();
        QVERIFY(!resend->isEnabled());
        QCOMPARE(resend->title(Button::State::Normal), QStringLiteral("59秒后重新获取"));
        QCOMPARE(resend->titleColor(Button::State::Normal), QColor(Qt::gray));
        // After 58 seconds 59 − 58 leaves 1; one more second enables resend with a white title.
        f.clock().advance(58 * 1000);
        QCOMPARE(resend->title(Button::State::Normal), QStringLiteral("1秒后重新获取"));
        f.clock().advance(1000);
        QVERIFY(resend->isEnabled());
        QCOMPARE(resend->title(Button::State::Normal), QStringLiteral("重新获取验证码"));
        QCOMPARE(resend->titleColor(Button::State::Normal), QColor(Qt::white));

        // The resend sends the mobile stored on the login info as "mob".
        f.service.env().loginInfo().setMobile(kNewNumber);
        verify->resendBtnPressed();
        QCOMPARE(resend->title(Button::State::Normal), QStringLiteral("59秒后重新获取"));
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(f.service.service().receivedCommand(ServiceCommand::VerifyMobile).value(0).params.value("mob"),
            QVariant(kNewNumber));
        // 17 seconds after the restart, 59 − 17 = 42.
        f.clock().advance(17 * 1000);
        QCOMPARE(resend->title(Button::State::Normal), QStringLiteral("42秒后重新获取"));

        f.navigation()->popViewControllerAnimated(false);
        // The screen is deleted before the clock runs past the full minute, so ticks after the
        // deletion reach no screen.
        delete verify;
        f.clock().advance(60 * 1000);
    }
};

QTEST_MAIN(TestOlderSignIn)
#include "tst_oldersignin.moc"
