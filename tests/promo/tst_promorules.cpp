/*
 * Checks the plain rule helpers behind the older sign-in flow, profile nicknames and update
 * checks, along with the account store, without any window. Table-driven slots pass inputs to
 * OlderSignInRules, ProfileRules and UpdateCheckRules and compare the returned problem text,
 * route, notice or decision. Two local helpers build failures: a service reply carrying a code, or
 * a timed-out transport. Tests that touch stored state create a TestEnvironment and inspect its
 * login info, keychain and defaults, including the flushed defaults file.
 */
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceError.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "promo/OlderSignInRules.h"
#include "promo/OlderSignInStore.h"
#include "promo/ProfileRules.h"
#include "promo/UpdateCheckRules.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace lantu;

namespace {

using Notice = OlderSignInRules::Notice;

// Builds the failure a reply would produce when it carries the command's number and the given
// code, with an empty msg and an empty result.
Error replyError(ServiceCommand cmd, qint64 code)
{
    return ServiceError::apiError(
        { { "cmd", commandNumber(cmd) }, { "code", code }, { "msg", QString() }, { "result", QVariantMap() } });
}

// Every transport failure here is the same request timeout, tagged with the command.
Error transportError(ServiceCommand cmd)
{
    return ServiceError::transportError(ServiceError::TransportCode::RequestTimedOut, cmd, QStringLiteral("timeout"));
}

// idx is always 7. pid and token are added only when valid, so passing QVariant() leaves the key
// out entirely, while "" adds a key that is present but empty.
QVariantMap signInResult(const QVariant& pid, const QVariant& token, const QVariantMap& person = {})
{
    QVariantMap result { { "idx", 7 }, { "passengerinfo", person } };
    if (pid.isValid())
        result.insert("pid", pid);
    if (token.isValid())
        result.insert("token", token);
    return result;
}

} // namespace

class TestPromoRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The checks run in a fixed order: consent, then country code, then number. That is why
    // all-empty input still reports missing consent. A 10-digit number and one starting with 2
    // both get the 11-digit message. A leading "+86" or "0" is accepted before a valid 11-digit
    // mobile.
    void numberChecks_data()
    {
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("problem");
        QTest::newRow("consent off before empty fields") << false << ""
                                                         << ""
                                                         << "请同意使用条款和隐私协议";
        QTest::newRow("no country code") << true << ""
                                         << "13800138000"
                                         << "请填写国家代码";
        QTest::newRow("no number") << true << "+86"
                                   << ""
                                   << "请输入手机号码";
        QTest::newRow("ten digits") << true << "+86"
                                    << "1380013800"
                                    << "请输入正确的11位手机号码";
        QTest::newRow("not a mobile") << true << "+86"
                                      << "23800138000"
                                      << "请输入正确的11位手机号码";
        QTest::newRow("plain") << true << "+86"
                               << "13800138000"
                               << "";
        QTest::newRow("+86 before") << true << "+86"
                                    << "+8613800138000"
                                    << "";
        QTest::newRow("0 before") << true << "+86"
                                  << "013800138000"
                                  << "";
    }

    void numberChecks()
    {
        QFETCH(bool, agreed);
        QFETCH(QString, countryCode);
        QFETCH(QString, number);
        QFETCH(QString, problem);
        QCOMPARE(OlderSignInRules::numberProblem(agreed, countryCode, number), problem);
    }

    // The number is checked first, so a bad number is reported even when the password is empty.
    // Passwords of 6 to 12 characters pass, including commas and other symbols. 5 or 13
    // characters, a space, or a Chinese character all give the format message.
    void passwordChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("problem");
        const QString bad = QStringLiteral("密码格式错误，请输入6-12位的字母和数字");
        QTest::newRow("bad number first") << "12345"
                                          << ""
                                          << "请输入正确的11位手机号码";
        QTest::newRow("empty") << "13800138000"
                               << ""
                               << "请输入密码";
        QTest::newRow("5 characters") << "13800138000"
                                      << "abc12" << bad;
        QTest::newRow("13 characters") << "13800138000"
                                       << "abcdefgh12345" << bad;
        QTest::newRow("a space") << "13800138000"
                                 << "abc 123" << bad;
        QTest::newRow("a Chinese character") << "13800138000"
                                             << "abc123密" << bad;
        QTest::newRow("6 with a comma") << "13800138000"
                                        << "abc,12"
                                        << "";
        QTest::newRow("12 with symbols") << "13800138000"
                                         << "a@!~#%$*?,12"
                                         << "";
    }

    void passwordChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, problem);
        // The country code is always "+86" here, so only the number and password vary.
        QCOMPARE(OlderSignInRules::passwordProblem(QStringLiteral("+86"), number, password), problem);
    }

    // The account number is sent as mob. type is 1 for an ordinary check and 2 when the flag is
    // set. Each of the device keys must be present.
    void verifyMobileRequest()
    {
        TestEnvironment env;
        const QVariantMap normal = OlderSignInRules::verifyMobileParams(QStringLiteral("13800138000"), false);
        QCOMPARE(normal.value("mob").toString(), QStringLiteral("13800138000"));
        QCOMPARE(normal.value("type").toLongLong(), 1);
        for (const char* device : { "os", "osver", "hw", "cliver", "uuid", "cmid" })
            QVERIFY2(normal.contains(QLatin1String(device)), device);
        QCOMPARE(
            OlderSignInRules::verifyMobileParams(QStringLiteral("13800138000"), true).value("type").toLongLong(), 2);
    }

    // Only an integer result of 1 without the forgotten flag routes to the password screen, with
    // no code. When the password is forgotten, the same reply routes to the code step and carries
    // msg as the code. A result of 0, a missing result, or the text "1" all need a name.
    void routes_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("forgotten");
        QTest::addColumn<bool>("toPassword");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("needName");
        QTest::newRow("has a password") << QVariantMap { { "result", 1 }, { "msg", "" } } << false << true << ""
                                        << false;
        QTest::newRow("forgotten, has a password")
            << QVariantMap { { "result", 1 }, { "msg", "1234" } } << true << false << "1234" << false;
        QTest::newRow("new number") << QVariantMap { { "result", 0 }, { "msg", "5678" } } << false << false << "5678"
                                    << true;
        QTest::newRow("no result") << QVariantMap { { "msg", "" } } << false << false << "" << true;
        QTest::newRow("result as text") << QVariantMap { { "result", "1" } } << false << false << "" << true;
    }

    void routes()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, forgotten);
        QFETCH(bool, toPassword);
        QFETCH(QString, code);
        QFETCH(bool, needName);
        const OlderSignInRules::Route route = OlderSignInRules::routeAfterVerifyMobile(reply, forgotten);
        QCOMPARE(route.toPassword, toPassword);
        QCOMPARE(route.code, code);
        QCOMPARE(route.needName, needName);
    }

    // Each screen maps the same failure differently. The number screen turns both a timeout and
    // HTTP 500 into the network text. The password screen gives the network text for reply code
    // 404. Code 1008 gives the frozen alert on the number, password and code screens, but resend
    // turns it into the generic resend toast. Code 1005 gets a different text on each screen.
    void failures_data()
    {
        QTest::addColumn<int>("screen"); // 0 number, 1 password, 2 code, 3 resend
        QTest::addColumn<Error>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int toast = int(Notice::Kind::Toast);
        const int frozen = int(Notice::Kind::FrozenAlert);
        const QString network = QStringLiteral("网络异常，请检查");
        const ServiceCommand vm = ServiceCommand::VerifyMobile;
        QTest::newRow("number: network") << 0 << transportError(vm) << toast << network;
        QTest::newRow("number: HTTP 500") << 0 << ServiceError::serverError(500, vm) << toast << network;
        QTest::newRow("number: frozen") << 0 << replyError(vm, 1008) << frozen << "您的账号已被冻结，禁止登录";
        QTest::newRow("number: no such") << 0 << replyError(vm, 1005) << toast << "该手机号码不存在";
        QTest::newRow("number: other") << 0 << replyError(vm, 1099) << toast << "提交手机号出错";
        const ServiceCommand login = ServiceCommand::Login;
        QTest::newRow("password: network") << 1 << replyError(login, 404) << toast << network;
        QTest::newRow("password: frozen") << 1 << replyError(login, 1008) << frozen << "您的账号已被冻结，禁止登录";
        QTest::newRow("password: wrong") << 1 << replyError(login, 1006) << toast << "密码错误，请检查";
        QTest::newRow("password: no such") << 1 << replyError(login, 1005) << toast << "该手机号码不存在";
        QTest::newRow("password: region") << 1 << replyError(login, 1001) << toast << "手机号不符合所选区域号码格式";
        QTest::newRow("password: other") << 1 << replyError(login, 1099) << toast << "登录失败，请重试";
        const ServiceCommand code = ServiceCommand::VerifyCode;
        QTest::newRow("code: network") << 2 << transportError(code) << toast << network;
        QTest::newRow("code: frozen") << 2 << replyError(code, 1008) << frozen << "您的账号已被冻结，禁止登录";
        QTest::newRow("code: wrong") << 2 << replyError(code, 1004) << toast << "验证码错误，请重新输入";
        QTest::newRow("code: too often") << 2 << replyError(code, 1007) << toast << "获取验证码太频繁，请稍候再试";
        QTest::newRow("code: other") << 2 << replyError(code, 1099) << toast << "验证失败，请重试";
        QTest::newRow("resend: network") << 3 << transportError(vm) << toast << network;
        QTest::newRow("resend: frozen") << 3 << replyError(vm, 1008) << toast << "获取验证码出错";
        QTest::newRow("resend: other") << 3 << replyError(vm, 1005) << toast << "获取验证码出错";
    }

    void failures()
    {
        QFETCH(int, screen);
        QFETCH(Error, error);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Sends the error to the failure mapper of the screen named in the first column.
        const Notice notice = screen == 0 ? OlderSignInRules::numberFailure(error)
            : screen == 1                 ? OlderSignInRules::passwordFailure(error)
            : screen == 2                 ? OlderSignInRules::codeFailure(error)
                                          : OlderSignInRules::resendFailure(error);
        QCOMPARE(int(notice.kind), kind);
        QCOMPARE(notice.text, text);
    }

    void resendTitles()
    {
        // The seconds are written directly into the title, from 59 down to 1.
        QCOMPARE(OlderSignInRules::resendTitle(59), QStringLiteral("59秒后重新获取"));
        QCOMPARE(OlderSignInRules::resendTitle(1), QStringLiteral("1秒后重新获取"));
        QCOMPARE(OlderSignInRules::resendReadyTitle(), QStringLiteral("重新获取验证码"));
    }

    // The password goes to the keychain only; the record gets "86" when it has no country code.
    void storesAccount()
    {
        TestEnvironment env;
        // The countrycode is empty in this first reply, so the record is stored with "86".
        QVERIFY(OlderSignInStore::storeAccount(
            signInResult("5001", "tok", { { "countrycode", "" }, { "mob", "13800138000" } }), "abc123"));
        CnLoginInfo& account = env.loginInfo();
        QCOMPARE(account.uid(), QStringLiteral("5001"));
        QCOMPARE(account.token(), QStringLiteral("tok"));
        // The value 7 comes from the idx that signInResult always adds.
        QCOMPARE(account.idxValue(), 7);
        QCOMPARE(account.password(), QStringLiteral("abc123"));
        QCOMPARE(account.personInfo()->value("countrycode").toString(), QStringLiteral("86"));
        QCOMPARE(env.keychain().value(CnLoginInfo::kKeychainService, "qelt_password").value_or(QString()),
            QStringLiteral("abc123"));
        // The password is absent from the defaults, both under its key and in the bytes of the
        // flushed defaults file.
        QVERIFY(!env.defaults().contains("qelt_password"));
        env.defaults().synchronize();
        QFile file(env.defaults().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("abc123"));

        // A numeric pid is accepted just like a text one. The second store replaces the first
        // account, and an empty password leaves none stored.
        QVERIFY(OlderSignInStore::storeAccount(signInResult(5002, "tok2", { { "countrycode", "852" } }), QString()));
        QCOMPARE(account.uid(), QStringLiteral("5002"));
        QVERIFY(account.password().isEmpty());
        QCOMPARE(account.personInfo()->value("countrycode").toString(), QStringLiteral("852"));
    }

    // Any of these replies is refused: no pid, an empty pid, a pid containing a slash, a pid that
    // is a list, no token, or an empty token.
    void refusesReplyWithoutAccount_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::newRow("no pid") << signInResult(QVariant(), "tok");
        QTest::newRow("empty pid") << signInResult("", "tok");
        QTest::newRow("pid with a slash") << signInResult("../5001", "tok");
        QTest::newRow("pid as a list") << signInResult(QVariantList { 1 }, "tok");
        QTest::newRow("no token") << signInResult("5001", QVariant());
        QTest::newRow("empty token") << signInResult("5001", "");
    }

    void refusesReplyWithoutAccount()
    {
        QFETCH(QVariantMap, result);
        TestEnvironment env;
        // A refused reply writes nothing. Nobody is signed in, no password is set, and the
        // keychain stays empty.
        QVERIFY(!OlderSignInStore::storeAccount(result, "abc123"));
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(env.loginInfo().password().isEmpty());
        QCOMPARE(env.keychain().count(), 0);
    }

    // Only the plain space U+0020 is removed, wherever it appears. Full-width spaces, tabs and
    // line ends stay, so "a\nb " becomes "a\nb".
    void nicknameSpaces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("spaces around and between") << " a b "
                                                   << "ab";
        QTest::newRow("spaces only") << "   "
                                     << "";
        QTest::newRow("full-width space kept") << QString::fromUtf8("a\u3000b") << QString::fromUtf8("a\u3000b");
        QTest::newRow("tab kept") << "a\tb"
                                  << "a\tb";
        QTest::newRow("line end kept") << "a\nb "
                                       << "a\nb";
    }

    void nicknameSpaces()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(ProfileRules::withoutSpaces(typed), sent);
    }

    // The name is empty with no person info and also with an empty name. A waiting tmpName wins
    // over the confirmed name.
    void shownName()
    {
        TestEnvironment env;
        QCOMPARE(ProfileRules::shownName(), QString());
        env.loginInfo().setPersonInfo(QVariantMap { { "name", "" } });
        QCOMPARE(ProfileRules::shownName(), QString());
        env.loginInfo().setPersonInfo(QVariantMap { { "name", "老王" } });
        QCOMPARE(ProfileRules::shownName(), QStringLiteral("老王"));
        env.loginInfo().setTmpName(QStringLiteral("小王"));
        QCOMPARE(ProfileRules::shownName(), QStringLiteral("小王"));
    }

    // The installed version is "2.3.0". A reply without a result, or with a result that is not an
    // object, decides Nothing. A matching ver is UpToDate and still keeps the url. An object with
    // no ver is also UpToDate, with an empty version. "2.4.0" is Offered with its version and url.
    void updateDecisions_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        const int nothing = int(UpdateCheckRules::Decision::Kind::Nothing);
        const int upToDate = int(UpdateCheckRules::Decision::Kind::UpToDate);
        const int offer = int(UpdateCheckRules::Decision::Kind::Offer);
        const QString url = QStringLiteral("http://x.cn/app");
        QTest::newRow("no result") << QVariantMap { { "code", 0 } } << nothing << ""
                                   << "";
        QTest::newRow("result not an object") << QVariantMap { { "result", "2.4.0" } } << nothing << ""
                                              << "";
        QTest::newRow("same") << QVariantMap { { "result", QVariantMap { { "ver", "2.3.0" }, { "url", url } } } }
                              << upToDate << "" << url;
        QTest::newRow("no ver") << QVariantMap { { "result", QVariantMap {} } } << upToDate << ""
                                << "";
        QTest::newRow("newer") << QVariantMap { { "result", QVariantMap { { "ver", "2.4.0" }, { "url", url } } } }
                               << offer << "2.4.0" << url;
    }

    void updateDecisions()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(int, kind);
        QFETCH(QString, version);
        QFETCH(QString, url);
        const UpdateCheckRules::Decision decision = UpdateCheckRules::decide(reply, QStringLiteral("2.3.0"));
        QCOMPARE(int(decision.kind), kind);
        QCOMPARE(decision.version.number, version);
        QCOMPARE(decision.version.url, url);
    }

    // A timeout and HTTP 404 give the network text. Reply code 2001 is the only InvalidToken case,
    // and it has no text. Code 100 gives the up-to-date text. Any other code, and HTTP 204, give
    // the check-failed text.
    void updateFailures_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<bool>("invalidToken");
        QTest::addColumn<QString>("text");
        const ServiceCommand cmd = ServiceCommand::CheckUpdate;
        QTest::newRow("network") << transportError(cmd) << false << "网络异常，请检查";
        QTest::newRow("HTTP 404") << ServiceError::serverError(404, cmd) << false << "网络异常，请检查";
        QTest::newRow("rejected session") << replyError(cmd, 2001) << true << "";
        QTest::newRow("code 100") << replyError(cmd, 100) << false << "您已经是最新版本啦";
        QTest::newRow("other code") << replyError(cmd, 1010) << false << "检测新版本出错啦";
        QTest::newRow("HTTP 204") << ServiceError::serverError(204, cmd) << false << "检测新版本出错啦";
    }

    void updateFailures()
    {
        QFETCH(Error, error);
        QFETCH(bool, invalidToken);
        QFETCH(QString, text);
        const UpdateCheckRules::Failure failure = UpdateCheckRules::failure(error);
        QCOMPARE(failure.kind == UpdateCheckRules::Failure::Kind::InvalidToken, invalidToken);
        QCOMPARE(failure.text, text);
    }
};

// These rules need no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPromoRules)
#include "tst_promorules.moc"
