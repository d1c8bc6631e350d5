/*
 * Drives the phone-number sign-in screen through a local test service whose replies can be
 * scripted or held, on a clock that moves only when a test advances it. Fixture presents the
 * screen over a plain root screen and records the sign-in notifications it posts. Each test either
 * presses buttons, clicks through the window or calls the screen's handlers directly with
 * hand-built replies. It then checks the toasts, alerts, HUD, the requests the service received,
 * the user defaults and files written, and the stored session. The small helpers below read the
 * visible toast, queued toast and alert, and build the service and wallet replies the tests feed
 * in.
 */
#include "app/AppNotifications.h"
#include "app/NameViewController.h"
#include "app/NewLoginViewController.h"
#include "app/PassengerData.h"
#include "app/SignInStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "tests/app/RecordingAddressMemory.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>

using namespace lantu;

namespace {

// Upper bound for every wait on the local service; QTRY and qWaitFor poll until their condition
// holds or this many milliseconds pass.
constexpr int kWaitMs = 5000;
// An 11-digit mainland number, the length the mainland region accepts; signInReply puts it into
// passengerinfo too, so tests can compare the stored last mobile against it.
const QString kMainlandNumber = QStringLiteral("13800138000");

// The sign-in screen as an opener presents it, over a plain screen, with the local test service behind it
// and what it posts written down.
struct Fixture
{
    // Holds the local service, its network engine and the test environment (defaults, login info,
    // keychain, manual scheduler); declared first, so it is destroyed after every other member.
    LocalServiceFixture service;
    // Installed as the shared instance by the constructor so the screen's calls are recorded; the
    // destructor uninstalls it before this member goes away.
    Analytics analytics;
    Window window;
    // QPointer reads as null once the controller is deleted, so a closed screen is never reached
    // through a dangling pointer.
    QPointer<ViewController> home;
    QPointer<NewLoginViewController> login;
    // Owner passed to each notification observer and to the service connection in
    // quickSignInResult.
    QObject observer;
    // Names of the watched notifications in the order posted; notifications keeps the whole
    // notifications (object and userInfo) in the same order.
    QStringList posted;
    QList<Notification> notifications;

    // The order matters: analytics is installed before the screen exists so its page-begin call is
    // recorded, stored login info is loaded first, and observers are added before presenting so
    // nothing posted during setup is missed.
    explicit Fixture(const QString& fillName = QString(), const QString& fillMobile = QString())
    {
        Analytics::setInstance(&analytics);
        service.env().loginInfo().load();
        // Only these four notifications are recorded; a test expecting posted to be empty is
        // saying none of these went out.
        for (const QString& name : { AppNotifications::kLoginOk, AppNotifications::kNameSet,
                 AppNotifications::kInvalidToken, CnLoginInfo::kSignedInWithStoredSessionNotification }) {
            // Each matching post appends both the name and the notification, keeping the two lists
            // in step.
            NotificationCenter::defaultCenter()->addObserver(&observer, name, [this](const Notification& n) {
                posted.append(n.name);
                notifications.append(n);
            });
        }
        // The plain root screen; the sign-in screen is presented over it inside a navigation
        // controller, so signInClosed can tell that it closed by home's presented controller going
        // null.
        home = new ViewController;
        window.setRootViewController(home);
        window.makeKeyAndVisible();
        login = new NewLoginViewController;
        // Fill values are set before presentation; loading shows the fill mobile ending up in the
        // number field.
        login->setFillName(fillName);
        login->setFillMobile(fillMobile);
        home->presentViewControllerAnimatedCompletion(new NavigationController(login), false);
    }
    // Clears the shared instance because the analytics member is about to be destroyed.
    ~Fixture() { Analytics::setInstance(nullptr); }

    // Timers of the screen fire only when a test advances this scheduler, so countdowns, the
    // verify delay, slides and dismissals move by exact milliseconds.
    ManualScheduler& clock() { return service.env().scheduler(); }
    // Every request of that command the local service got, in arrival order; tests read value(0),
    // so an absent request gives empty params rather than an out-of-range access.
    QList<ReceivedRequest> received(ServiceCommand cmd) { return service.service().receivedCommand(cmd); }
    // True when the engine has nothing outstanding; it is also true before anything is sent, so it
    // means "answered" only after a step that queued a request.
    bool answered() { return service.engine().requestArray().isEmpty(); }
    // Calls the screen's handler directly, without hit-testing, unlike click.
    void press(Button* button) { login->buttonPressed(button); }
    // A left click where a passenger makes it (the widget's centre unless given), sent to the window so that
    // stacking and hit-testing decide who gets it; then what the screen leaves until the click is over runs.
    void click(const QWidget* widget, std::optional<QPoint> at = std::nullopt)
    {
        // A null widget fails the test and returns from this helper only.
        QVERIFY(widget);
        clickInWindow(widget, at);
        // Advancing by zero runs whatever the click scheduled for now without moving time.
        clock().advance(0);
    }
    // True once nothing is presented over home any more.
    bool signInClosed() { return home->presentedViewController() == nullptr; }

    // The code field is always set, so an empty code clears whatever it held.
    void enter(const QString& number, const QString& code = QString())
    {
        login->numberTextField()->setText(number);
        login->tfVerify()->setText(code);
    }

    // Asks for a code for the number and waits for the service to send it.
    QString requestCode(const QString& number)
    {
        enter(number);
        press(login->getVerifyButton());
        // qWaitFor gives false when the time runs out; the empty result then fails the caller's
        // isEmpty check.
        if (!QTest::qWaitFor([this] { return answered(); }, kWaitMs))
            return {};
        // Looks the code up under the same key the screen sends as mob: region 86 and 13800138000
        // give "86#13800138000".
        return service.service().signIn().pendingCode(login->currentCountryCode() + QLatin1Char('#') + number);
    }

    void chooseHongKong()
    {
        // Opens the picker, selects row 1 (the region with code 852, as regionPicker shows) and
        // confirms; tests read the new region straight afterwards, without advancing the clock.
        login->btnCountryClick();
        login->pickCountry()->selectRowInComponentAnimated(1, 0, false);
        login->pickViewConfirm();
    }
};

// Text of the shared toast only while it is visible, otherwise empty, so a hidden leftover toast
// does not count.
QString sharedToastText()
{
    CnToastView* toast = CnToastView::sharedToast();
    return toast && toast->isVisible() ? toast->textLabel()->text() : QString();
}

// Text of the most recently queued toast, or empty when none is queued.
QString queuedToastText()
{
    const QList<CnToastView*> toasts = CnToastView::queuedToasts();
    return toasts.isEmpty() ? QString() : toasts.last()->textLabel()->text();
}

// The last visible alert as title, a slash, then message; empty when none shows.
QString alertMessage()
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts();
    return alerts.isEmpty() ? QString() : alerts.last()->title() + QLatin1Char('/') + alerts.last()->message();
}

