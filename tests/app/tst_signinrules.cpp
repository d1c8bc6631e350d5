/*
 * Data-driven QTest cases exercise the sign-in helpers: phone-number checks and their toasts, how
 * a service Error becomes a notice with a place and text, the nickname length rule, the code
 * countdown, and the stores for session, region and last mobile. Each slot named X_data fills rows
 * that QTest feeds one at a time to slot X through QFETCH. Every case builds its own
 * TestEnvironment. Its scheduler moves time forward for the countdown. Its restart() is followed
 * by fresh reads, so values are checked as a new start would see them.
 */
#include "app/CodeCountdown.h"
#include "app/NicknameRule.h"
#include "app/SignInRules.h"
#include "app/SignInStore.h"
#include "foundation/net/ServiceError.h"
#include "platform/PropertyList.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace lantu;

namespace {

// Builds an API-level Error whose map holds the command's number under cmd and the reply code
// under code. The rules below pick their text from that pair.
Error replyError(ServiceCommand cmd, qint64 code)
{
    return ServiceError::apiError({ { QStringLiteral("cmd"), commandNumber(cmd) }, { QStringLiteral("code"), code } });
}

// A transport timeout tied to a command. Every row that uses it expects the network text,
// whichever command it names.
Error networkError(ServiceCommand cmd)
{
    return ServiceError::transportError(ServiceError::TransportCode::RequestTimedOut, cmd, QStringLiteral("timed out"));
}

// A text of n characters outside the basic plane: two UTF-16 units each.
QString astral(int n)
{
    QString text;
    // Each pass appends one surrogate pair, so QString::size() is 2n. For example, astral(8) has
    // size 16.
    for (int i = 0; i < n; ++i)
        text += QString::fromUcs4(U"\U0001F695");
    return text;
}

} // namespace

