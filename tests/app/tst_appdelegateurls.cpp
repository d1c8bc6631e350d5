/*
 * Tests how the app delegate routes opened URLs and handles the wallet sign-in reply. Each test
 * builds a Fixture that launches the app against the local test service, records the notifications
 * it posts and waits until the start-up requests are answered. The test then opens a URL, or calls
 * doAliWalletLoginResponse or saveLoginInfo directly. It checks the stored account, the HUD,
 * pending requests, push connections, toasts and the presented sign-in screen. Tests that need a
 * particular service reply script it with answerWalletSignInWith or setReply before the URL is
 * opened.
 */
#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/HomeScreen.h"
#include "app/NewLoginViewController.h"
#include "app/RideServices.h"
#include "app/SignInStore.h"
#include "app/UrlCallbackRoute.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnToastView.h"
#include "platform/AppSettings.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/WalletClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "tests/app/AppStandIns.h"
#include "tests/app/PlainRide.h"

#include <QRegularExpression>
#include <QTest>

using namespace lantu;

namespace {

// Upper bound in milliseconds for every asynchronous wait in this file.
constexpr int kWaitMs = 5000;
const QString kMobile = QStringLiteral("13800138000");
// Its query fields reach the service renamed, as dispatch checks: the user id as aliuid, the auth
// code as authcode and the app id as appid.
const QString kSignInUrl = QStringLiteral("QeltAliCall://login?app_id=2021&version=1.0&alipay_client_version=9.9"
                                          "&alipay_user_id=2088000012345678&auth_code=ac-1");

// The launched app (past its guide) with the local test service, a push server, and every outside kit
// on a stand-in; what the app posts is written down.
struct Fixture : AppStandIns
{
    // Installed as the process-wide wallet client in the constructor and removed again in the
    // destructor.
    WalletClient wallet;
    PlainRide ride;
    // Held by pointer so the destructor can destroy the delegate before the wallet instance is
    // cleared.
    std::unique_ptr<AppDelegate> delegate;
    // Context object for the notification subscriptions made in the constructor.
    QObject observer;
    // Every notification posted under the three watched names, in posting order; dispatch and
    // failures count it.
    QList<Notification> posted;
    // The start-up's own requests are answered.
    bool started = false;

    // With signedIn, the account with uid 1001 and token t-1001 is stored before launch, so the
    // app starts signed in. Guides are closed before launch so start-up goes past them.
    explicit Fixture(bool signedIn)
    {
        WalletClient::setInstance(&wallet);
        for (const QString& name :
            { AppNotifications::kQuickLoginResult, AppNotifications::kPayResult, AppNotifications::kInvalidToken }) {
            // Subscriptions are made before launch, so notifications posted during start-up are
            // recorded too.
            NotificationCenter::defaultCenter()->addObserver(
                &observer, name, [this](const Notification& n) { posted.append(n); });
        }
        CnLoginInfo& account = service.env().loginInfo();
        account.load();
        if (signedIn) {
            service.signInAndKeep(QStringLiteral("1001"), QStringLiteral("t-1001"), 3, kMobile);
        }
        CnHelper::closeGuides();
        delegate = std::make_unique<AppDelegate>(&ride);
        application.launch(delegate.get());
        // False if start-up requests were still pending after kWaitMs; dispatch asserts it before
        // opening a URL.
        started = QTest::qWaitFor([this] { return answered(); }, kWaitMs);
    }
    ~Fixture()
    {
        // Teardown is the reverse of setup: the delegate goes first, then the wallet instance it
        // was launched with.
        delegate.reset();
        WalletClient::setInstance(nullptr);
    }

