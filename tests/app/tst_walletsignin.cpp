#include "app/UrlCallbackRoute.h"
#include "app/WalletQuickSignIn.h"
#include "app/WalletSignInResult.h"
#include "app/WalletWebSignIn.h"
#include "platform/Json.h"
#include "platform/WalletClient.h"

#include <QTest>
#include <QUrl>

using namespace lantu;

namespace {

const QString kMessenger = QStringLiteral("wx3f8a61c2d94b07e5");
const QString kShareKey = QStringLiteral("5e0c1a7b93d24f68a1c4e2b7");
const QString kReturn = QStringLiteral("http://ret.example:8080/wallet/return.htm?from=gateway");

// A URL the wallet opens: its query is the JSON text, percent-escaped.
QUrl walletUrl(const QString& scheme, const QVariantMap& object)
{
    return QUrl(scheme + QStringLiteral("://result?")
            + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(Json::serialize(object)))),
        QUrl::StrictMode);
}

QVariantMap memo(const QVariant& status, const QString& result)
{
    return { { QStringLiteral("memo"),
        QVariantMap { { QStringLiteral("ResultStatus"), status }, { QStringLiteral("result"), result } } } };
}

QVariantMap walletResult(const QVariant& passengerInfo, const QString& token)
{
    QVariantMap result { { QStringLiteral("pid"), QStringLiteral("2001") }, { QStringLiteral("token"), token } };
    if (passengerInfo.isValid())
        result.insert(QStringLiteral("passengerinfo"), passengerInfo);
    return result;
}

QVariantMap person(const QString& mobile, const QString& name = QStringLiteral("小王"))
{
    return { { QStringLiteral("mob"), mobile }, { QStringLiteral("name"), name } };
}

} // namespace

class TestWalletSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fields in the gateway's order; the return addresses escaped as query values, the sign in full.
    void gatewayAddress()
    {
        const QVariantMap param {
            { QStringLiteral("signtype"), QStringLiteral("RSA") },
            { QStringLiteral("service"), QStringLiteral("user.auth.quick.login") },
            { QStringLiteral("partnerid"), QStringLiteral("2088100000000001") },
            { QStringLiteral("returnurl"), QStringLiteral("http://ret.example/r.htm?a=1&b=2") },
            { QStringLiteral("returnfurl"), QStringLiteral("http://ret.example/f.htm") },
            { QStringLiteral("sign"), QStringLiteral("ab+c/d==") },
        };
        QCOMPARE(WalletWebSignIn::gatewayAddress(QStringLiteral("https://gw.example/"), param),
            QStringLiteral("https://gw.example/gateway.do?sign_type=RSA&service=user.auth.quick.login"
                           "&partner=2088100000000001&return_url=http%3A%2F%2Fret.example%2Fr.htm%3Fa%3D1%26b%3D2"
                           "&return_url_failed=http%3A%2F%2Fret.example%2Ff.htm&_input_charset=utf-8"
                           "&sign=ab%2Bc%2Fd%3D%3D"));
    }

    void escape_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");

        QTest::newRow("reserved characters") << "!*'();:@&=+$,/?%#[]"
                                             << "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D";
        QTest::newRow("letters, digits and -._~") << "Az09-._~"
                                                  << "Az09-._~";
        QTest::newRow("space and quotes") << "a b\"c"
                                          << "a%20b%22c";
        QTest::newRow("UTF-8") << "签名"
                               << "%E7%AD%BE%E5%90%8D";
    }

    void escape()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(WalletWebSignIn::escape(value), escaped);
    }

    void isReturnPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("returnUrl");
        QTest::addColumn<bool>("matches");

        QTest::newRow("the return address") << kReturn << kReturn << true;
        QTest::newRow("with the gateway's own query")
            << "http://ret.example:8080/wallet/return.htm?from=gateway&ticket=1" << kReturn << true;
        QTest::newRow("a path below it") << "http://ret.example:8080/wallet/return.htm/done" << kReturn << true;
        QTest::newRow("upper-case host") << "http://RET.example:8080/wallet/return.htm" << kReturn << true;
        QTest::newRow("the standard port written out") << "http://ret.example:80/r.htm"
                                                       << "http://ret.example/r.htm" << true;
        QTest::newRow("another path") << "http://ret.example:8080/wallet/failed.htm" << kReturn << false;
        QTest::newRow("another host") << "http://evil.example:8080/wallet/return.htm" << kReturn << false;
        QTest::newRow("another port") << "http://ret.example:8081/wallet/return.htm" << kReturn << false;
        QTest::newRow("another scheme") << "https://ret.example:8080/wallet/return.htm" << kReturn << false;
        QTest::newRow("the address inside another page's query")
            << "https://gw.example/gateway.do?return_url=" + kReturn << kReturn << false;
        QTest::newRow("the address as user information")
            << "http://ret.example:8080@evil.example/wallet/return.htm" << kReturn << false;
        QTest::newRow("empty return address") << kReturn << "" << false;
        QTest::newRow("return address without host") << "http://ret.example/r.htm"
                                                     << "r.htm" << false;
    }

    void isReturnPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, returnUrl);
        QFETCH(bool, matches);
        QCOMPARE(WalletWebSignIn::isReturnPage(QUrl(page), returnUrl), matches);
    }

    void valueForKey_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("userId");

        QTest::newRow("both") << "<div>login_token=abc;user_id=2088;</div>"
                              << "abc"
                              << "2088";
        QTest::newRow("searched apart, from the start") << "user_id=2088;x login_token=abc;"
                                                        << "abc"
                                                        << "2088";
        QTest::newRow("the skipped character is any") << "login_token:abc; user_id\"2088\";"
                                                      << "abc"
                                                      << "2088\"";
        QTest::newRow("no user id") << "login_token=abc;"
                                    << "abc"
                                    << "";
        QTest::newRow("no ';' after the key") << "a;login_token=abc user_id=1"
                                              << ""
                                              << "";
        QTest::newRow("';' right after the key") << "login_token;user_id=7;"
                                                 << ""
                                                 << "7";
        QTest::newRow("up to the first ';'") << "login_token=a;b;user_id=1;2;"
                                             << "a"
                                             << "1";
        QTest::newRow("the first occurrence") << "login_token=a;login_token=b;user_id=1;"
                                              << "a"
                                              << "1";
        QTest::newRow("case matters") << "LOGIN_TOKEN=abc;USER_ID=1;"
                                      << ""
                                      << "";
        QTest::newRow("empty page") << ""
                                    << ""
                                    << "";
    }

    void valueForKey()
    {
        QFETCH(QString, html);
        QFETCH(QString, token);
        QFETCH(QString, userId);
        QCOMPARE(WalletWebSignIn::valueForKey(html, WalletWebSignIn::kTokenKey), token);
        QCOMPARE(WalletWebSignIn::valueForKey(html, WalletWebSignIn::kUserIdKey), userId);
    }

    void quickResult_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("userId");

        const int none = int(WalletQuickSignIn::Result::Kind::NoResult);
        const int failed = int(WalletQuickSignIn::Result::Kind::Failed);
        const int succeeded = int(WalletQuickSignIn::Result::Kind::Succeeded);
        const QString good = QStringLiteral("token=\"tk-1\"&userId=\"2088001\"&other=\"x\"");
        QTest::newRow("success") << walletUrl("QeltAliLogin", memo("9000", good)) << succeeded << "tk-1"
                                 << "2088001";
        QTest::newRow("status as a number") << walletUrl("QeltAliLogin", memo(9000, good)) << succeeded << "tk-1"
                                            << "2088001";
        QTest::newRow("no memo") << walletUrl("QeltAliLogin", { { "result", good } }) << none << ""
                                 << "";
        QTest::newRow("no query") << QUrl("qeltalilogin://result") << none << ""
                                  << "";
        QTest::newRow("no JSON") << QUrl("qeltalilogin://result?memo=1") << none << ""
                                 << "";
        QTest::newRow("cancelled") << walletUrl("QeltAliLogin", memo("6001", good)) << failed << ""
                                   << "";
        QTest::newRow("no status") << walletUrl("QeltAliLogin", { { "memo", QVariantMap() } }) << failed << ""
                                   << "";
        QTest::newRow("one item") << walletUrl("QeltAliLogin", memo("9000", "token=\"tk-1\"")) << failed << ""
                                  << "";
        QTest::newRow("empty result") << walletUrl("QeltAliLogin", memo("9000", "")) << failed << ""
                                      << "";
        QTest::newRow("items too short") << walletUrl("QeltAliLogin", memo("9000", "tok&uid")) << failed << ""
                                         << "";
        QTest::newRow("empty token") << walletUrl("QeltAliLogin", memo("9000", "token=\"\"&userId=\"2088001\""))
                                     << failed << ""
                                     << "";
        QTest::newRow("user id one character short")
            << walletUrl("QeltAliLogin", memo("9000", "token=\"tk\"&userId=\"")) << failed << ""
            << "";
    }

    void quickResult()
    {
        QFETCH(QUrl, url);
        QFETCH(int, kind);
        QFETCH(QString, token);
        QFETCH(QString, userId);
        const WalletQuickSignIn::Result result = WalletQuickSignIn::parse(url);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.token, token);
        QCOMPARE(result.userId, userId);
    }

    void route_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("route");

        using Route = UrlCallbackRoute::Route;
        const QString wallet = UrlCallbackRoute::kWalletApp;
        const QString payment = UrlCallbackRoute::kPaymentApp;
        QTest::newRow("sign-in from the wallet")
            << "QeltAliCall://login?auth_code=1" << wallet << int(Route::WalletSignIn);
        QTest::newRow("sign-in, lower-case scheme")
            << "qeltalicall://login?auth_code=1" << wallet << int(Route::WalletSignIn);
        QTest::newRow("sign-in from the payment client") << "QeltAliCall://login" << payment << int(Route::Ignore);
        QTest::newRow("sign-in from another app") << "QeltAliCall://login"
                                                  << "com.other.app" << int(Route::Ignore);
        QTest::newRow("sign-in, source unknown") << "QeltAliCall://login"
                                                 << "" << int(Route::Ignore);
        QTest::newRow("quick result, source unknown") << "QeltAliLogin://result?x"
                                                      << "" << int(Route::QuickSignInResult);
        QTest::newRow("quick result from another app") << "QeltAliLogin://result?x"
                                                       << "com.other.app" << int(Route::QuickSignInResult);
        QTest::newRow("payment from the payment client")
            << "QeltAliPay://safepay?x" << payment << int(Route::PaymentResult);
        QTest::newRow("payment from the wallet") << "QeltAliPay://safepay?x" << wallet << int(Route::PaymentResult);
        QTest::newRow("payment from another app") << "QeltAliPay://safepay?x"
                                                  << "com.other.app" << int(Route::Ignore);
        QTest::newRow("payment, source unknown") << "QeltAliPay://safepay?x"
                                                 << "" << int(Route::Ignore);
        QTest::newRow("messenger") << kMessenger + "://platformId=wechat"
                                   << "" << int(Route::Messenger);
        QTest::newRow("share kit") << "sina." + kShareKey + "://response?x"
                                   << "" << int(Route::ShareKit);
        QTest::newRow("share kit of another key") << "sina.0000://response"
                                                  << "" << int(Route::Ignore);
        QTest::newRow("no '://'") << "QeltAliLogin:result"
                                  << "" << int(Route::Ignore);
        QTest::newRow("web address") << "http://example.com/" << wallet << int(Route::Ignore);
        QTest::newRow("empty") << "" << wallet << int(Route::Ignore);
    }

    void route()
    {
        QFETCH(QString, url);
        QFETCH(QString, source);
        QFETCH(int, route);
        QCOMPARE(int(UrlCallbackRoute::routeFor(url, source, kMessenger, UrlCallbackRoute::shareKitScheme(kShareKey))),
            route);
    }

    void walletResponse_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("response");

        using Response = WalletSignInResult::Response;
        const QString mobile = QStringLiteral("13800138000");
        QTest::newRow("signed out") << walletResult(person(mobile), "t") << "" << int(Response::SwitchAccount);
        QTest::newRow("signed out, no record") << walletResult({}, "") << "" << int(Response::SwitchAccount);
        QTest::newRow("same mobile with a token")
            << walletResult(person(mobile), "t") << "1001" << int(Response::KeepSession);
        QTest::newRow("same mobile, no token") << walletResult(person(mobile), "") << "1001" << int(Response::Nothing);
        QTest::newRow("another mobile") << walletResult(person("13900139000"), "t") << "1001" << int(Response::Nothing);
        QTest::newRow("no mobile bound") << walletResult(person(""), "t") << "1001" << int(Response::Nothing);
        QTest::newRow("no record") << walletResult({}, "t") << "1001" << int(Response::Nothing);
    }

    void walletResponse()
    {
        QFETCH(QVariantMap, result);
        QFETCH(QString, uid);
        QFETCH(int, response);
        QCOMPARE(int(WalletSignInResult::responseFor(result, uid, QStringLiteral("13800138000"))), response);
    }

    void walletSwitch_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<int>("step");

        using Switch = WalletSignInResult::Switch;
        QTest::newRow("no record") << walletResult({}, "t") << int(Switch::StaySignedOut);
        QTest::newRow("a record that is no dictionary") << walletResult("x", "t") << int(Switch::StaySignedOut);
        QTest::newRow("no mobile bound") << walletResult(person(""), "") << int(Switch::FinishOnSignInScreen);
        QTest::newRow("mobile bound") << walletResult(person("13800138000"), "t") << int(Switch::SignIn);
    }

    void walletSwitch()
    {
        QFETCH(QVariantMap, result);
        QFETCH(int, step);
        QCOMPARE(int(WalletSignInResult::switchFor(result)), step);
    }

    void verification_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<int>("verification");

        using Verification = WalletSignInResult::Verification;
        const auto reply = [](const QVariantMap& result) {
            return QVariantMap { { "code", 0 }, { "result", result } };
        };
        QTest::newRow("no result") << QVariantMap { { "code", 0 } } << int(Verification::Failed);
        QTest::newRow("a token") << reply(walletResult(person("13800138000"), "t")) << int(Verification::SignIn);
        QTest::newRow("no token, a name") << reply(walletResult(person(""), "")) << int(Verification::BindMobile);
        QTest::newRow("no token, no name") << reply(walletResult(person("", ""), "")) << int(Verification::Failed);
        QTest::newRow("no token, no record") << reply(walletResult({}, "")) << int(Verification::Failed);
    }

    void verification()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(int, verification);
        QCOMPARE(int(WalletSignInResult::verificationFor(reply)), verification);
    }

    void payResult()
    {
        WalletClient wallet;
        const WalletClient::PayResult result = wallet.payResultFromUrl(walletUrl("QeltAliPay",
            { { "memo",
                QVariantMap { { "ResultStatus", "9000" }, { "memo", "支付成功" },
                    { "result", "out_trade_no=\"42\"&sign_type=\"RSA\"&sign=\"c2lnbg==\"" } } } }));
        QCOMPARE(result.statusCode, QStringLiteral("9000"));
        QCOMPARE(result.statusMessage, QStringLiteral("支付成功"));
        QCOMPARE(result.signType, QStringLiteral("RSA"));
        QCOMPARE(result.signString, QStringLiteral("c2lnbg=="));
        QCOMPARE(wallet.calls(), QStringList { QStringLiteral("payResultFromUrl") });
        QVERIFY(wallet.payResultFromUrl(QUrl("qeltalipay://safepay")).statusCode.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWalletSignIn)
#include "tst_walletsignin.moc"
