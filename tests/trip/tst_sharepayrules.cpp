/*
 * Checks the sharing, wallet-payment and system-message button rules as plain functions, with no
 * screens involved. Most checks are data-driven: each `_data` slot adds rows, and its partner slot
 * fetches one row at a time and compares the rule's result with it. Values that may be absent
 * (`std::optional`) are compared through `value_or`, so an empty text or -1 in a row means "no
 * value". `shareText` sets AppSettings overrides, and `cleanup` clears them after every test
 * function so they do not leak into later tests.
 */
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "trip/ChatPaymentRules.h"
#include "trip/ChatShareRules.h"
#include "trip/SystemActionRules.h"

#include <QTest>

using namespace lantu;

namespace {

// Builds a wallet result map in which only the status and the result string vary. The message,
// sign type and signature are fixed, so `confirmationText` can be checked against known values.
QVariantMap payResult(const QString& status, const QString& resultString)
{
    return { { QStringLiteral("statusCode"), status },
        { QStringLiteral("statusMessage"), QStringLiteral("用户中途取消") },
        { QStringLiteral("resultString"), resultString }, { QStringLiteral("signType"), QStringLiteral("RSA") },
        { QStringLiteral("signString"), QStringLiteral("c2lnbg==") } };
}

// Builds an order map with fixed fields. Only the trade number, signature and token vary, so each
// row can blank or corrupt one of them at a time.
QVariantMap order(const QString& tno, const QString& sign, const QString& token)
{
    return { { QStringLiteral("partnerid"), QStringLiteral("2088") },
        { QStringLiteral("paccount"), QStringLiteral("pay@x") }, { QStringLiteral("tno"), tno },
        { QStringLiteral("subject"), QStringLiteral("车费") }, { QStringLiteral("body"), QStringLiteral("付给司机") },
        { QStringLiteral("notifyurl"), QStringLiteral("http://n/") }, { QStringLiteral("extern_token"), token },
        { QStringLiteral("sign"), sign }, { QStringLiteral("signtype"), QStringLiteral("RSA") } };
}

// Six actions at indices 0 to 5, mixing numeric and text forms of `type` and `aid`. Index 6
// therefore lies just past the end.
const QString kMessage = QStringLiteral(
    R"({"msg":"请确认","action":[{"type":1,"aid":"4000000000"},{"type":2,"aid":10690000},{"type":0,"aid":"solved"},)"
    R"({"type":"0","aid":"again"},{"type":9,"aid":"x"},{"type":1,"aid":"400-000"}]})");

} // namespace

// The rules of the conversation's sharing, wallet payment and system-message buttons, without screens.
class TestSharePayRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function. Without it, the port, site and microblog overrides set in
    // `shareText` would stay in effect.
    void cleanup() { AppSettings::clearOverrides(); }
    void shareText();
    void messengerOutcome_data();
    void messengerOutcome();
    void payOutcome_data();
    void payOutcome();
    void confirmationText();
    void orderText_data();
    void orderText();
    void channel_data();
    void channel();
    void systemAction_data();
    void systemAction();
    void answerParams();
};

void TestSharePayRules::shareText()
{
    // A non-empty service text is returned unchanged.
    QCOMPARE(ChatShareRules::shareText(QStringLiteral("服务的分享语")), QStringLiteral("服务的分享语"));
    AppSettings::setOverride(ServiceSettings::kApiPortKey, QStringLiteral("4321"));
    // With no site URL override, an empty text gets a local address built from the API port
    // override, followed by a space.
    QVERIFY(ChatShareRules::shareText(QString()).contains(QStringLiteral("http://127.0.0.1:4321/ ")));
    AppSettings::setOverride(ChatShareRules::kSiteUrlKey, QStringLiteral("http://lantu.example/"));
    AppSettings::setOverride(ChatShareRules::kMicroblogNameKey, QStringLiteral("@岚途"));
    // Once both overrides are set, the text is the built-in text, then the site URL, a space, and
    // the microblog name.
    QCOMPARE(ChatShareRules::shareText(QString()),
        QString::fromUtf8(ChatShareRules::kBuiltInText) + QStringLiteral("http://lantu.example/ @岚途"));
    // A `result` that is an empty map gives no service text.
    QCOMPARE(ChatShareRules::serviceText({ { QStringLiteral("result"), QVariantMap() } }), QString());
}