    // Returns the delegate's own answer; the annotation is always an empty QVariant.
    bool open(const QString& url, const QString& source)
    {
        return delegate->applicationOpenURLSourceApplicationAnnotation(&application, QUrl(url), source, QVariant());
    }
    // True when the test service holds no pending request of any command, not only sign-in.
    bool answered() { return service.engine().requestArray().isEmpty(); }
    QList<ReceivedRequest> received(ServiceCommand cmd) { return service.service().receivedCommand(cmd); }
    // Null when no HUD is on the delegate's window, so tests use non-null to mean the HUD is still
    // showing.
    ProgressHud* hud() { return ProgressHud::HUDForView(delegate->window()); }
    CnLoginInfo& account() { return service.env().loginInfo(); }
    // Gives the sign-in controller only when the root's presented controller is a navigation
    // controller whose top is a NewLoginViewController; otherwise null.
    NewLoginViewController* presentedSignIn()
    {
        auto* navigation
            = qobject_cast<NavigationController*>(delegate->window()->rootViewController()->presentedViewController());
        return navigation ? qobject_cast<NewLoginViewController*>(navigation->topViewController()) : nullptr;
    }
    // Scripts a code 0 reply that carries result as its payload; it must be set before the URL is
    // opened or the reply is missed.
    void answerWalletSignInWith(const QVariantMap& result)
    {
        service.service().setReply(ServiceCommand::AliWalletCallbackLogin,
            ScriptedReply::code(ServiceCommand::AliWalletCallbackLogin, 0, {}, result));
    }
};

// Builds a wallet reply with pid 2001, idx 5 and the given token. The passengerinfo record holds
// mob and name and is left out when withRecord is false, so the mobile is then ignored.
QVariantMap walletResult(const QString& mobile, const QString& token, bool withRecord = true)
{
    QVariantMap result { { "pid", "2001" }, { "idx", 5 }, { "token", token } };
    if (withRecord)
        result.insert("passengerinfo", QVariantMap { { "mob", mobile }, { "name", "支付宝用户5678" } });
    return result;
}

// Empty when nothing is queued, so an expected empty toast in failures means no toast was shown.
QString queuedToastText()
{
    const QList<CnToastView*> toasts = CnToastView::queuedToasts();
    return toasts.isEmpty() ? QString() : toasts.last()->textLabel()->text();
}

} // namespace