// Each private slot is one test. A slot's failed QCOMPARE or QVERIFY ends only that slot, or that
// row for data-driven slots.
class TestSignInRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkMobile_data()
    {
        // The region is a dialing code without a plus sign. The toast is the expected message, and
        // an empty toast means the number is accepted.
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("toast");

        // An empty number gets the same toast under 86 and 852, so emptiness is judged before any
        // region rule.
        QTest::newRow("empty") << "86"
                               << ""
                               << "请输入手机号码";
        QTest::newRow("empty, Hong Kong") << "852"
                                          << ""
                                          << "请输入手机号码";
        QTest::newRow("mainland, 11 digits") << "86"
                                             << "13800138000"
                                             << "";
        // These mainland rows require exactly 11 digits beginning with 1. Ten digits fail, and so
        // do eleven digits starting with 2.
        QTest::newRow("mainland, 10 digits") << "86"
                                             << "1380013800"
                                             << "请输入正确的11位手机号码";
        QTest::newRow("mainland, 11 digits not from 1") << "86"
                                                        << "23800138000"
                                                        << "请输入正确的11位手机号码";
        // Under 852 only length shows in these rows. Six characters fail, seven pass, and
        // "9123*#56" passes even though it contains non-digits.
        QTest::newRow("Hong Kong, 6 characters") << "852"
                                                 << "912345"
                                                 << "手机号码必须为7位以上";
        QTest::newRow("Hong Kong, 7 characters") << "852"
                                                 << "9123456"
                                                 << "";
        QTest::newRow("Hong Kong, any 8 characters") << "852"
                                                     << "9123*#56"
                                                     << "";
    }

    void checkMobile()
    {
        QFETCH(QString, region);
        QFETCH(QString, number);
        QFETCH(QString, toast);
        // checkMobile returns a result that mobileCheckText turns into a toast. The two calls are
        // tested only as a pair.
        QCOMPARE(SignInRules::mobileCheckText(SignInRules::checkMobile(region, number)), toast);
    }

    void mobileText()
    {
        // The region and the number are joined by a single '#', region first.
        QCOMPARE(SignInRules::mobileText("86", "13800138000"), QStringLiteral("86#13800138000"));
        QCOMPARE(SignInRules::mobileText("852", "91234567"), QStringLiteral("852#91234567"));
    }

    void failureNotice_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("text");

        // The Where values are cast to int so they can sit in a QTest column and be compared with
        // QCOMPARE.
        const int nothing = int(SignInRules::Notice::Where::Nothing);
        const int screen = int(SignInRules::Notice::Where::Screen);
        const int window = int(SignInRules::Notice::Where::Window);
        const QString network = QStringLiteral("网络异常，请检查");
        // A timeout and an HTTP 500 both give the network text on the screen, not in a window,
        // whatever the command.
        QTest::newRow("10020 network") << networkError(ServiceCommand::GetVerifyCode) << screen << network;
        QTest::newRow("10022 HTTP 500") << ServiceError::serverError(500, ServiceCommand::StartUse) << screen
                                        << network;
        QTest::newRow("10033 network") << networkError(ServiceCommand::VerifyAliQuickLogin) << screen << network;
        // For GetVerifyCode and StartUse, known reply codes map to their own window texts. Any
        // other code falls back to that command's default text.
        QTest::newRow("10020 1008") << replyError(ServiceCommand::GetVerifyCode, 1008) << window
                                    << "您的账号已被冻结，禁止登录";
        QTest::newRow("10020 1005") << replyError(ServiceCommand::GetVerifyCode, 1005) << window << "该手机号码不存在";
        QTest::newRow("10020 1001") << replyError(ServiceCommand::GetVerifyCode, 1001) << window
                                    << "手机号不符合所选区域号码格式";
        QTest::newRow("10020 other") << replyError(ServiceCommand::GetVerifyCode, 1004) << window << "提交手机号出错";
        QTest::newRow("10022 1008") << replyError(ServiceCommand::StartUse, 1008) << window
                                    << "您的账号已被冻结，禁止登录";
        // Codes 1003 and 1004 give the same text under StartUse.
        QTest::newRow("10022 1004") << replyError(ServiceCommand::StartUse, 1004) << window << "验证码错误，请重新输入";
        QTest::newRow("10022 1003") << replyError(ServiceCommand::StartUse, 1003) << window << "验证码错误，请重新输入";
        QTest::newRow("10022 1007") << replyError(ServiceCommand::StartUse, 1007) << window
                                    << "获取验证码太频繁，请稍候再试";
        QTest::newRow("10022 1001") << replyError(ServiceCommand::StartUse, 1001) << window
                                    << "手机号不符合所选区域号码格式";
        QTest::newRow("10022 other") << replyError(ServiceCommand::StartUse, 1005) << window << "登录失败，请重试";
        // The negative code -3 has no text of its own and gets StartUse's default.
        QTest::newRow("10022 rejected session")
            << replyError(ServiceCommand::StartUse, -3) << window << "登录失败，请重试";
        // GetAliWapLoginParam shows its default on the screen rather than in a window.
        QTest::newRow("10034 other") << replyError(ServiceCommand::GetAliWapLoginParam, 1002) << screen
                                     << "获取支付宝登录参数失败";
        // A reply code for VerifyAliQuickLogin yields Nothing with empty text. That command's
        // timeout, in the row above, still shows the network text on the screen.
        QTest::newRow("10033 other") << replyError(ServiceCommand::VerifyAliQuickLogin, 1002) << nothing << "";
    }

    void failureNotice()
    {
        QFETCH(Error, error);
        QFETCH(int, where);
        QFETCH(QString, text);
        // Both fields of the Notice are compared, so a right text in the wrong place still fails.
        const SignInRules::Notice notice = SignInRules::failureNotice(error);
        QCOMPARE(int(notice.where), where);
        QCOMPARE(notice.text, text);
    }

    void nicknameProblem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toast");

        // An empty name has its own toast, separate from the 2-16 length toast.
        QTest::newRow("empty") << ""
                               << "昵称未填写，请补充完整";
        QTest::newRow("one character") << "王"
                                       << "请输入2-16位字符";
        // Two spaces pass, so the rule does not trim whitespace before counting.
        QTest::newRow("two spaces, as typed") << "  "
                                              << "";
        QTest::newRow("16 characters") << QString(16, QLatin1Char('a')) << "";
        QTest::newRow("17 characters") << QString(17, QLatin1Char('a')) << "请输入2-16位字符";
        // The length appears to be counted in UTF-16 units. astral(8) is 16 units and passes,
        // astral(16) is 32 units and fails, matching 16 'a' passing and 17 failing.
        QTest::newRow("8 characters outside the basic plane") << astral(8) << "";
        QTest::newRow("16 characters outside the basic plane") << astral(16) << "请输入2-16位字符";
    }

    void nicknameProblem()
    {
        QFETCH(QString, name);
        QFETCH(QString, toast);
        QCOMPARE(NicknameRule::problem(name), toast);
    }

    void nicknameFailure_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("text");

        // A timeout gives the shared network text. Code 3025 has its own refusal text, and any
        // other code such as 3003 gets the generic failure text.
        QTest::newRow("network") << networkError(ServiceCommand::SetName) << "网络异常，请检查";
        QTest::newRow("refused name") << replyError(ServiceCommand::SetName, 3025) << "不允许设置该昵称";
        QTest::newRow("other") << replyError(ServiceCommand::SetName, 3003) << "设置姓名失败";
    }

    void nicknameFailure()
    {
        QFETCH(Error, error);
        QFETCH(QString, text);
        QCOMPARE(NicknameRule::failureText(error), text);
    }

    // The titles from "获取中 59" at once down to "获取中 1", then free again 59 seconds after the start.
    void countdownTitles()
    {
        TestEnvironment environment;
        CodeCountdown countdown;
        QStringList titles;
        // The lambda captures titles by reference. That is sound here because the countdown and
        // the list both die at the end of this slot.
        connect(&countdown, &CodeCountdown::ticked, this,
            [&titles](int left) { titles.append(CodeCountdown::title(left)); });
        QSignalSpy finished(&countdown, &CodeCountdown::finished);
        // The first tick is sent at once from startCounting, which is why one title exists before
        // any time passes.
        countdown.startCounting();
        QCOMPARE(titles, QStringList { QStringLiteral("获取中 59") });
        // 58 more seconds give 58 more ticks, one per second: 59 titles in total, the last for 1
        // left.
        environment.scheduler().advance(58 * 1000);
        QCOMPARE(titles.size(), 59);
        QCOMPARE(titles.last(), QStringLiteral("获取中 1"));
        QVERIFY(countdown.isCounting());
        QCOMPARE(finished.count(), 0);
        // At 59 seconds the countdown sends finished instead of a tick for 0, stops counting, and
        // resets count() to kSeconds.
        environment.scheduler().advance(1000);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!countdown.isCounting());
        QCOMPARE(countdown.count(), CodeCountdown::kSeconds);
        // Five more seconds add no titles, so no timer is left running after finishing.
        environment.scheduler().advance(5000);
        QCOMPARE(titles.size(), 59);
    }

    // A screen that went away and came back picks up the seconds that are left, or is free when none are.
    void countdownResumes_data()
    {
        // Rows give time shown before pause, time away, and seconds expected on return. They fit
        // 59 minus whole seconds since start, away time included. For example, 10000 + 5000 ms is
        // 15 s, giving 44. 10200 + 500 is 10.7 s, giving 49. 10000 + 49000 is 59 s, giving 0.
        QTest::addColumn<int>("shownMs");
        QTest::addColumn<int>("awayMs");
        QTest::addColumn<int>("leftOnReturn");

        QTest::newRow("away 5 s after 10 s") << 10000 << 5000 << 44;
        QTest::newRow("away half a second") << 10200 << 500 << 49;
        QTest::newRow("away until the wait is over") << 10000 << 49000 << 0;
        QTest::newRow("away long after") << 10000 << 600000 << 0;
    }

    void countdownResumes()
    {
        QFETCH(int, shownMs);
        QFETCH(int, awayMs);
        QFETCH(int, leftOnReturn);
        TestEnvironment environment;
        CodeCountdown countdown;
        QList<int> ticks;
        connect(&countdown, &CodeCountdown::ticked, this, [&ticks](int left) { ticks.append(left); });
        QSignalSpy finished(&countdown, &CodeCountdown::finished);
        countdown.startCounting();
        environment.scheduler().advance(shownMs);
        // pause stops the ticks, yet isCounting stays true until resume finds the wait has ended.
        countdown.pause();
        const int ticksBefore = int(ticks.size());
        environment.scheduler().advance(awayMs);
        QCOMPARE(ticks.size(), ticksBefore);
        QVERIFY(countdown.isCounting());
        // resume recomputes what is left from elapsed time. With nothing left it sends finished
        // right away and sends no tick first.
        countdown.resume();
        if (leftOnReturn == 0) {
            QCOMPARE(finished.count(), 1);
            QVERIFY(!countdown.isCounting());
            return;
        }
        QCOMPARE(ticks.last(), leftOnReturn);
        QCOMPARE(countdown.count(), leftOnReturn);
        // Ticks then go on at one per second from leftOnReturn. After leftOnReturn - 1 more
        // seconds the last tick is 1, and one more second finishes.
        environment.scheduler().advance(qint64(leftOnReturn - 1) * 1000);
        QCOMPARE(ticks.last(), 1);
        QCOMPARE(finished.count(), 0);
        environment.scheduler().advance(1000);
        QCOMPARE(finished.count(), 1);
    }

    void countdownResumeWithoutStart()
    {
        TestEnvironment environment;
        CodeCountdown countdown;
        QSignalSpy ticked(&countdown, &CodeCountdown::ticked);
        QSignalSpy finished(&countdown, &CodeCountdown::finished);
        // resume with no earlier start sends neither tick nor finished.
        countdown.resume();
        QCOMPARE(ticked.count(), 0);
        QCOMPARE(finished.count(), 0);
    }

    void storeSession()
    {
        TestEnvironment environment;
        CnLoginInfo& account = environment.loginInfo();
        account.load();
        // A password set before storing must be gone afterwards, so storing a session clears it.
        account.setPassword(QStringLiteral("old"));
        // The top-level pid, idx and token go to the account. The passengerinfo fields fill
        // mobile, title, credit and taxi count, and the whole record, unknown keys included, is
        // kept as personInfo.
        SignInStore::storeSession({
            { QStringLiteral("pid"), QStringLiteral("2001") },
            { QStringLiteral("idx"), 7 },
            { QStringLiteral("token"), QStringLiteral("t-2001") },
            { QStringLiteral("passengerinfo"),
                QVariantMap { { QStringLiteral("mob"), QStringLiteral("13800138000") },
                    { QStringLiteral("name"), QStringLiteral("小王") },
                    { QStringLiteral("title"), QStringLiteral("金卡") }, { QStringLiteral("credit"), 90 },
                    { QStringLiteral("taxicount"), 3 }, { QStringLiteral("extra"), QStringLiteral("kept") } } },
        });
        QCOMPARE(account.uid(), QStringLiteral("2001"));
        QCOMPARE(account.idxValue(), 7);
        QCOMPARE(account.token(), QStringLiteral("t-2001"));
        QVERIFY(account.password().isEmpty());
        QCOMPARE(account.mobile(), QStringLiteral("13800138000"));
        QCOMPARE(account.title(), QStringLiteral("金卡"));
        QCOMPARE(account.credit().toInt(), 90);
        QCOMPARE(account.taxiCount().toInt(), 3);
        // The reply had no countrycode, yet the kept record holds 86.
        QCOMPARE(account.personInfo()->value(QStringLiteral("countrycode")).toString(), QStringLiteral("86"));
        QCOMPARE(account.personInfo()->value(QStringLiteral("extra")).toString(), QStringLiteral("kept"));

        // After a restart the same uid, token and record are read back, so storeSession's writes
        // outlive the process state.
        environment.restart();
        CnLoginInfo& next = environment.loginInfo();
        next.load();
        QCOMPARE(next.uid(), QStringLiteral("2001"));
        QCOMPARE(next.token(), QStringLiteral("t-2001"));
        QCOMPARE(next.personInfo()->value(QStringLiteral("name")).toString(), QStringLiteral("小王"));
    }

    // A number as the user id, as a JSON reply may carry it, and a region the record names.
    void storeSessionKeepsCountryCode()
    {
        TestEnvironment environment;
        // pid arrives as a number and is stored as the string "2002". The record's own countrycode
        // of 852 is kept rather than replaced by 86.
        SignInStore::storeSession({ { QStringLiteral("pid"), 2002 }, { QStringLiteral("token"), QStringLiteral("t") },
            { QStringLiteral("passengerinfo"),
                QVariantMap { { QStringLiteral("countrycode"), QStringLiteral("852") } } } });
        QCOMPARE(environment.loginInfo().uid(), QStringLiteral("2002"));
        QCOMPARE(environment.loginInfo().personInfo()->value(QStringLiteral("countrycode")).toString(),
            QStringLiteral("852"));
    }

    // A value the account's files could not hold is refused where the reply comes in, never where a file is
    // written: the rest of the sign-in is kept, and the next start finds the session and a record.
    void deepValuesOfASignInAreRefused_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("kept");
        // Depths are measured against the property-list bound. The record is the top of its own
        // file, and the credit sits two levels down in the preferences, hence bound - 1 and bound
        // - 2 as the deepest kept values.
        constexpr int bound = PropertyList::kMaxDepth;
        for (const bool refresh : { false, true }) {
            const char* way = refresh ? "session check" : "sign-in";
            // The record is the top of its file; its credit sits in the profile's dictionary in the preferences.
            QTest::addRow("%s: record at its file's bound", way) << refresh << "record" << bound - 1 << true;
            QTest::addRow("%s: record one deeper", way) << refresh << "record" << bound << false;
            QTest::addRow("%s: record as deep as a reply may be", way) << refresh << "record" << 1000 << false;
            QTest::addRow("%s: credit at the profile's bound", way) << refresh << "credit" << bound - 2 << true;
            QTest::addRow("%s: credit one deeper", way) << refresh << "credit" << bound - 1 << false;
            QTest::addRow("%s: index one deeper than the preferences", way) << refresh << "idx" << bound << false;
        }
    }

    void deepValuesOfASignInAreRefused()
    {
        QFETCH(bool, refresh);
        QFETCH(QString, field);
        QFETCH(int, depth);
        QFETCH(bool, kept);
        TestEnvironment environment;
        environment.loginInfo().load();
        QVariantMap result { { QStringLiteral("pid"), QStringLiteral("2001") }, { QStringLiteral("idx"), 7 },
            { QStringLiteral("token"), QStringLiteral("t-2001") } };
        // A first, valid sign-in is stored so the later restart has a uid and token to find,
        // whatever happens to the deep row.
        QVERIFY(SignInStore::storeSession(result));
        QVariantMap person { { QStringLiteral("name"), QStringLiteral("小王") },
            { QStringLiteral("countrycode"), QStringLiteral("86") } };
        // The nested value lands in one of three places: an extra record key, the record's credit,
        // or the top-level idx.
        if (field == QLatin1String("record"))
            person.insert(QStringLiteral("deep"), NestedValue::of(depth));
        if (field == QLatin1String("credit"))
            person.insert(QStringLiteral("credit"), NestedValue::of(depth));
        result.insert(QStringLiteral("passengerinfo"), person);
        if (field == QLatin1String("idx"))
            result.insert(QStringLiteral("idx"), NestedValue::of(depth));

        // Any warning from the preferences writer fails the test. That proves the deep value was
        // refused when the reply came in, not when a file was written.
        QTest::failOnWarning(QRegularExpression("nested too deeply for the preferences|not saved"));
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nested too deeply to be kept was refused"));
        // Both entry points still report success after refusing a value, because the rest of the
        // sign-in is kept.
        QVERIFY(refresh ? SignInStore::refreshSession(result) : SignInStore::storeSession(result));

        environment.restart();
        CnLoginInfo& next = environment.loginInfo();
        next.load();
        QCOMPARE(next.uid(), QStringLiteral("2001"));
        QCOMPARE(next.token(), QStringLiteral("t-2001"));
        // A refused idx leaves the record intact. A refused record or credit leaves a record
        // holding only countrycode 86.
        const bool recordKept = kept || field == QLatin1String("idx");
        QCOMPARE(next.personInfo(),
            std::optional(
                recordKept ? person : QVariantMap { { QStringLiteral("countrycode"), QStringLiteral("86") } }));
        if (field == QLatin1String("credit") && kept)
            QCOMPARE(next.credit(), NestedValue::of(depth));
    }

    void regionDefaultsOnFirstStart()
    {
        TestEnvironment environment;
        // A first start has no stored country name.
        QVERIFY(!environment.defaults().contains(SignInStore::kCountryNameKey));
        // loadRegion falls back to the mainland default and writes it into the defaults, as the
        // two key checks below show.
        const SignInStore::Region region = SignInStore::loadRegion();
        QCOMPARE(region.name, QStringLiteral("中国大陆"));
        QCOMPARE(region.code, QStringLiteral("86"));
        QCOMPARE(environment.defaults().stringForKey(SignInStore::kCountryNameKey), QStringLiteral("中国大陆"));
        QCOMPARE(environment.defaults().stringForKey(SignInStore::kCountryCodeKey), QStringLiteral("86"));

        // A saved region is what loadRegion returns after a restart.
        SignInStore::saveRegion({ QStringLiteral("中国香港"), QStringLiteral("852") });
        environment.restart();
        QCOMPARE(SignInStore::loadRegion().code, QStringLiteral("852"));
    }

    void lastMobileAndWalletUser()
    {
        TestEnvironment environment;
        environment.loginInfo().setMobile(QStringLiteral("13900139000"));
        // rememberLastMobile copies the account's current mobile into the store that lastMobile
        // reads, so it must run after setMobile.
        SignInStore::rememberLastMobile();
        // The id is kept as given under kAliPayLoginUserIdKey in the defaults and survives a
        // restart.
        SignInStore::setAliLoginUserId(QStringLiteral("2088000000000001"));
        environment.restart();
        QCOMPARE(SignInStore::lastMobile(), QStringLiteral("13900139000"));
        QCOMPARE(environment.defaults().stringForKey(SignInStore::kAliPayLoginUserIdKey),
            QStringLiteral("2088000000000001"));
    }
};

// Runs the slots under a QCoreApplication with no GUI. The moc include supplies the Q_OBJECT code
// for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestSignInRules)
#include "tst_signinrules.moc"