void TestSharePayRules::messengerOutcome_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("outcome");
    // Code 0 means shared and -2 means cancelled. Every other code tried here, such as 1 or -1,
    // counts as a failure.
    QTest::newRow("shared") << 0 << int(ChatShareRules::Outcome::Shared);
    QTest::newRow("cancelled") << -2 << int(ChatShareRules::Outcome::Cancelled);
    QTest::newRow("failed") << 1 << int(ChatShareRules::Outcome::Failed);
    QTest::newRow("failed to send") << -1 << int(ChatShareRules::Outcome::Failed);
}

void TestSharePayRules::messengerOutcome()
{
    QFETCH(int, code);
    QFETCH(int, outcome);
    QCOMPARE(int(ChatShareRules::messengerOutcome(code)), outcome);
}

void TestSharePayRules::payOutcome_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("resultString");
    QTest::addColumn<int>("outcome");
    // This result names trade T1, so it matches only the rows whose pending trade is T1.
    const QString paid = QString::fromUtf8(R"(partner="2088"&out_trade_no="T1"&success="true")");
    // Confirm needs three things: status 9000, a pending trade, and a result whose `out_trade_no`
    // equals that trade.
    QTest::newRow("its own trade") << "T1"
                                   << "9000" << paid << int(ChatPaymentRules::Outcome::Confirm);
    // A result for T2 while T1 is pending is ignored.
    QTest::newRow("another trade") << "T2"
                                   << "9000" << paid << int(ChatPaymentRules::Outcome::Ignore);
    // A result with no trade number cannot match, so it is ignored.
    QTest::newRow("no trade number") << "T1"
                                     << "9000"
                                     << R"(partner="2088")" << int(ChatPaymentRules::Outcome::Ignore);
    // With no pending trade, even a successful result is ignored.
    QTest::newRow("none pending") << ""
                                  << "9000" << paid << int(ChatPaymentRules::Outcome::Ignore);
    // A status other than 9000 is shown to the user, but only while a trade is pending.
    QTest::newRow("other status") << "T1"
                                  << "6001"
                                  << "" << int(ChatPaymentRules::Outcome::ShowStatus);
    QTest::newRow("other status, none pending") << ""
                                                << "6001"
                                                << "" << int(ChatPaymentRules::Outcome::Ignore);
}

void TestSharePayRules::payOutcome()
{
    QFETCH(QString, pending);
    QFETCH(QString, status);
    QFETCH(QString, resultString);
    QFETCH(int, outcome);
    QCOMPARE(int(ChatPaymentRules::outcome(pending, payResult(status, resultString))), outcome);
}

void TestSharePayRules::confirmationText()
{
    // The signature fields are appended to the result string in this order: `sign_type` first,
    // then `sign`.
    QCOMPARE(ChatPaymentRules::confirmationText(payResult("9000", R"(out_trade_no="T1"&success="true")")),
        QString::fromUtf8(R"(out_trade_no="T1"&success="true"&sign_type="RSA"&sign="c2lnbg==")"));
}