class TestAppDelegateUrls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Outcome tags: "10044" shows the HUD and leaves one request pending; "quick" and "pay" post
    // one notification; "messenger" and "share" reach those kits; empty means nothing happens. For
    // example, the payment URL from the wallet gives "pay", from an unknown source nothing.
    void dispatch_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("outcome");

        const QString wallet = UrlCallbackRoute::kWalletApp;
        const QString payment = UrlCallbackRoute::kPaymentApp;
        // The query is percent-encoded JSON; for pay, its ResultStatus is expected to come back as
        // statusCode 9000.
        const QString quick = QStringLiteral("QeltAliLogin://result?%7B%22memo%22%3A%7B%7D%7D");
        const QString pay
            = QStringLiteral("QeltAliPay://safepay?%7B%22memo%22%3A%7B%22ResultStatus%22%3A%229000%22%7D%7D");
        QTest::newRow("wallet sign-in from the wallet") << kSignInUrl << wallet << "10044";
        QTest::newRow("wallet sign-in, source unknown") << kSignInUrl << ""
                                                        << "";
        QTest::newRow("wallet sign-in from another app") << kSignInUrl << "com.other.app"
                                                         << "";
        QTest::newRow("quick sign-in result") << quick << ""
                                              << "quick";
        QTest::newRow("payment from the payment client") << pay << payment << "pay";
        QTest::newRow("payment from the wallet") << pay << wallet << "pay";
        QTest::newRow("payment, source unknown") << pay << ""
                                                 << "";
        QTest::newRow("payment from another app") << pay << "com.other.app"
                                                  << "";
        // The messenger scheme is assembled at compile time from LANTU_MESSENGER_ID.
        QTest::newRow("messenger") << QStringLiteral(LANTU_MESSENGER_ID) + "://pay/?returnKey=1"
                                   << ""
                                   << "messenger";
        QTest::newRow("share kit") << QStringLiteral("sina." LANTU_SHARE_KEY "://response?x=1") << ""
                                   << "share";
        // Same share prefix but a key other than LANTU_SHARE_KEY, so the share kit is not called.
        QTest::newRow("share kit of another key") << "sina.0000://response"
                                                  << ""
                                                  << "";
        // The scheme matches the quick sign-in one, but without "://" nothing is routed.
        QTest::newRow("no '://'") << "QeltAliLogin:result"
                                  << ""
                                  << "";
        QTest::newRow("other scheme") << "https://example.com/" << wallet << "";
    }

    // Every URL is answered with yes; only the wallet's own applications reach the wallet's schemes.
    void dispatch()
    {
        QFETCH(QString, url);
        QFETCH(QString, source);
        QFETCH(QString, outcome);
        Fixture f(false);
        QVERIFY(f.started);
        // Launch may already have called the messenger, so only calls made after this count are
        // compared.
        const int messengerCalls = int(f.messenger.calls().size());
        // The delegate answers true for every row, including the ones that are ignored.
        QVERIFY(f.open(url, source));
        QCOMPARE(f.hud() != nullptr, outcome == "10044");
        // Right after open, the wallet sign-in row leaves exactly one request pending and every
        // other row none.
        QCOMPARE(f.service.engine().requestArray().size(), outcome == "10044" ? 1 : 0);
        QCOMPARE(f.posted.size(), outcome == "quick" || outcome == "pay" ? 1 : 0);
        QCOMPARE(f.messenger.calls().size() - messengerCalls, outcome == "messenger" ? 1 : 0);
        QCOMPARE(f.share.calls().contains("handleOpenURL"), outcome == "share");
        if (outcome == "quick") {
            QCOMPARE(f.posted.first().name, AppNotifications::kQuickLoginResult);
            QCOMPARE(f.posted.first().userInfo.value(AppNotifications::kAliLoginResultKey).toUrl(), QUrl(url));
        } else if (outcome == "pay") {
            QCOMPARE(f.posted.first().name, AppNotifications::kPayResult);
            const QVariantMap result = f.posted.first().userInfo.value(AppNotifications::kPayResultKey).toMap();
            QCOMPARE(result.value("statusCode").toString(), QStringLiteral("9000"));
        } else if (outcome == "10044") {
            QCOMPARE(f.hud()->labelText(), QStringLiteral("正在登录岚途打车，请稍候"));
            // No reply is scripted here; the wait only lets the request go out so its parameters
            // can be read.
            QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
            const QVariantMap params = f.received(ServiceCommand::AliWalletCallbackLogin).value(0).params;
            QCOMPARE(params.value("aliuid").toString(), QStringLiteral("2088000012345678"));
            QCOMPARE(params.value("authcode").toString(), QStringLiteral("ac-1"));
            QCOMPARE(params.value("appid").toString(), QStringLiteral("2021"));
        }
    }

    // Signed out, a wallet account with a mobile number signs in at once.
    void signedOutSwitchesToTheWalletAccount()
    {
        Fixture f(false);
        f.answerWalletSignInWith(walletResult(kMobile, QStringLiteral("t-2001")));
        f.open(kSignInUrl, UrlCallbackRoute::kWalletApp);
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        // Advances the clock by the fade time so the HUD's removal completes before its absence is
        // checked.
        f.service.env().scheduler().advance(ProgressHud::kFadeMs);
        QVERIFY(!f.hud());
        QCOMPARE(f.account().uid(), QStringLiteral("2001"));
        QCOMPARE(f.account().token(), QStringLiteral("t-2001"));
        QCOMPARE(f.account().mobile(), kMobile);
        QCOMPARE(SignInStore::lastMobile(), kMobile);
        QVERIFY(!f.presentedSignIn());
    }

    // Signed out, a wallet account without a mobile number finishes on the sign-in screen, named.
    void signedOutWithoutMobileOpensTheSignInScreen()
    {
        Fixture f(false);
        // Empty mobile and token but a named record: the sign-in screen opens filled with the name
        // and an empty mobile.
        f.answerWalletSignInWith(walletResult(QString(), QString()));
        f.open(kSignInUrl, UrlCallbackRoute::kWalletApp);
        QTRY_VERIFY_WITH_TIMEOUT(f.presentedSignIn(), kWaitMs);
        QCOMPARE(f.presentedSignIn()->fillName(), QStringLiteral("支付宝用户5678"));
        QVERIFY(f.presentedSignIn()->fillMobile().isEmpty());
        QVERIFY(f.account().uid().isEmpty());
    }

    void signedOutWithoutRecordStaysSignedOut()
    {
        Fixture f(false);
        // The record is left out, so nothing is stored even though a mobile and token are given.
        f.answerWalletSignInWith(walletResult(kMobile, QStringLiteral("t"), false));
        f.open(kSignInUrl, UrlCallbackRoute::kWalletApp);
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QVERIFY(f.account().uid().isEmpty());
        QVERIFY(!f.presentedSignIn());
    }

    // Signed in with the same number: the new session is kept and the push channel opens again with it.
    void signedInSameMobileKeepsTheNewSession()
    {
        Fixture f(true);
        // Waits for the start-up connection; a second connection later shows the channel reopened
        // with the new token.
        QTRY_COMPARE_WITH_TIMEOUT(f.pushServer.connectionCount(), 1, kWaitMs);
        // Calls the reply handler directly, skipping the URL and the service.
        f.delegate->doAliWalletLoginResponse(walletResult(kMobile, QStringLiteral("t-new")));
        QCOMPARE(f.account().token(), QStringLiteral("t-new"));
        // The uid becomes the wallet's 2001 although 1001 was signed in, because the mobile
        // numbers match.
        QCOMPARE(f.account().uid(), QStringLiteral("2001"));
        QTRY_COMPARE_WITH_TIMEOUT(f.pushServer.connectionCount(), 2, kWaitMs);
    }

    // Each row breaks one condition of the same-number case: the token, the number or the record.
    void signedInChangesNothing_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::newRow("no token") << walletResult(kMobile, QString());
        QTest::newRow("another number") << walletResult(QStringLiteral("13900139000"), QStringLiteral("t-new"));
        QTest::newRow("no number") << walletResult(QString(), QStringLiteral("t-new"));
        QTest::newRow("no record") << walletResult(kMobile, QStringLiteral("t-new"), false);
    }

    void signedInChangesNothing()
    {
        QFETCH(QVariantMap, result);
        Fixture f(true);
        f.delegate->doAliWalletLoginResponse(result);
        QCOMPARE(f.account().uid(), QStringLiteral("1001"));
        QCOMPARE(f.account().token(), QStringLiteral("t-1001"));
        QVERIFY(!f.presentedSignIn());
    }

    // Unusable pids: missing, containing characters other than letters and digits, or empty.
    void unusableAccountStoresNothing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariant>("pid");
        QTest::newRow("signed out, no pid") << false << QVariant();
        QTest::newRow("signed out, pid not letters and digits") << false << QVariant("../2001");
        QTest::newRow("signed in, same number, no pid") << true << QVariant();
        QTest::newRow("signed in, same number, empty pid") << true << QVariant("");
    }

    // A wallet result without a usable account fails: nobody is signed in and the push channel stays as it was.
    void unusableAccountStoresNothing()
    {
        QFETCH(bool, signedIn);
        QFETCH(QVariant, pid);
        Fixture f(signedIn);
        if (signedIn)
            QTRY_COMPARE_WITH_TIMEOUT(f.pushServer.connectionCount(), 1, kWaitMs);
        QVariantMap result = walletResult(kMobile, QStringLiteral("t-2001"));
        // Inserting an invalid QVariant replaces the pid with a null value rather than removing
        // the key.
        result.insert("pid", pid);
        // QTest fails the test if this warning is not logged, so the handler must log it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without a usable account"));
        f.delegate->doAliWalletLoginResponse(result);
        QCOMPARE(queuedToastText(), QStringLiteral("登录失败"));
        QCOMPARE(f.account().uid(), signedIn ? QStringLiteral("1001") : QString());
        QCOMPARE(f.account().token(), signedIn ? QStringLiteral("t-1001") : QString());
        // Signed out, no connection was ever opened, so the count stays 0.
        QCOMPARE(f.pushServer.connectionCount(), signedIn ? 1 : 0);
    }

    // Codes 1002 and -3 come from the service; the 503 row is a raw text reply. Only 1002 queues
    // the failure toast, and only -3 posts the invalid-token notification.
    void failures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("invalidToken");
        QTest::newRow("refused") << ScriptedReply::code(ServiceCommand::AliWalletCallbackLogin, 1002) << "登录失败"
                                 << false;
        QTest::newRow("network trouble") << ScriptedReply::raw("down", "text/plain", 503) << "" << false;
        QTest::newRow("session rejected")
            << ScriptedReply::code(ServiceCommand::AliWalletCallbackLogin, -3) << "" << true;
    }

    // Every failure takes the HUD away, network trouble included.
    void failures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, toast);
        QFETCH(bool, invalidToken);
        Fixture f(false);
        f.service.service().setReply(ServiceCommand::AliWalletCallbackLogin, reply);
        f.open(kSignInUrl, UrlCallbackRoute::kWalletApp);
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        f.service.env().scheduler().advance(ProgressHud::kFadeMs);
        QVERIFY(!f.hud());
        QCOMPARE(queuedToastText(), toast);
        // Here posted can only hold kInvalidToken, since nothing else sends a quick or pay result.
        QCOMPARE(f.posted.size(), invalidToken ? 1 : 0);
        QVERIFY(f.account().uid().isEmpty());
    }

    // Calls saveLoginInfo directly: record fields title, credit and taxicount are copied, the
    // password set beforehand is cleared, and the country code becomes 86 though the reply has
    // none.
    void saveLoginInfo()
    {
        Fixture f(false);
        f.account().setPassword(QStringLiteral("secret"));
        QVariantMap result = walletResult(kMobile, QStringLiteral("t-2001"));
        QVariantMap record = result.value("passengerinfo").toMap();
        record.insert("title", "金卡");
        record.insert("credit", 80);
        record.insert("taxicount", 12);
        result.insert("passengerinfo", record);
        f.delegate->saveLoginInfo(result);
        QCOMPARE(f.account().uid(), QStringLiteral("2001"));
        QCOMPARE(f.account().idxValue(), 5);
        QCOMPARE(f.account().token(), QStringLiteral("t-2001"));
        QCOMPARE(f.account().mobile(), kMobile);
        QVERIFY(f.account().password().isEmpty());
        QCOMPARE(f.account().title(), QStringLiteral("金卡"));
        QCOMPARE(f.account().credit().toInt(), 80);
        QCOMPARE(f.account().taxiCount().toInt(), 12);
        QCOMPARE(f.account().personInfo()->value("countrycode").toString(), QStringLiteral("86"));
        QCOMPARE(SignInStore::lastMobile(), kMobile);
    }
};

// QTEST_MAIN gives a GUI application object, which the windows and views here need.
QTEST_MAIN(TestAppDelegateUrls)
#include "tst_appdelegateurls.moc"