// A successful StartUse reply as the service would send it: code 0, pid 3001, idx 4, token t-3001,
// and passenger info with the mainland number; an empty name makes the screen treat the passenger
// as unnamed.
QVariantMap signInReply(const QString& name)
{
    return {
        { QStringLiteral("cmd"), commandNumber(ServiceCommand::StartUse) },
        { QStringLiteral("code"), 0 },
        { QStringLiteral("result"),
            QVariantMap { { QStringLiteral("pid"), QStringLiteral("3001") }, { QStringLiteral("idx"), 4 },
                { QStringLiteral("token"), QStringLiteral("t-3001") },
                { QStringLiteral("passengerinfo"),
                    QVariantMap { { QStringLiteral("mob"), kMainlandNumber }, { QStringLiteral("name"), name } } } } },
    };
}

// The same account answering VerifyAliQuickLogin with its token replaced; walletCheckReplies shows
// an empty token with a name as a bind request and an empty token with no name as a failure.
QVariantMap walletReply(const QString& token, const QString& name)
{
    QVariantMap reply = signInReply(name);
    reply.insert(QStringLiteral("cmd"), commandNumber(ServiceCommand::VerifyAliQuickLogin));
    // toMap returns a copy, so the nested result is taken out, changed and put back.
    QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    result.insert(QStringLiteral("token"), token);
    reply.insert(QStringLiteral("result"), result);
    return reply;
}