void TestSharePayRules::orderText_data()
{
    QTest::addColumn<QVariantMap>("order");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    // The order's keys are renamed and put in a fixed order (`paccount` becomes `seller`, `tno`
    // becomes `out_trade_no`, `notifyurl` becomes `notify_url`). `total_fee` comes from the amount
    // argument ("12.5" in `orderText`).
    const QString head
        = QString::fromUtf8(R"(partner="2088"&seller="pay@x"&out_trade_no="T1"&subject="车费"&body="付给司机")"
                            R"(&total_fee="12.5"&notify_url="http://n/")");
    const QString tail = QString::fromUtf8(R"(&sign="s1"&sign_type="RSA")");
    // Channel 1 places `extern_token` just before the signature. Channel 0, or an empty token,
    // leaves it out.
    QTest::newRow("newer wallet") << order("T1", "s1", "tok") << 1 << head + R"(&extern_token="tok")" + tail;
    QTest::newRow("older wallet") << order("T1", "s1", "tok") << 0 << head + tail;
    QTest::newRow("newer wallet, no token") << order("T1", "s1", "") << 1 << head + tail;
    // A missing trade number or signature gives no order text at all.
    QTest::newRow("no trade number") << order("", "s1", "tok") << 1 << QString();
    QTest::newRow("no signature") << order("T1", "", "tok") << 1 << QString();
    // The wallet unescapes nothing: a quote or an "&" would let a value add a part of its own.
    QVariantMap quoted = order("T1", "s1", "tok");
    quoted.insert(QStringLiteral("subject"), QStringLiteral(R"(车费"&out_trade_no="T2)"));
    QTest::newRow("quote in a value") << quoted << 1 << QString();
    QTest::newRow("ampersand in the signature") << order("T1", R"(s1&sign="forged")", "tok") << 1 << QString();
    // Values are checked for "&" on channel 0 too.
    QTest::newRow("ampersand in the trade number") << order("T1&x", "s1", "tok") << 0 << QString();
    // The token is not checked on channel 0, where it is never written.
    QTest::newRow("quote in a token the older wallet is not given") << order("T1", "s1", R"(t"k)") << 0 << head + tail;
}

void TestSharePayRules::orderText()
{
    QFETCH(QVariantMap, order);
    QFETCH(int, channel);
    QFETCH(QString, text);
    // A refused order (`nullopt`) becomes an empty text, which is what the refusing rows expect.
    QCOMPARE(ChatPaymentRules::orderText(order, QStringLiteral("12.5"), channel).value_or(QString()), text);
}

void TestSharePayRules::channel_data()
{
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("channel");
    // Channel 1 is chosen when the newer wallet is present and 0 when only the older one is. With
    // neither there is no channel, shown here as -1.
    QTest::newRow("both") << true << true << 1;
    QTest::newRow("older only") << false << true << 0;
    QTest::newRow("none") << false << false << -1;
}

void TestSharePayRules::channel()
{
    QFETCH(bool, newer);
    QFETCH(bool, older);
    QFETCH(int, channel);
    QCOMPARE(ChatPaymentRules::channel(newer, older).value_or(-1), channel);
}

void TestSharePayRules::systemAction_data()
{
    using Kind = SystemActionRules::Action::Kind;
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::newRow("call") << kMessage << 0 << int(Kind::Open) << "tel://4000000000";
    QTest::newRow("text, number as a number") << kMessage << 1 << int(Kind::Open) << "sms://10690000";
    // Type 0, given either as the number 0 or the text "0", answers with the `aid`.
    QTest::newRow("answer") << kMessage << 2 << int(Kind::Answer) << "solved";
    QTest::newRow("answer, type as text") << kMessage << 3 << int(Kind::Answer) << "again";
    // An unknown type such as 9 does nothing.
    QTest::newRow("unknown type") << kMessage << 4 << int(Kind::Nothing) << "";
    // A phone `aid` with a non-digit character such as "-" gives `NoPhone` with an empty URL.
    QTest::newRow("number not digits") << kMessage << 5 << int(Kind::NoPhone) << "";
    // Indices past the end or below zero, and content that is not JSON, all give `Nothing`.
    QTest::newRow("index beyond") << kMessage << 6 << int(Kind::Nothing) << "";
    QTest::newRow("negative index") << kMessage << -1 << int(Kind::Nothing) << "";
    QTest::newRow("not JSON") << "{action" << 0 << int(Kind::Nothing) << "";
}

void TestSharePayRules::systemAction()
{
    QFETCH(QString, content);
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(QString, value);
    const SystemActionRules::Action action = SystemActionRules::action(content, index);
    QCOMPARE(int(action.kind), kind);
    // An answer carries its `aid`. Every other kind carries a URL, which is empty for `Nothing`
    // and `NoPhone`.
    QCOMPARE(action.kind == SystemActionRules::Action::Kind::Answer ? action.aid : action.url, value);
}

void TestSharePayRules::answerParams()
{
    // When the fourth argument is true, only `pid` and `aid` are sent, and the order id passed in
    // is dropped.
    const QVariantMap assistant = SystemActionRules::answerParams("u1", "solved", true, "100000", "");
    QCOMPARE(assistant, (QVariantMap { { "pid", "u1" }, { "aid", "solved" } }));
    // Otherwise the order id is sent as `oid` and the driver id as `did`.
    const QVariantMap driver = SystemActionRules::answerParams("u1", "solved", false, "o1", "d1");
    QCOMPARE(driver, (QVariantMap { { "pid", "u1" }, { "aid", "solved" }, { "oid", "o1" }, { "did", "d1" } }));
    // An empty driver id leaves `did` out entirely instead of sending it empty.
    QVERIFY(!SystemActionRules::answerParams("u1", "solved", false, "o1", "").contains("did"));
}

QTEST_GUILESS_MAIN(TestSharePayRules)
#include "tst_sharepayrules.moc"