// Builds the URL the wallet hands back: the object serialized as JSON, percent-encoded as a whole,
// as the query of the result URL; tests post it in a quick-login notification.
QUrl quickResultUrl(const QVariantMap& object)
{
    return QUrl(QStringLiteral("qeltalilogin://result?")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(Json::serialize(object)))));
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies rows to the slot of the same
// name, which runs once per row and builds its own Fixture each time.
class TestNewLoginViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First start: the mainland is the region, written down; the last number and the opener's fill the field.
    void loading()
    {
        {
            // The inner scope ends this fixture before the next one is built, so only one screen
            // and one analytics instance exist at a time.
            Fixture f;
            QCOMPARE(f.login->lbCountry()->text(), QStringLiteral("中国大陆"));
            QCOMPARE(f.login->lbCountryCode()->text(), QStringLiteral("+86"));
            QCOMPARE(f.service.env().defaults().stringForKey(SignInStore::kCountryCodeKey), QStringLiteral("86"));
            QVERIFY(f.login->isAgree());
            QVERIFY(f.login->numberTextField()->text().isEmpty());
            QCOMPARE(f.login->navigationItem()->title(), QStringLiteral("一键登录"));
            // Recorded only because the fixture installs analytics before creating the screen.
            QVERIFY(f.analytics.calls().contains(QStringLiteral("begin page NewLoginViewController")));
        }
        // No fill name, fill mobile given: that number is what the field shows.
        Fixture f(QString(), QStringLiteral("13900139000"));
        QCOMPARE(f.login->numberTextField()->text(), QStringLiteral("13900139000"));
    }

    // The phone pad's and the number pad's characters only.
    void inputRules()
    {
        Fixture f;
        f.login->numberTextField()->clear();
        // Letters and the space are dropped while digits, plus, hash and star stay: "+86 13a8#*"
        // becomes "+86138#*".
        QTest::keyClicks(f.login->numberTextField(), QStringLiteral("+86 13a8#*"));
        QCOMPARE(f.login->numberTextField()->text(), QStringLiteral("+86138#*"));
        // The code field keeps digits only: "12a 3#4" becomes "1234".
        QTest::keyClicks(f.login->tfVerify(), QStringLiteral("12a 3#4"));
        QCOMPARE(f.login->tfVerify()->text(), QStringLiteral("1234"));
    }

    // Per row: region, agreement state, button tag, number and code typed, then the expected texts
    // of the queued toast, the shared toast and the alert; in every row exactly one of the three
    // is non-empty.
    void validationSendsNothing_data()
    {
        QTest::addColumn<bool>("hongKong");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("queued");
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("alert");

        // Tags choose the button; the test maps kTagSignIn to loginButton and anything else to
        // getVerifyButton.
        const int signIn = NewLoginViewController::kTagSignIn;
        const int getCode = NewLoginViewController::kTagGetCode;
        // For the code button every number message shows on the shared toast.
        QTest::newRow("code, empty number") << false << true << getCode << ""
                                            << ""
                                            << ""
                                            << "请输入手机号码"
                                            << "";
        QTest::newRow("code, 86 with 10 digits") << false << true << getCode << "1380013800"
                                                 << ""
                                                 << ""
                                                 << "请输入正确的11位手机号码"
                                                 << "";
        // The 852 region wants at least 7 characters and the mainland exactly 11 digits, so
        // "912345" (6) fails here while "9123456" (7) gets past to the code check further down.
        QTest::newRow("code, 852 with 6 characters") << true << true << getCode << "912345"
                                                     << ""
                                                     << ""
                                                     << "手机号码必须为7位以上"
                                                     << "";
        // For the sign-in button an empty number, and an empty code, go to the queued toast, while
        // the length messages use the shared toast as the code button does.
        QTest::newRow("sign in, empty number") << false << true << signIn << ""
                                               << "1234"
                                               << "请输入手机号码"
                                               << ""
                                               << "";
        QTest::newRow("sign in, 86 with 10 digits") << false << true << signIn << "1380013800"
                                                    << "1234"
                                                    << ""
                                                    << "请输入正确的11位手机号码"
                                                    << "";
        QTest::newRow("sign in, 852 with 6 characters") << true << true << signIn << "912345"
                                                        << "1234"
                                                        << ""
                                                        << "手机号码必须为7位以上"
                                                        << "";
        QTest::newRow("sign in, 852 with 7 characters, empty code") << true << true << signIn << "9123456"
                                                                    << ""
                                                                    << "请输入验证码"
                                                                    << ""
                                                                    << "";
        // A valid number and code still send nothing while the terms box is unchecked; the alert
        // is compared as title/message.
        QTest::newRow("sign in, terms unchecked") << false << false << signIn << kMainlandNumber << "1234"
                                                  << ""
                                                  << ""
                                                  << "提示/请阅读并同意使用软件许可及服务协议";
    }

    void validationSendsNothing()
    {
        QFETCH(bool, hongKong);
        QFETCH(bool, agree);
        QFETCH(int, tag);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, queued);
        QFETCH(QString, shared);
        QFETCH(QString, alert);
        Fixture f;
        if (hongKong)
            f.chooseHongKong();
        // One press of the check button turns agreement off; it starts on, as loading shows.
        if (!agree)
            f.press(f.login->checkButton());
        QCOMPARE(f.login->isAgree(), agree);
        f.enter(number, code);
        f.press(tag == NewLoginViewController::kTagSignIn ? f.login->loginButton() : f.login->getVerifyButton());
        QCOMPARE(queuedToastText(), queued);
        QCOMPARE(sharedToastText(), shared);
        QCOMPARE(alertMessage(), alert);
        // No request reached the engine and no HUD appeared, so each rule stops the press before
        // anything is sent.
        QVERIFY(f.service.engine().requestArray().isEmpty());
        QVERIFY(!ProgressHud::HUDForView(f.login));
    }

    void mobileTextByRegion_data()
    {
        QTest::addColumn<bool>("hongKong");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("mob");
        // mob is the region code, a hash, then the number as typed.
        QTest::newRow("mainland") << false << kMainlandNumber << "86#13800138000";
        QTest::newRow("Hong Kong") << true << "9123456"
                                   << "852#9123456";
    }

    // Both requests carry "code#number"; the reply's text fills the code field and the wait begins.
    void mobileTextByRegion()
    {
        QFETCH(bool, hongKong);
        QFETCH(QString, number);
        QFETCH(QString, mob);
        Fixture f;
        if (hongKong)
            f.chooseHongKong();
        // Asks for the code and waits for the reply; the service's pending code is what gets typed
        // into the code field next.
        const QString code = f.requestCode(number);
        QVERIFY(!code.isEmpty());
        QCOMPARE(f.received(ServiceCommand::GetVerifyCode).value(0).params.value("mob").toString(), mob);
        // The code field is left empty for the passenger, and the button starts counting at 59
        // right away.
        QVERIFY(f.login->tfVerify()->text().isEmpty());
        QVERIFY(!f.login->getVerifyButton()->isEnabled());
        QCOMPARE(f.login->getVerifyButton()->title(Button::State::Normal), QStringLiteral("获取中 59"));

        f.login->tfVerify()->setText(code);
        f.press(f.login->loginButton());
        // The HUD appears right after the press, and the number is already in login info before
        // any reply arrives.
        QCOMPARE(ProgressHud::HUDForView(f.login)->labelText(), QStringLiteral("正在登录，请稍后"));
        QCOMPARE(f.service.env().loginInfo().mobile(), number);
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        const QVariantMap params = f.received(ServiceCommand::StartUse).value(0).params;
        QCOMPARE(params.value("mob").toString(), mob);
        QCOMPARE(params.value("verify").toString(), code);
        // No aliuid without a wallet sign-in on this screen; bindCarriesWalletUser covers when it
        // is sent.
        QVERIFY(!params.contains("aliuid"));
    }

    // "获取中 59" at once down to "获取中 1", then the button is free again.
    void countdown()
    {
        Fixture f;
        f.login->startCounting();
        Button* button = f.login->getVerifyButton();
        // The first title comes at start without waiting a second: 59, in gray.
        QCOMPARE(button->title(Button::State::Normal), QStringLiteral("获取中 59"));
        QCOMPARE(button->titleColor(Button::State::Normal), QColor(Qt::gray));
        // After 58 seconds the title reads 1 and the button is still disabled.
        f.clock().advance(58 * 1000);
        QCOMPARE(button->title(Button::State::Normal), QStringLiteral("获取中 1"));
        QVERIFY(!button->isEnabled());
        // One more second ends the count (59 ticks in all): the button is enabled again, with the
        // idle title in black.
        f.clock().advance(1000);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->title(Button::State::Normal), QStringLiteral("获取验证码"));
        QCOMPARE(button->titleColor(Button::State::Normal), QColor(Qt::black));
    }

    // A screen covered mid-count picks up the seconds left when it shows again, or frees the button.
    void countdownAfterCovered()
    {
        Fixture f;
        f.login->startCounting();
        // After 10 seconds the title reads 49.
        f.clock().advance(10 * 1000);
        auto* cover = new ViewController;
        f.login->navigationController()->pushViewControllerAnimated(cover, false);
        // While another screen covers it the title stays at 49 for these 5 seconds.
        f.clock().advance(5 * 1000);
        QCOMPARE(f.login->getVerifyButton()->title(Button::State::Normal), QStringLiteral("获取中 49"));
        // Showing again works from the time gone by: 59 − 10 − 5 = 44.
        f.login->navigationController()->popViewControllerAnimated(false);
        QCOMPARE(f.login->getVerifyButton()->title(Button::State::Normal), QStringLiteral("获取中 44"));
        // The remaining 44 seconds run out and the button is free.
        f.clock().advance(44 * 1000);
        QVERIFY(f.login->getVerifyButton()->isEnabled());

        f.login->startCounting();
        f.login->navigationController()->pushViewControllerAnimated(new ViewController, false);
        // Covered for 120 seconds, longer than the whole 59-second count, so on showing again
        // nothing is left and the button is enabled with its idle title at once.
        f.clock().advance(120 * 1000);
        f.login->navigationController()->popViewControllerAnimated(false);
        QVERIFY(f.login->getVerifyButton()->isEnabled());
        QCOMPARE(f.login->getVerifyButton()->title(Button::State::Normal), QStringLiteral("获取验证码"));
    }

    // A new passenger: the nickname screen, no announcement yet; the name then completes the sign-in.
    void newPassengerNamesThemselves()
    {
        Fixture f;
        const QString code = f.requestCode(kMainlandNumber);
        f.login->tfVerify()->setText(code);
        f.press(f.login->loginButton());
        // Waits until the nickname screen is on top of the navigation stack.
        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<NameViewController*>(f.login->navigationController()->topViewController()), kWaitMs);
        auto* name = qobject_cast<NameViewController*>(f.login->navigationController()->topViewController());
        QVERIFY(name->isSetName());
        // Nothing is announced until the name is given.
        QVERIFY(f.posted.isEmpty());
        QCOMPARE(SignInStore::lastMobile(), kMainlandNumber);
        QVERIFY(f.analytics.calls().contains(QStringLiteral("event Registration")));
        // The Registration event is followed by an upload, the last analytics call so far.
        QCOMPARE(f.analytics.calls().last(), QStringLiteral("upload"));
        QVERIFY(!f.service.env().loginInfo().uid().isEmpty());

        // Lets the push transition finish before typing into the pushed screen.
        f.clock().advance(NavigationController::kTransitionMs);
        name->nameTextField()->setText(QStringLiteral("小王"));
        name->buttonPressed();
        // Two notifications, login ok then name set; the first carries the new-login flag "1".
        QTRY_COMPARE_WITH_TIMEOUT(f.posted.size(), 2, kWaitMs);
        QCOMPARE(f.posted, QStringList({ AppNotifications::kLoginOk, AppNotifications::kNameSet }));
        QCOMPARE(
            f.notifications.first().userInfo.value(AppNotifications::kNewLoginKey).toString(), QStringLiteral("1"));
        QCOMPARE(f.service.env().loginInfo().personInfo()->value("name").toString(), QStringLiteral("小王"));
        // The screen is gone once the dismissal time has passed.
        f.clock().advance(ViewController::kPresentationMs);
        QVERIFY(f.signInClosed());
    }

    void passengerWithName()
    {
        Fixture f;
        // loginSuccess is fed the reply directly, with no request; a named passenger is announced
        // at once, with the screen as the notification's object.
        f.login->loginSuccess(signInReply(QStringLiteral("小王")));
        QCOMPARE(f.posted, QStringList { AppNotifications::kLoginOk });
        QCOMPARE(f.notifications.first().object.data(), f.login.data());
        QCOMPARE(
            f.notifications.first().userInfo.value(AppNotifications::kNewLoginKey).toString(), QStringLiteral("1"));
        QCOMPARE(SignInStore::lastMobile(), kMainlandNumber);
        QCOMPARE(f.analytics.calls().last(), QStringLiteral("event LoginOK"));
        CnLoginInfo& account = f.service.env().loginInfo();
        QCOMPARE(account.uid(), QStringLiteral("3001"));
        QCOMPARE(account.token(), QStringLiteral("t-3001"));
        // countrycode comes from the region in use, the mainland's 86 by default.
        QCOMPARE(account.personInfo()->value("countrycode").toString(), QStringLiteral("86"));
        f.clock().advance(ViewController::kPresentationMs);
        QVERIFY(f.signInClosed());
    }

    // A name given by the opener is set first; the sign-in completes with its reply.
    void fillNameSetFirst()
    {
        Fixture f(QStringLiteral("支付宝用户5678"));
        // The reply has no name, so the opener's fill name goes out with SetName and nothing is
        // announced before its answer.
        f.login->loginSuccess(signInReply(QString()));
        QVERIFY(f.posted.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(f.received(ServiceCommand::SetName).value(0).params.value("name").toString(),
            QStringLiteral("支付宝用户5678"));
        // Only after SetName is answered does LoginOk go out and the name land in personInfo.
        QCOMPARE(f.posted, QStringList { AppNotifications::kLoginOk });
        QCOMPARE(f.service.env().loginInfo().personInfo()->value("name").toString(), QStringLiteral("支付宝用户5678"));
        QCOMPARE(SignInStore::lastMobile(), kMainlandNumber);
        f.clock().advance(ViewController::kPresentationMs);
        QVERIFY(f.signInClosed());
    }

    void fillNameRefused_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("queued");
        // ScriptedReply::code answers SetName with that service code: the rows' refused name and
        // other failure.
        QTest::newRow("refused name") << ScriptedReply::code(ServiceCommand::SetName, 3025) << true
                                      << "不允许设置该昵称"
                                      << "";
        QTest::newRow("other failure") << ScriptedReply::code(ServiceCommand::SetName, 3003) << true << "设置姓名失败"
                                       << "";
        // A 502 plain-text body, which the screen treats as network trouble.
        QTest::newRow("network trouble") << ScriptedReply::raw("down", "text/plain", 502) << false << ""
                                         << "网络异常，请检查";
    }

    // A refused name never leaves a stored session that nothing announced.
    void fillNameRefused()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, signedIn);
        QFETCH(QString, shared);
        QFETCH(QString, queued);
        Fixture f(QStringLiteral("支付宝用户5678"));
        // Only SetName is scripted; the sign-in reply is given straight to loginSuccess.
        f.service.service().setReply(ServiceCommand::SetName, reply);
        f.login->loginSuccess(signInReply(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // With a service refusal the sign-in still completes and the screen closes; with network
        // trouble nothing is announced and it stays open.
        QCOMPARE(f.posted, signedIn ? QStringList { AppNotifications::kLoginOk } : QStringList());
        QCOMPARE(sharedToastText(), shared);
        QCOMPARE(queuedToastText(), queued);
        // In every row the refused name is not stored.
        QVERIFY(f.service.env().loginInfo().personInfo()->value("name").toString().isEmpty());
        f.clock().advance(ViewController::kPresentationMs);
        QCOMPARE(f.signInClosed(), signedIn);
    }

    void wrongCode()
    {
        Fixture f;
        const QString code = f.requestCode(kMainlandNumber);
        // Types six digits that surely differ from the code sent: 000001 when the code is 000000,
        // otherwise 000000.
        f.login->tfVerify()->setText(
            code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000"));
        f.press(f.login->loginButton());
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // Shared toast, HUD gone, nothing announced, and the screen stays open for another try.
        QCOMPARE(sharedToastText(), QStringLiteral("验证码错误，请重新输入"));
        QVERIFY(!ProgressHud::HUDForView(f.login));
        QVERIFY(f.posted.isEmpty());
        QVERIFY(!f.signInClosed());
    }

    void unusableAccountStoresNothing_data()
    {
        // Each row is the result map of a StartUse reply whose code is 0.
        QTest::addColumn<QVariantMap>("result");
        const QVariantMap person { { "mob", kMainlandNumber }, { "name", QStringLiteral("小李") } };
        QTest::newRow("pid missing") << QVariantMap { { "token", "t-2002" }, { "passengerinfo", person } };
        QTest::newRow("pid empty") << QVariantMap { { "pid", "" }, { "token", "t-2002" }, { "passengerinfo", person } };
        // A pid holding characters other than letters and digits, here dots and a slash.
        QTest::newRow("pid not letters and digits")
            << QVariantMap { { "pid", "../2002" }, { "token", "t-2002" }, { "passengerinfo", person } };
        // A pid that is a number but not a whole one.
        QTest::newRow("pid a fraction") << QVariantMap { { "pid", 2002.5 }, { "token", "t-2002" },
            { "passengerinfo", person } };
        QTest::newRow("token missing") << QVariantMap { { "pid", "2002" }, { "passengerinfo", person } };
        // pid is the whole number 2002 here, so the empty token is the only fault in this row.
        QTest::newRow("token empty") << QVariantMap { { "pid", 2002 }, { "token", "" }, { "passengerinfo", person } };
        // An empty map stands for a reply with no result at all.
        QTest::newRow("no result") << QVariantMap();
    }

    // A sign-in reply without a usable account fails the sign-in: nothing is stored or announced, and the
    // session stored before stays whole, in this run and the next.
    void unusableAccountStoresNothing()
    {
        QFETCH(QVariantMap, result);
        Fixture f;
        // A session stored beforehand for 1001 with idx 3; the test checks it survives the failed
        // sign-in.
        QVERIFY(SignInStore::storeSession({ { "pid", "1001" }, { "idx", 3 }, { "token", "t-1001" } }));
        // StartUse is answered with code 0 and this row's result.
        f.service.service().setReply(
            ServiceCommand::StartUse, ScriptedReply::code(ServiceCommand::StartUse, 0, QString(), result));
        f.enter(kMainlandNumber, QStringLiteral("123456"));
        // Declared before the click, since the warning is logged while the reply is handled; QTest
        // also fails the test if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without a usable account"));
        // A real click, so the window's hit-testing delivers the press.
        f.click(f.login->loginButton());
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(sharedToastText(), QStringLiteral("登录失败，请重试"));
        QVERIFY(f.posted.isEmpty());
        QVERIFY(!f.signInClosed());
        QCOMPARE(f.service.env().loginInfo().uid(), QStringLiteral("1001"));
        QCOMPARE(f.service.env().loginInfo().token(), QStringLiteral("t-1001"));

        // Restarting and loading a fresh login info reads what storage holds, proving 1001, t-1001
        // and idx 3 were kept on disk and not just in memory.
        f.service.env().restart();
        CnLoginInfo& next = f.service.env().loginInfo();
        next.load();
        QCOMPARE(next.uid(), QStringLiteral("1001"));
        QCOMPARE(next.token(), QStringLiteral("t-1001"));
        QCOMPARE(next.idxValue(), 3);
    }

    // A text the property lists cannot carry as it is (half of a surrogate pair, which the JSON reply may
    // escape) is stored with U+FFFD in its place; it blocks neither the sign-in's keys nor later ones.
    void unpairedSurrogateInTheReplyIsStored()
    {
        Fixture f;
        const QByteArray body = "{\"cmd\":" + QByteArray::number(commandNumber(ServiceCommand::StartUse))
            + ",\"code\":0,\"result\":{\"pid\":\"3001\",\"idx\":4,\"token\":\"t-3001\",\"passengerinfo\":"
              "{\"mob\":\"13800138000\",\"name\":\"\\u5c0f\\ud800\",\"title\":\"\\udc00VIP\"}}}";
        // Sent as raw JSON, so the escapes are parsed by the screen's own reply handling.
        f.service.service().setReply(ServiceCommand::StartUse, ScriptedReply::raw(body, "application/json"));
        f.enter(kMainlandNumber, QStringLiteral("123456"));
        f.click(f.login->loginButton());
        // The sign-in still completes despite the unpaired halves.
        QTRY_COMPARE_WITH_TIMEOUT(f.posted, QStringList { AppNotifications::kLoginOk }, kWaitMs);
        // A later write after the odd text was stored; the 852 read back below proves it reached
        // the file.
        SignInStore::saveRegion({ QStringLiteral("香港"), QStringLiteral("852") });

        // The files themselves: the user defaults keep what they could not write in memory.
        const std::optional<QVariantMap> defaults = PropertyList::readDictionaryFile(AppPaths::preferencesFile());
        // Read straight from the preferences file rather than through the in-memory defaults.
        QVERIFY(defaults);
        const QChar replacement(QChar::ReplacementCharacter);
        QCOMPARE(defaults->value("qelt_uid").toString(), QStringLiteral("3001"));
        // The title comes back with U+FFFD in place of the lone low surrogate, followed by "VIP".
        QCOMPARE(defaults->value("3001_UserProfile").toMap().value("title").toString(),
            QString(replacement) + QStringLiteral("VIP"));
        QCOMPARE(defaults->value(SignInStore::kLastMobileKey).toString(), kMainlandNumber);
        QCOMPARE(defaults->value(SignInStore::kCountryCodeKey).toString(), QStringLiteral("852"));
        // The person file is written separately under the uid and gets the same replacement.
        const std::optional<QVariantMap> person = PropertyList::readDictionaryFile(CnLoginInfo::personFilePath("3001"));
        QVERIFY(person);
        QCOMPARE(person->value("name").toString(), QString(QChar(0x5c0f)) + replacement);
    }

    void regionPicker()
    {
        Fixture f;
        // Where the bar sits while the picker is up: the picker fills the bottom kPickerHeight and
        // the bar sits just above it; a 600-high view with a 216 picker and a 44 bar puts it at
        // 340.
        const int shownBarY
            = f.login->height() - NewLoginViewController::kPickerHeight - NewLoginViewController::kBarHeight;
        f.login->btnCountryClick();
        // The slide runs on the manual clock, so positions are checked after advancing by its
        // length.
        f.clock().advance(NewLoginViewController::kPickerSlideMs);
        QCOMPARE(f.login->viewBar()->y(), shownBarY);
        QCOMPARE(f.login->pickCountry()->y(), f.login->height() - NewLoginViewController::kPickerHeight);
        // Opens on row 0, the current mainland region.
        QCOMPARE(f.login->pickCountry()->selectedRowInComponent(0), 0);
        QCOMPARE(f.login->pickerViewRowForComponent(f.login->pickCountry(), 1, 0).text, QStringLiteral("中国香港"));

        f.login->pickCountry()->selectRowInComponentAnimated(1, 0, false);
        f.login->pickViewConfirm();
        f.clock().advance(NewLoginViewController::kPickerSlideMs);
        // Put away means moved below the view's bottom edge.
        QVERIFY(f.login->viewBar()->y() > f.login->height());
        QCOMPARE(f.login->lbCountry()->text(), QStringLiteral("中国香港"));
        QCOMPARE(f.login->lbCountryCode()->text(), QStringLiteral("+852"));
        QCOMPARE(f.service.env().defaults().stringForKey(SignInStore::kCountryNameKey), QStringLiteral("中国香港"));
        QCOMPARE(f.service.env().defaults().stringForKey(SignInStore::kCountryCodeKey), QStringLiteral("852"));

        // Opened again on the chosen row; a tap elsewhere puts it away without choosing.
        f.login->btnCountryClick();
        f.clock().advance(NewLoginViewController::kPickerSlideMs);
        QCOMPARE(f.login->pickCountry()->selectedRowInComponent(0), 1);
        f.login->pickCountry()->selectRowInComponentAnimated(0, 0, false);
        // A tap at x 5 halfway down the bar's height falls inside the bar, so the picker stays up.
        f.login->backgroundTaped(QPoint(5, shownBarY + NewLoginViewController::kBarHeight / 2));
        f.clock().advance(NewLoginViewController::kPickerSlideMs);
        QCOMPARE(f.login->viewBar()->y(), shownBarY);
        // A tap at y 150, above the bar, puts the picker away.
        f.login->backgroundTaped(QPoint(5, 150));
        f.clock().advance(NewLoginViewController::kPickerSlideMs);
        QVERIFY(f.login->viewBar()->y() > f.login->height());
        // Row 0 was selected but never confirmed, so the region stays 852.
        QCOMPARE(f.login->currentCountryCode(), QStringLiteral("852"));
    }

    // With the picker up, a tap on anything but the region row, the picker or its bar puts the picker away
    // without choosing, and what was tapped still does its part.
    void tapsPutThePickerAway_data()
    {
        // effect words what the tapped thing did: which toast showed and its text, the code field
        // taking focus, or nothing.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("pickerStays");
        QTest::addColumn<QString>("effect");
        // With the number empty, the code button shows the shared toast and the sign-in button the
        // queued one, as in validationSendsNothing.
        QTest::newRow("code button") << "code button" << false << "window toast 请输入手机号码";
        QTest::newRow("sign-in button") << "sign-in button" << false << "queued toast 请输入手机号码";
        QTest::newRow("code field") << "code field" << false << "code field has the keyboard";
        QTest::newRow("background") << "background" << false << "";
        QTest::newRow("region row") << "region row" << true << "";
        QTest::newRow("picker") << "picker" << true << "";
        QTest::newRow("bar") << "bar" << true << "";
    }

    void tapsPutThePickerAway()
    {
        QFETCH(QString, target);
        QFETCH(bool, pickerStays);
        QFETCH(QString, effect);
        Fixture f;
        // Window-routed clicks and keyboard focus need the window active.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        const int shownBarY
            = f.login->height() - NewLoginViewController::kPickerHeight - NewLoginViewController::kBarHeight;
        f.click(f.login->btnCountry());
        f.clock().advance(NewLoginViewController::kPickerSlideMs);
        QCOMPARE(f.login->viewBar()->y(), shownBarY);
        // Row 1 selected but not confirmed, so every row must leave the region at 86.
        f.login->pickCountry()->selectRowInComponentAnimated(1, 0, false);

        // Each target's widget and the point to click in its own coordinates: the centre for
        // buttons and the code field, (5, 150) on the background, and points inside the picker and
        // the bar.
        const QMap<QString, std::pair<const QWidget*, QPoint>> places {
            { "code button", { f.login->getVerifyButton(), f.login->getVerifyButton()->rect().center() } },
            { "sign-in button", { f.login->loginButton(), f.login->loginButton()->rect().center() } },
            { "code field", { f.login->tfVerify(), f.login->tfVerify()->rect().center() } },
            { "background", { f.login, QPoint(5, 150) } },
            { "region row", { f.login->btnCountry(), f.login->btnCountry()->rect().center() } },
            { "picker", { f.login->pickCountry(), QPoint(20, NewLoginViewController::kPickerHeight / 2) } },
            { "bar", { f.login->viewBar(), QPoint(20, NewLoginViewController::kBarHeight / 2) } },
        };
        const auto [widget, at] = places.value(target);
        f.click(widget, at);
        f.clock().advance(NewLoginViewController::kPickerSlideMs);

        // Checked both ways: the bar is at its shown place exactly when the picker should stay.
        QCOMPARE(f.login->viewBar()->y() == shownBarY, pickerStays);
        QCOMPARE(f.login->currentCountryCode(), QStringLiteral("86"));
        QString seen;
        // Read in priority order: shared toast, then queued toast, then focus; empty when none
        // applies.
        if (!sharedToastText().isEmpty())
            seen = QStringLiteral("window toast ") + sharedToastText();
        else if (!queuedToastText().isEmpty())
            seen = QStringLiteral("queued toast ") + queuedToastText();
        else if (f.login->tfVerify()->hasFocus())
            seen = QStringLiteral("code field has the keyboard");
        QCOMPARE(seen, effect);
    }

    void quickSignInResult_data()
    {
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("sent");
        // The items in the form the screen reads them, a quoted token and a quoted userId joined
        // by an ampersand.
        const QString items = QStringLiteral("token=\"tk-9\"&userId=\"2088009\"");
        const auto memo = [](const QString& status, const QString& result) {
            return QVariantMap { { "memo", QVariantMap { { "ResultStatus", status }, { "result", result } } } };
        };
        // With no memo nothing is shown and nothing is sent.
        QTest::newRow("no memo") << QVariantMap { { "result", items } } << "" << false;
        QTest::newRow("cancelled") << memo("6001", items) << "支付宝登录失败" << false;
        // "tk&id" lacks the quoted token and userId, so it fails like a cancelled result.
        QTest::newRow("items too short") << memo("9000", "tk&id") << "支付宝登录失败" << false;
        QTest::newRow("success") << memo("9000", items) << "" << true;
    }

    // A successful result keeps the wallet user before the check goes out; the screen's own values stay.
    void quickSignInResult()
    {
        QFETCH(QVariantMap, object);
        QFETCH(QString, toast);
        QFETCH(bool, sent);
        Fixture f;
        QString storedWhenSent;
        // Reads the stored wallet user id at the moment the service receives the check, showing it
        // was stored before the request went out.
        QObject::connect(
            &f.service.service(), &LocalHttpService::requestReceived, &f.observer, [&](ServiceCommand cmd) {
                if (cmd == ServiceCommand::VerifyAliQuickLogin)
                    storedWhenSent = f.service.env().defaults().stringForKey(SignInStore::kAliPayLoginUserIdKey);
            });
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kQuickLoginResult, nullptr,
            { { AppNotifications::kAliLoginResultKey, quickResultUrl(object) } });
        QCOMPARE(queuedToastText(), toast);
        // The request is queued while the notification is handled, so the count is known right
        // away.
        QCOMPARE(f.service.engine().requestArray().size(), sent ? 1 : 0);
        if (!sent)
            return;
        QCOMPARE(ProgressHud::HUDForView(f.login)->labelText(), QStringLiteral("正在验证用户信息"));
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        const QVariantMap params = f.received(ServiceCommand::VerifyAliQuickLogin).value(0).params;
        QCOMPARE(params.value("token").toString(), QStringLiteral("tk-9"));
        QCOMPARE(params.value("userid").toString(), QStringLiteral("2088009"));
        QCOMPARE(storedWhenSent, QStringLiteral("2088009"));
        // The quick path leaves aliUid and aliToken empty; webSignInCheckedAfterASecond shows the
        // web path setting them.
        QVERIFY(f.login->aliUid().isEmpty());
        QVERIFY(f.login->aliToken().isEmpty());
    }

    // The memory held, with the wallet's user id of an earlier quick sign-in, is the earlier passenger's. A quick
    // sign-in of another passenger signs in, the memory changes hands as the signed-in session hands it over, and the
    // wallet's user id kept is the new passenger's own.
    void aQuickSignInKeepsTheNewPassengersWalletUserId()
    {
        Fixture f;
        // Counts how often the memory is forgotten; the observer below hands it over on each
        // passenger change, with the signed-in and kept uids from the notification.
        RecordingAddressMemory<AddressMemory> memory;
        NotificationCenter::defaultCenter()->addObserver(
            &f.observer, CnLoginInfo::kPassengerChangedNotification, [&memory](const Notification& n) {
                PassengerData(memory).handOver(n.userInfo.value(CnLoginInfo::kSignedInKey).toString(),
                    n.userInfo.value(CnLoginInfo::kKeptKey).toString());
            });
        UserDefaults& defaults = f.service.env().defaults();
        // Both the memory's owner 1001 and the stored wallet id 2088001 belong to the earlier
        // passenger.
        defaults.setObjectForKey(QStringLiteral("1001"), PassengerData::kOwnerKey);
        SignInStore::setAliLoginUserId(QStringLiteral("2088001"));
        f.service.service().setReply(
            ServiceCommand::VerifyAliQuickLogin, ScriptedReply::json(walletReply("t", "小王")));
        const QVariantMap result { { "memo",
            QVariantMap { { "ResultStatus", "9000" }, { "result", "token=\"tk-9\"&userId=\"2088009\"" } } } };
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kQuickLoginResult, nullptr,
            { { AppNotifications::kAliLoginResultKey, quickResultUrl(result) } });
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(f.service.env().loginInfo().uid(), QStringLiteral("3001"));
        // The memory was forgotten once as it changed hands to the signed-in 3001.
        QCOMPARE(memory.forgotten, 1);
        // The stored wallet id is now the new passenger's 2088009, not 2088001.
        QCOMPARE(defaults.stringForKey(SignInStore::kAliPayLoginUserIdKey), QStringLiteral("2088009"));
    }

    // The web page's values are checked a second later, under the HUD, and kept for a later sign-in.
    void webSignInCheckedAfterASecond()
    {
        Fixture f;
        // The HUD shows at once, but the check goes out only after kVerifyDelayMs.
        f.login->aliLoginSuccessWithToken(QStringLiteral("2088007"), QStringLiteral("tk-7"));
        QCOMPARE(ProgressHud::HUDForView(f.login)->labelText(), QStringLiteral("正在验证用户信息"));
        // One millisecond short of the delay nothing is sent; the last millisecond sends exactly
        // one request.
        f.clock().advance(NewLoginViewController::kVerifyDelayMs - 1);
        QVERIFY(f.service.engine().requestArray().isEmpty());
        f.clock().advance(1);
        QCOMPARE(f.service.engine().requestArray().size(), 1);
        // The web values stay on the screen, where binding later reads the user id.
        QCOMPARE(f.login->aliUid(), QStringLiteral("2088007"));
        QCOMPARE(f.login->aliToken(), QStringLiteral("tk-7"));
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // The HUD is removed once the answer arrives.
        QVERIFY(!ProgressHud::HUDForView(f.login));
    }

    void walletCheckReplies_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("bind");
        QTest::addColumn<QString>("toast");
        // A reply with a token signs in.
        QTest::newRow("a session") << walletReply("t", "小王") << true << false << "";
        // No token but a name: the screen switches to binding a number.
        QTest::newRow("no mobile bound yet") << walletReply("", "支付宝用户5678") << false << true << "";
        // Neither token nor name, and further down no result at all, both end in the failure
        // toast.
        QTest::newRow("no session, no name") << walletReply("", "") << false << false << "支付宝登录失败";
        QTest::newRow("no result") << QVariantMap { { "cmd", commandNumber(ServiceCommand::VerifyAliQuickLogin) } }
                                   << false << false << "支付宝登录失败";
    }

    void walletCheckReplies()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, signedIn);
        QFETCH(bool, bind);
        QFETCH(QString, toast);
        Fixture f;
        const QRect loginFrame = f.login->loginButton()->geometry();
        // The engine's delivery handler is called directly with null engine and tag.
        f.login->cnNetworkEngineDataReceivedTag(nullptr, reply, nullptr);
        QCOMPARE(f.posted, signedIn ? QStringList { AppNotifications::kLoginOk } : QStringList());
        QCOMPARE(queuedToastText(), toast);
        // The quick-login button is hidden only in bind mode.
        QCOMPARE(f.login->btnAliQuickLogin()->isHidden(), bind);
        if (!bind)
            return;
        QCOMPARE(f.login->fillName(), QStringLiteral("支付宝用户5678"));
        QCOMPARE(f.login->navigationItem()->title(), QStringLiteral("绑定手机号"));
        // The sign-in button now spans x 36 with width 249, keeping the y and height it had.
        QCOMPARE(f.login->loginButton()->geometry(), QRect(36, loginFrame.y(), 249, loginFrame.height()));
        QCOMPARE(f.login->loginButton()->title(Button::State::Normal), QStringLiteral("绑定手机号"));
        QCOMPARE(alertMessage(),
            QStringLiteral("绑定手机/您的支付宝账号尚未绑定手机号码，请输入您的手机号码，获取验证码后绑定"));
    }

    void bindCarriesWalletUser_data()
    {
        QTest::addColumn<bool>("fromWebPage");
        QTest::newRow("after the web sign-in") << true;
        QTest::newRow("after a quick sign-in result") << false;
    }

    // Binding sends the wallet user id only when the web sign-in of this screen gave one.
    void bindCarriesWalletUser()
    {
        QFETCH(bool, fromWebPage);
        Fixture f;
        if (fromWebPage)
            f.login->verifyAliQuickLoginAfterDelay({ { "quickLoginUserId", "2088007" }, { "quickLoginToken", "tk" } });
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // The bind reply fed directly puts the screen in bind mode with the wallet account's name
        // as its fill name.
        f.login->cnNetworkEngineDataReceivedTag(nullptr, walletReply("", "支付宝用户5678"), nullptr);
        const QString code = f.requestCode(kMainlandNumber);
        f.login->tfVerify()->setText(code);
        f.press(f.login->loginButton());
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        const QVariantMap params = f.received(ServiceCommand::StartUse).value(0).params;
        QCOMPARE(params.value("mob").toString(), QStringLiteral("86#13800138000"));
        QCOMPARE(params.value("aliuid").toString(), fromWebPage ? QStringLiteral("2088007") : QString());
        // When the screen has no wallet user id the key is absent, not merely empty.
        QCOMPARE(params.contains("aliuid"), fromWebPage);
        // A new passenger with the wallet account's name: the name is set, and the sign-in completes.
        QTRY_COMPARE_WITH_TIMEOUT(f.posted, QStringList { AppNotifications::kLoginOk }, kWaitMs);
        QCOMPARE(f.received(ServiceCommand::SetName).value(0).params.value("name").toString(),
            QStringLiteral("支付宝用户5678"));
    }

    void aSignInHereHoldsTheStoredSession_data()
    {
        QTest::addColumn<QString>("place");
        // What the service answers the sign-in sent, once the stored session is held; when empty, no answer comes
        // before the screen closes.
        QTest::addColumn<QVariantMap>("answer");
        // Whether that answer ends the sign-in, so that the stored session is taken with the screen still open.
        QTest::addColumn<bool>("takenOnAnswer");
        // Whether the desktop locks the keyring and unlocks it again while the session is held: the keychain answers
        // again, and the session stays held.
        QTest::addColumn<bool>("relocked");
        // Rows with an empty answer hold the reply until the screen closes.
        QTest::newRow("a code asked") << "code" << QVariantMap() << false << false;
        QTest::newRow("the sign-in sent") << "sign-in" << QVariantMap() << false << false;
        QTest::newRow("the wallet's web sign-in") << "wallet page" << QVariantMap() << false << false;
        QTest::newRow("the wallet's quick sign-in") << "wallet result" << QVariantMap() << false << false;
        QTest::newRow("a number asked for the wallet account") << "bind" << QVariantMap() << false << false;
        const auto refused = [](ServiceCommand cmd, qint64 code, const QString& msg) {
            return QVariantMap { { "cmd", commandNumber(cmd) }, { "code", code }, { "msg", msg } };
        };
        // Code 0 but a result with only a token and no pid.
        QTest::newRow("the sign-in answered without a usable account")
            << "sign-in"
            << QVariantMap { { "cmd", commandNumber(ServiceCommand::StartUse) }, { "code", 0 },
                   { "result", QVariantMap { { "token", "t-3001" } } } }
            << true << false;
        QTest::newRow("the sign-in refused")
            << "sign-in" << refused(ServiceCommand::StartUse, 1004, "wrong code") << true << false;
        // The same refusal, but after a code was asked here, so the stored session is not taken on
        // it.
        QTest::newRow("the sign-in refused after a code asked")
            << "code, then sign-in" << refused(ServiceCommand::StartUse, 1004, "wrong code") << false << false;
        QTest::newRow("the wallet's sign-in refused")
            << "wallet page" << refused(ServiceCommand::VerifyAliQuickLogin, 1002, "wallet token not accepted") << true
            << false;
        // A wallet reply with no token and no name is not a verified sign-in.
        QTest::newRow("the wallet's sign-in not verified")
            << "wallet result" << walletReply(QString(), QString()) << true << false;
        // Rows where the keyring is locked and unlocked while the session is held.
        QTest::newRow("a code asked, the keyring locked and unlocked meanwhile")
            << "code" << QVariantMap() << false << true;
        QTest::newRow("the sign-in refused, the keyring locked and unlocked meanwhile")
            << "sign-in" << refused(ServiceCommand::StartUse, 1004, "wrong code") << true << true;
    }

    // Whatever the passenger began here (a code asked, a sign-in sent, the wallet's sign-in, a number to bind asked
    // for), the stored session that the keychain gives meanwhile signs nobody in and closes nothing, nor does the
    // keychain answering again; once the passenger closes the screen without signing in, it is taken. A sign-in that
    // fails takes it at once, unless a code was asked here: the passenger may type the code again.
    void aSignInHereHoldsTheStoredSession()
    {
        QFETCH(QString, place);
        QFETCH(QVariantMap, answer);
        QFETCH(bool, takenOnAnswer);
        QFETCH(bool, relocked);
        Fixture f;
        TestEnvironment& env = f.service.env();
        // The keychain starts reading the stored session of 1001 but gives it only when answerHeld
        // is called.
        f.service.startReadingAStoredSession(QStringLiteral("1001"));
        // The sign-in row expects a StartUse reply, every other place a wallet reply.
        const QVariantMap session = place == "sign-in" ? signInReply(QStringLiteral("小王"))
                                                       : walletReply(QStringLiteral("t"), QStringLiteral("小王"));
        // A held reply waits in the service until releaseHeld; the bind row's wallet check is
        // answered at once with the bind reply so the screen enters bind mode.
        ScriptedReply held = ScriptedReply::json(answer.isEmpty() ? session : answer);
        held.hold = true;
        f.service.service().setReply(ServiceCommand::StartUse, held);
        f.service.service().setReply(ServiceCommand::VerifyAliQuickLogin,
            place == "bind" ? ScriptedReply::json(walletReply(QString(), QStringLiteral("支付宝用户5678"))) : held);
        if (place == "code") {
            f.enter(kMainlandNumber);
            f.click(f.login->getVerifyButton());
        } else if (place == "code, then sign-in") {
            QVERIFY(!f.requestCode(kMainlandNumber).isEmpty());
            // The code request's HUD is gone before the passenger can press the button.
            f.clock().advance(ProgressHud::kFadeMs);
            f.login->tfVerify()->setText(QStringLiteral("1234"));
            f.click(f.login->loginButton());
        } else if (place == "sign-in") {
            f.enter(kMainlandNumber, QStringLiteral("1234"));
            f.click(f.login->loginButton());
        } else if (place == "wallet result") {
            const QVariantMap success { { "memo",
                QVariantMap { { "ResultStatus", "9000" }, { "result", "token=\"tk-9\"&userId=\"2088009\"" } } } };
            NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kQuickLoginResult, nullptr,
                { { AppNotifications::kAliLoginResultKey, quickResultUrl(success) } });
        } else {
            // The wallet page and bind rows both come here: the web values, then the verify delay
            // so the check goes out.
            f.login->aliLoginSuccessWithToken(QStringLiteral("2088007"), QStringLiteral("tk-7"));
            f.clock().advance(NewLoginViewController::kVerifyDelayMs);
        }
        // Waits until the one request is held in the service, or until nothing is outstanding, as
        // with a code request or the bind check.
        QTRY_VERIFY_WITH_TIMEOUT(f.service.service().heldCount() == 1 || f.answered(), kWaitMs);
        if (place == "bind")
            QTRY_VERIFY_WITH_TIMEOUT(f.login->btnAliQuickLogin()->isHidden(), kWaitMs);

        // The keychain now answers at once and answers the held read: the session is held with the
        // flag true.
        env.keychain().setAnswering(MemoryKeychain::Answering::AtOnce);
        env.keychain().answerHeld();
        QCOMPARE(env.loginInfo().sessionState(), SessionLife::State({ SessionLife::Session::Held, true }));
        // The session signs nobody in and the screen stays open.
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(!f.signInClosed());
        if (relocked) {
            // The keyring cycle makes the keychain answer again; the state and the open screen are
            // unchanged.
            env.lockAndUnlockKeyring();
            QCOMPARE(env.loginInfo().sessionState(), SessionLife::State({ SessionLife::Session::Held, true }));
            QVERIFY(!f.signInClosed());
        }

        // For rows with an answer the held reply is released; a failing sign-in takes 1001 at once
        // and posts the stored-session notification, except after a code was asked here; the
        // stored uid stays 1001 and the screen stays open either way.
        if (!answer.isEmpty()) {
            QCOMPARE(f.service.service().heldCount(), 1);
            f.service.service().releaseHeld();
            QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
            QCOMPARE(env.loginInfo().uid(), takenOnAnswer ? QStringLiteral("1001") : QString());
            QCOMPARE(f.posted,
                takenOnAnswer ? QStringList { CnLoginInfo::kSignedInWithStoredSessionNotification } : QStringList());
            QCOMPARE(CnLoginInfo::storedSessionUid(), QStringLiteral("1001"));
            QVERIFY(!f.signInClosed());
        }

        // Closing without signing in: after the dismissal time session 1001 is taken with its
        // token, and the stored-session notification is the only one posted, once.
        f.login->cancel();
        f.clock().advance(ViewController::kPresentationMs);
        QTRY_COMPARE_WITH_TIMEOUT(env.loginInfo().uid(), QStringLiteral("1001"), kWaitMs);
        QCOMPARE(env.loginInfo().token(), QStringLiteral("t-1001"));
        QCOMPARE(f.posted, QStringList { CnLoginInfo::kSignedInWithStoredSessionNotification });
    }

    void cancelCloses()
    {
        Fixture f;
        // cancel dismisses the screen; after the presentation time it is gone and nothing was
        // announced.
        f.login->cancel();
        f.clock().advance(ViewController::kPresentationMs);
        QVERIFY(f.signInClosed());
        QVERIFY(f.posted.isEmpty());
    }
};

// Builds the application and runs every private slot of the test class; the moc include after it
// is there because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNewLoginViewController)
#include "tst_newloginviewcontroller.moc"
