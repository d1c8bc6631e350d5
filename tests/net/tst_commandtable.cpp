/*
 * Checks what each CnNetworkEngine command puts on the wire, using a single table with one Command
 * row per engine call. A row gives the engine call to make, the service command expected, how the
 * service classifies the request (Public, SignedIn, Form or, for reverse geocoding, Regeo) and the
 * exact parameter keys. It may also add an extra check and whether one uploaded file is expected.
 * `everyCommand` signs in, scripts a code-0 reply, issues the row's call and compares the single
 * request the local service received. The remaining tests cover cases a row cannot express:
 * dropping an unusable destination, optional lists, a signed-out ad feedback, spoken orders and
 * the reverse-geocoding request built through GaoDeRequest.
 */
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/GaoDeRequest.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/RecordingAsker.h"

#include <QLocale>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <functional>

using namespace lantu;

namespace {

using Kind = ReceivedRequest::Kind;
using Issue = std::function<void(CnNetworkEngine&, EngineAsker asker, const QString& clip)>;
using Check = std::function<void(const ReceivedRequest&)>;

// `kUid` and `kMobile` are the signed-in passenger's id and mobile. Rows expect them as "pid" and
// "mob" even when the call does not pass them.
const QString kUid = QStringLiteral("u100");
const QString kMobile = QStringLiteral("13800000000");
// These are the keys the engine is expected to add to some commands on top of their own. The
// "apple" key is compared with the device token set in `signIn`.
const QStringList kDevice { "os", "osver", "hw", "cliver", "uuid", "cmid", "apple" };

// Describes one table row.
struct Command
{
    const char* name;
    ServiceCommand cmd;
    // `kind` is how the local service classified the request it received.
    Kind kind;
    // `keys` is compared with the received parameter keys as a sorted set without duplicates.
    QStringList keys;
    Issue issue;
    // `check` is an optional row-specific comparison run last.
    Check check = nullptr;
    // `hasFile` means exactly one uploaded file is expected; otherwise none is.
    bool hasFile = false;
};

// Builds a publish record with numbers and a bool. JSON rows expect it unchanged, while form rows
// expect every value as text. Its destination lies far from zero, so `destinationCheck`'s dropping
// rule leaves it in.
QVariantMap order()
{
    return QVariantMap { { "pid", kUid }, { "from", QString::fromUtf8("文三路") }, { "flat", 30.27 },
        { "flng", 120.13 }, { "to", QString::fromUtf8("西湖") }, { "tlat", 30.2 }, { "tlng", 120.1 },
        { "stime", 300000.0 }, { "isnormalorder", true } };
}

// Returns a function-local static table, built once on first use, so `everyCommand_data` and
// `everyCommand` index the same rows.
const QList<Command>& commands()
{
    static const QList<Command> table {
        { "login", ServiceCommand::Login, Kind::Public, QStringList { "mob", "pwd", "source" } + kDevice,
            [](auto& e, auto a, auto&) { e.loginPasswordDelegate("13900000000", "secret", a); },
            [](const ReceivedRequest& r) {
                QCOMPARE(r.params.value("mob"), QVariant("13900000000"));
                QCOMPARE(r.params.value("source"), QVariant("zorvanti"));
            } },
        { "verifyMobile", ServiceCommand::VerifyMobile, Kind::Public, { "mob", "countrycode" },
            [](auto& e, auto a, auto&) {
                e.verifyMobileDelegate({ { "mob", "139" }, { "countrycode", "86" } }, a);
            } },
        { "verifyCode", ServiceCommand::VerifyCode, Kind::Public, QStringList { "mob", "verify" } + kDevice,
            [](auto& e, auto a, auto&) {
                e.verifyCodeDelegate({ { "mob", "139" }, { "verify", "1234" } }, a);
            } },
        { "checkUpdate", ServiceCommand::CheckUpdate, Kind::Public, QStringList { "city", "mob", "source" } + kDevice,
            [](auto& e, auto a, auto&) { e.checkUpdateDelegate(QString::fromUtf8("杭州"), a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("mob"), QVariant(kMobile)); } },
        { "getDestList", ServiceCommand::GetDestList, Kind::Public, { "city", "uuid" },
            [](auto& e, auto a, auto&) { e.getDestListDelegate(QString::fromUtf8("杭州"), a); } },
        { "doSystemMsgAction", ServiceCommand::DoSystemMsgAction, Kind::Public, { "pid", "aid" },
            [](auto& e, auto a, auto&) {
                e.doSystemMsgActionDelegate({ { "pid", kUid }, { "aid", 4 } }, a);
            } },
        { "uploadCrashLog", ServiceCommand::UploadCrashLog, Kind::Public, { "log", "time" },
            [](auto& e, auto a, auto&) {
                e.uploadCrashLogDelegate({ { "log", "trace" }, { "time", 1 } }, a);
            } },
        { "uploadEventLog", ServiceCommand::UploadEvent, Kind::Public, { "idx", "event", "log" },
            [](auto& e, auto a, auto&) { e.uploadEventLogDelegate("share", "wechat", a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("idx").toInt(), 5); } },
        { "getVerifyCode", ServiceCommand::GetVerifyCode, Kind::Public, QStringList { "mob" } + kDevice,
            [](auto& e, auto a, auto&) { e.getVerifyCodeDelegate("13900000000", a); } },
        { "startUse", ServiceCommand::StartUse, Kind::Public, QStringList { "mob", "verify", "aliuid" } + kDevice,
            [](auto& e, auto a, auto&) {
                e.startUseDelegate({ { "mob", "139" }, { "verify", "1234" }, { "aliuid", "" } }, a);
            } },
        { "getCityConfig", ServiceCommand::GetCityConfig, Kind::Public, {},
            [](auto& e, auto a, auto&) { e.getCityConfig(a); },
            [](const ReceivedRequest& r) {
                // This command has no parameters, so the body holds only the command number and
                // has no request member.
                QVERIFY(!r.hasRequestMember);
                QCOMPARE(r.body, QByteArray(R"({"cmd":10031})"));
            } },
        { "verifyAliQuickLogin", ServiceCommand::VerifyAliQuickLogin, Kind::Public,
            QStringList { "token", "userid" } + kDevice,
            [](auto& e, auto a, auto&) { e.verifyAliQuickLoginWithUserIdDelegate("wallet-token", "2088", a); } },
        { "getAliWapLoginParam", ServiceCommand::GetAliWapLoginParam, Kind::Public, QStringList { "source" } + kDevice,
            [](auto& e, auto a, auto&) { e.getAliWapLoginParam(a); } },
        { "aliWalletCallbackLogin", ServiceCommand::AliWalletCallbackLogin, Kind::Public,
            QStringList { "appid", "ver", "aliver", "aliuid", "authcode", "source" } + kDevice,
            [](auto& e, auto a, auto&) {
                // The long wallet keys must arrive under the short names the check lists. The
                // "other" key is absent from the row's key list, so it is expected to be dropped.
                e.aliWalletCallbackLoginDelegate(
                    { { "app_id", "A1" }, { "version", "1.0" }, { "alipay_client_version", "9.1" },
                        { "alipay_user_id", "2088" }, { "auth_code", "C0DE" }, { "other", "dropped" } },
                    a);
            },
            [](const ReceivedRequest& r) {
                QCOMPARE(r.params.value("appid"), QVariant("A1"));
                QCOMPARE(r.params.value("ver"), QVariant("1.0"));
                QCOMPARE(r.params.value("aliver"), QVariant("9.1"));
                QCOMPARE(r.params.value("aliuid"), QVariant("2088"));
                QCOMPARE(r.params.value("authcode"), QVariant("C0DE"));
            } },
        { "verifyToken", ServiceCommand::VerifyToken, Kind::SignedIn, QStringList { "pid", "source" } + kDevice,
            [](auto& e, auto a, auto&) { e.verifyTokenDelegate("u777", a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("pid"), QVariant("u777")); } },
        { "setName", ServiceCommand::SetName, Kind::SignedIn, { "pid", "name" },
            [](auto& e, auto a, auto&) { e.setNameDelegate(QString::fromUtf8("小明"), a); } },
        { "publishOrder", ServiceCommand::PublishOrder, Kind::SignedIn, order().keys(),
            [](auto& e, auto a, auto&) { e.publishOrderDelegate(order(), a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params, order()); } },
        { "publishAudioOrder", ServiceCommand::PublishOrder, Kind::Form, order().keys() + QStringList { "type" },
            [](auto& e, auto a, auto& clip) { e.publishAudioOrderFileDelegate(order(), clip, a); },
            [](const ReceivedRequest& r) {
                // Form bodies carry text, so the bool arrives as "1" and whole or decimal numbers
                // arrive without a trailing ".0".
                QCOMPARE(r.params.value("type"), QVariant("2"));
                QCOMPARE(r.params.value("isnormalorder"), QVariant("1"));
                QCOMPARE(r.params.value("stime"), QVariant("300000"));
                QCOMPARE(r.params.value("flat"), QVariant("30.27"));
            },
            true },
        { "cancelOrder", ServiceCommand::CancelOrder, Kind::SignedIn, { "pid", "oid" },
            [](auto& e, auto a, auto&) {
                e.cancelOrderDelegate({ { "pid", kUid }, { "oid", "o1" } }, a);
            } },
        { "sendMessage", ServiceCommand::SendMessage, Kind::Form, { "pid", "oid", "msg" },
            [](auto& e, auto a, auto&) {
                e.sendMessageFileDelegateWithInfo(
                    { { "pid", kUid }, { "oid", "o1" }, { "msg", "hi" } }, QString(), a, { { "target", "t" } });
            } },
        { "commentService", ServiceCommand::CommentService, Kind::SignedIn, { "pid", "oid", "did", "eval", "desc" },
            [](auto& e, auto a, auto&) {
                e.commentServiceDelegateWithInfo(
                    { { "pid", kUid }, { "oid", "o1" }, { "did", "d1" }, { "eval", 1 }, { "desc", "ok" } }, a);
            } },
        { "closeOrder", ServiceCommand::CloseOrder, Kind::SignedIn, { "pid", "oid", "did" },
            [](auto& e, auto a, auto&) {
                // The caller info differs from the request and must not leak into the parameters.
                e.closeOrderDelegateWithInfo({ { "pid", kUid }, { "oid", "o1" }, { "did", "d1" } }, a, { { "k", 1 } });
            } },
        { "getDriverLocation", ServiceCommand::GetDriverLocation, Kind::SignedIn, { "pid", "oid" },
            [](auto& e, auto a, auto&) { e.getDriverLocationDelegate("o1", a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("oid"), QVariant("o1")); } },
        { "publishDateOrder", ServiceCommand::PublishDateOrder, Kind::SignedIn, order().keys(),
            [](auto& e, auto a, auto&) { e.publishDateOrderDelegate(order(), a); } },
        { "publishAudioDateOrder", ServiceCommand::PublishDateOrder, Kind::Form,
            order().keys() + QStringList { "type" },
            [](auto& e, auto a, auto& clip) { e.publishAudioDateOrderFileDelegate(order(), clip, a); },
            [](const ReceivedRequest& r) {
                QCOMPARE(r.params.value("stime"), QVariant("300000"));
                QCOMPARE(r.params.value("tlng"), QVariant("120.1"));
            },
            true },
        { "uploadLocation", ServiceCommand::UploadLocation, Kind::SignedIn, { "pid", "lat", "lng" },
            [](auto& e, auto a, auto&) { e.uploadLocationLngDelegate(30.25, 120.5, a); },
            [](const ReceivedRequest& r) {
                QCOMPARE(r.params.value("lat").toDouble(), 30.25);
                QCOMPARE(r.params.value("lng").toDouble(), 120.5);
            } },
        { "clientConfig", ServiceCommand::ClientConfig, Kind::Public, { "pid", "city" },
            [](auto& e, auto a, auto&) { e.clientConfigDelegate(QString::fromUtf8("杭州"), a); } },
        { "getPayOrderInfo", ServiceCommand::GetPayOrderInfo, Kind::SignedIn,
            { "pid", "did", "oid", "money", "hw", "cliver", "pchannel", "chantype" },
            [](auto& e, auto a, auto&) {
                // The engine is expected to fill "hw" and "cliver" with fixed values the call does
                // not supply.
                e.getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate("o1", "d1", "12.50", 2, 1, a);
            },
            [](const ReceivedRequest& r) {
                QCOMPARE(r.params.value("money"), QVariant("12.50"));
                QCOMPARE(r.params.value("hw"), QVariant("debian"));
                QCOMPARE(r.params.value("cliver"), QVariant("2.3.0"));
                QCOMPARE(r.params.value("chantype").toInt(), 1);
            } },
        { "responsePayOrderInfo", ServiceCommand::ResponsePayOrderInfo, Kind::SignedIn,
            { "pid", "did", "oid", "pres", "hw", "cliver" },
            [](auto& e, auto a, auto&) { e.responsePayOrderInfoDriverIdPayResultDelegate("o1", "d1", "ok&sign=1", a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("pres"), QVariant("ok&sign=1")); } },
        { "getInfoTextBeforePub", ServiceCommand::GetInfoTextBeforePub, Kind::Public, { "lat", "lng" },
            [](auto& e, auto a, auto&) {
                e.getInfoTextBeforePubDelegate({ { "lat", 30.1 }, { "lng", 120.1 } }, a);
            } },
        { "getNearbyDrivers", ServiceCommand::GetNearbyDrivers, Kind::SignedIn, { "pid", "lat", "lng", "oid" },
            [](auto& e, auto a, auto&) {
                e.getNearbyDriversDelegate({ { "pid", kUid }, { "lat", 30.1 }, { "lng", 120.1 }, { "oid", "o1" } }, a);
            } },
        { "setPrice", ServiceCommand::SetPrice, Kind::SignedIn, { "pid", "oid", "price" },
            [](auto& e, auto a, auto&) {
                e.setPriceDelegate({ { "pid", kUid }, { "oid", "o1" }, { "price", 5 } }, a);
            } },
        { "getNearbyDriversBefore", ServiceCommand::GetNearbyDriversBefore, Kind::Public, { "lat", "lng" },
            [](auto& e, auto a, auto&) {
                // This call takes the command number explicitly, together with the parameters.
                e.getNearbyDriversBeforeParamDelegate(
                    ServiceCommand::GetNearbyDriversBefore, { { "lat", 30.1 }, { "lng", 120.1 } }, a);
            } },
        { "getShareInfo", ServiceCommand::GetShareInfo, Kind::SignedIn, { "pid", "oid" },
            [](auto& e, auto a, auto&) {
                e.getShareInfoDelegate({ { "pid", kUid }, { "oid", "o1" } }, a);
            } },
        { "getOrderInfo", ServiceCommand::GetOrderInfo, Kind::SignedIn, { "pid", "oid" },
            [](auto& e, auto a, auto&) {
                e.getOrderInfoDelegateWithInfo({ { "pid", kUid }, { "oid", "o1" } }, a);
            } },
        { "reportGpsAfterCommenting", ServiceCommand::ReportGpsAfterCommenting, Kind::SignedIn,
            { "pid", "did", "oid", "lat", "lng" },
            [](auto& e, auto a, auto&) {
                e.reportGpsAfterCommentingDriverIdLatLngDelegate("o1", "d1", 30.1, 120.1, a);
            } },
        { "uploadMyFromTo", ServiceCommand::UploadMyFromTo, Kind::SignedIn, { "fromarray", "toarray", "pid" },
            [](auto& e, auto a, auto&) {
                // An empty "toarray" is still sent as an empty list. `listsAreSentOnlyWhenGiven`
                // shows that only nullopt leaves a list out.
                e.uploadMyFromToWithToArrayDelegate(
                    QVariantList { QVariantMap { { "addr", "a" } } }, QVariantList(), a);
            } },
        { "downloadMyFromTo", ServiceCommand::DownloadMyFromTo, Kind::SignedIn, { "pid" },
            [](auto& e, auto a, auto&) { e.downloadMyFromTo(a); } },
        { "uploadQuickTaxi", ServiceCommand::UploadQuickTaxi, Kind::SignedIn,
            { "homecfg", "workarray", "freqarray", "pid" },
            [](auto& e, auto a, auto&) {
                e.uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(
                    QVariantList { 1 }, QVariantList { 2 }, QVariantList { 3 }, a);
            } },
        { "downloadQuickTaxi", ServiceCommand::DownloadQuickTaxi, Kind::SignedIn, { "pid" },
            [](auto& e, auto a, auto&) { e.downloadQuickTaxi(a); } },
        { "getUserProfile", ServiceCommand::GetUserProfile, Kind::SignedIn, { "pid" },
            [](auto& e, auto a, auto&) { e.getUserProfile(a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("pid"), QVariant(kUid)); } },
        { "getAdHome", ServiceCommand::GetAdHome, Kind::Public, { "city" },
            [](auto& e, auto a, auto&) {
                e.getAdHomeDelegate({ { "city", "hz" } }, a);
            } },
        { "getAdCatchOrders", ServiceCommand::GetAdCatchOrders, Kind::Public, { "city", "lat", "lng" },
            [](auto& e, auto a, auto&) {
                e.getAdCatchOrdersDelegate({ { "city", "hz" }, { "lat", 30.1 }, { "lng", 120.1 } }, a);
            } },
        { "uploadAdFeedback", ServiceCommand::UploadAdFeedback, Kind::Public, { "pid", "advreply" },
            [](auto& e, auto a, auto&) {
                // The row is Public, yet the received keys include "pid" because the passenger is
                // signed in. `adFeedbackWhileSignedOutHasNoPid` covers the signed-out case.
                e.uploadAdFeedbackDelegate({ QVariantMap { { "advid", 3 } } }, a);
            } },
        { "contactShare", ServiceCommand::ContactShare, Kind::SignedIn, { "pid", "mob", "tmobs", "sharecontent" },
            [](auto& e, auto a, auto&) { e.contactShareWithTextDelegate("13911112222,13933334444", "来试试", a); },
            [](const ReceivedRequest& r) { QCOMPARE(r.params.value("mob"), QVariant(kMobile)); } },
    };
    return table;
}

// Sorting and then removing duplicates makes the key comparison ignore order and repeats. For
// example, a row built as `order().keys()` plus "type" compares equal whatever order the service
// reports.
QStringList sorted(QStringList keys)
{
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

// Writes a short clip whose bytes `spokenPublishSendsTypeTwoAndLeavesTheRecord` compares with the
// uploaded file. The path is returned even if the write failed.
QString writeClip(const QString& folder)
{
    const QString path = folder + "/voice.amr";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("#!AMR\n0123456789");
    return path;
}

void signIn(LocalServiceFixture& fixture)
{
    // The token contains "&", so `everyCommand` can check it is escaped in the query and read back
    // whole. The 5 is expected back as the "idx" query item.
    fixture.signIn(kUid, "tok&en", 5, kMobile);
    fixture.env().loginInfo().setDeviceToken("devtoken");
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One data row per table entry, named after the command and carrying only its index.
    void everyCommand_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < commands().size(); ++i)
            QTest::newRow(commands()[i].name) << i;
    }

    void everyCommand()
    {
        QFETCH(int, row);
        const Command& command = commands()[row];
        LocalServiceFixture fixture;
        signIn(fixture);
        // What the request looks like is under test here, not the service's own answers to sign-in commands.
        fixture.service().setReply(command.cmd, ScriptedReply::code(command.cmd, 0));
        RecordingAsker asker;
        // The clip goes under the fixture's root, so each run writes its own copy.
        command.issue(fixture.engine(), &asker, writeClip(fixture.env().root()));
        QVERIFY(asker.waitForCalls(1));
        // Either success variant counts, because some rows pass caller info.
        QVERIFY(asker.calls[0].kind == RecordingAsker::Kind::Data
            || asker.calls[0].kind == RecordingAsker::Kind::DataWithInfo);

        // Each call must send exactly one request.
        QCOMPARE(fixture.service().received().size(), 1);
        const ReceivedRequest received = fixture.service().received()[0];
        QCOMPARE(received.kind, command.kind);
        QCOMPARE(received.cmd, command.cmd);
        QCOMPARE(sorted(received.params.keys()), sorted(command.keys));
        QVERIFY(received.signatureValid);
        // Signed-in and form requests must carry "token" and "idx" in the query, and public ones
        // must carry neither.
        const bool signedIn = command.kind != Kind::Public;
        QCOMPARE(received.hasQueryItem("token"), signedIn);
        QCOMPARE(received.hasQueryItem("idx"), signedIn);
        if (signedIn) {
            QCOMPARE(received.queryValue("token"), QString("tok&en"));
            QCOMPARE(received.queryValue("idx"), QString("5"));
        }
        QCOMPARE(received.files.size(), command.hasFile ? 1 : 0);
        // The two rows whose pid comes from arguments are exempt. Every other pid must be the
        // signed-in id.
        if (received.params.contains("pid") && command.cmd != ServiceCommand::VerifyToken
            && command.cmd != ServiceCommand::DoSystemMsgAction)
            QCOMPARE(received.params.value("pid"), QVariant(kUid));
        if (received.params.contains("apple"))
            QCOMPARE(received.params.value("apple"), QVariant("devtoken"));
        if (command.check)
            command.check(received);
    }

    // A destination of 0.1, 0.1 counts as unusable. Publishing it drops both coordinates, except
    // for a spoken immediate order, which keeps them. One usable coordinate (30.2 with 0) is
    // enough to keep both, a missing "tlng" counts as 0 so 0.5 alone is dropped, and text values
    // are read as numbers.
    void destinationCheck_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("destination");
        QTest::addColumn<bool>("kept");

        const QVariantMap near { { "tlat", 0.1 }, { "tlng", 0.1 } };
        QTest::newRow("immediate drops") << "publishOrder" << near << false;
        QTest::newRow("booked drops") << "publishDateOrder" << near << false;
        QTest::newRow("spoken booked drops") << "publishAudioDateOrder" << near << false;
        QTest::newRow("spoken immediate keeps") << "publishAudioOrder" << near << true;
        QTest::newRow("one usable value keeps")
            << "publishOrder" << QVariantMap { { "tlat", 30.2 }, { "tlng", 0 } } << true;
        QTest::newRow("missing value counts as 0") << "publishOrder" << QVariantMap { { "tlat", 0.5 } } << false;
        QTest::newRow("text values are read as numbers")
            << "publishDateOrder" << QVariantMap { { "tlat", "30.2" }, { "tlng", "120.1" } } << true;
    }

    void destinationCheck()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantMap, destination);
        QFETCH(bool, kept);
        LocalServiceFixture fixture;
        signIn(fixture);
        // The record always has "from" and "to", so only the destination coordinates vary between
        // rows.
        QVariantMap record { { "from", "a" }, { "to", "b" } };
        record.insert(destination);
        const QVariantMap before = record;
        const QString clip = writeClip(fixture.env().root());
        RecordingAsker asker;
        CnNetworkEngine& engine = fixture.engine();
        if (operation == "publishOrder")
            engine.publishOrderDelegate(record, &asker);
        else if (operation == "publishDateOrder")
            engine.publishDateOrderDelegate(record, &asker);
        else if (operation == "publishAudioOrder")
            engine.publishAudioOrderFileDelegate(record, clip, &asker);
        else
            engine.publishAudioDateOrderFileDelegate(record, clip, &asker);
        QTRY_COMPARE(fixture.service().received().size(), 1);

        const ReceivedRequest received = fixture.service().received()[0];
        // Each destination key given is sent only if the destination is kept.
        for (const QString& key : destination.keys())
            QCOMPARE(received.params.contains(key), kept);
        // A missing "tlng" must not be invented, even when the destination is kept.
        QCOMPARE(received.params.contains("tlng"), kept && destination.contains("tlng"));
        // The caller's record must come through unchanged, whether or not the destination was
        // dropped.
        QCOMPARE(record, before);
    }

    void adFeedbackWhileSignedOutHasNoPid()
    {
        LocalServiceFixture fixture;
        RecordingAsker asker;
        fixture.engine().uploadAdFeedbackDelegate({ QVariantMap { { "advid", 1 }, { "show", 2 } } }, &asker);
        QTRY_COMPARE(fixture.service().received().size(), 1);
        const ReceivedRequest received = fixture.service().received()[0];
        // Signed out, the only key sent is "advreply", and it carries the single entry given.
        QCOMPARE(received.params.keys(), QStringList { "advreply" });
        QCOMPARE(received.params.value("advreply").toList().size(), 1);
    }

    void listsAreSentOnlyWhenGiven()
    {
        LocalServiceFixture fixture;
        signIn(fixture);
        RecordingAsker asker;
        // A nullopt list is left out, while an empty list is still sent as an empty list.
        fixture.engine().uploadMyFromToWithToArrayDelegate(std::nullopt, QVariantList(), &asker);
        fixture.engine().uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(
            std::nullopt, std::nullopt, QVariantList { 1 }, &asker);
        QTRY_COMPARE(fixture.service().received().size(), 2);
        // `value(0)` yields a default request if the command never arrived, so the comparison
        // fails instead of reading past the end.
        const ReceivedRequest fromTo = fixture.service().receivedCommand(ServiceCommand::UploadMyFromTo).value(0);
        QCOMPARE(sorted(fromTo.params.keys()), sorted({ "toarray", "pid" }));
        QCOMPARE(fromTo.params.value("toarray"), QVariant(QVariantList()));
        QCOMPARE(sorted(fixture.service().receivedCommand(ServiceCommand::UploadQuickTaxi).value(0).params.keys()),
            sorted({ "freqarray", "pid" }));
    }

    void spokenPublishSendsTypeTwoAndLeavesTheRecord()
    {
        LocalServiceFixture fixture;
        signIn(fixture);
        const QVariantMap record = order();
        RecordingAsker asker;
        fixture.engine().publishAudioOrderFileDelegate(record, writeClip(fixture.env().root()), &asker);
        QTRY_COMPARE(fixture.service().received().size(), 1);
        const ReceivedRequest received = fixture.service().received()[0];
        QCOMPARE(received.params.value("type"), QVariant("2"));
        QCOMPARE(received.files.value(0).data, QByteArray("#!AMR\n0123456789"));
        QVERIFY(!record.contains("type"));
    }

    void reverseGeocodingRequest()
    {
        LocalServiceFixture fixture;
        // In German the decimal separator is a comma. Restoring the C locale right after the call
        // means the location text must already be built during the call, and the expected dots
        // show that its formatting ignores the locale.
        QLocale::setDefault(QLocale(QLocale::German));
        RecordingAsker asker;
        // The first argument is expected first in "location", and both values are rounded to six
        // decimals: 120.1234567 becomes 120.123457 and 30.7654321 becomes 30.765432.
        fixture.engine().reverseCodeForGaodeWithLatDelegate(120.1234567, 30.7654321, &asker);
        QLocale::setDefault(QLocale::c());
        QVERIFY(asker.waitForCalls(1));

        const ReceivedRequest received = fixture.service().received().value(0);
        QCOMPARE(received.kind, Kind::Regeo);
        QCOMPARE(received.method, QByteArray("Get"));
        QStringList keys;
        for (const auto& [key, value] : received.query.queryItems())
            keys.append(key);
        // The query items are compared in order, not as a set.
        QCOMPARE(keys, QStringList({ "location", "extensions", "output", "key", "coordsys" }));
        QCOMPARE(received.queryValue("location"), QString("120.123457,30.765432"));
        QCOMPARE(received.queryValue("extensions"), QString("all"));
        QCOMPARE(received.queryValue("output"), QString("json"));
        QCOMPARE(received.queryValue("key"), ServiceSettings::kDefaultRegeoKey);
        QCOMPARE(received.queryValue("coordsys"), QString("gps"));

        const RecordingAsker::Call call = asker.calls[0];
        QCOMPARE(call.kind, RecordingAsker::Kind::GdSuccess);
        // Reverse-geocoding callbacks carry no engine, and such requests never enter the registry.
        QCOMPARE(call.engine, nullptr);
        const QVariantMap reply = call.result.toMap();
        QCOMPARE(reply.value("info"), QVariant("OK"));
        QVERIFY(reply.value("regeocode").toMap().contains("addressComponent"));
        QVERIFY(fixture.engine().requestArray().isEmpty());
    }

    // A 200 status counts as success even when the body is not JSON, which leaves the result
    // invalid. Any other status fails and gives no result, even with a JSON body.
    void reverseGeocodingOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasResult");

        QTest::newRow("answer") << 200 << QByteArray(R"({"info":"OK"})") << true << true;
        QTest::newRow("not json") << 200 << QByteArray("oops") << true << false;
        QTest::newRow("status 500 with json") << 500 << QByteArray(R"({"info":"OK"})") << false << false;
        QTest::newRow("status 404") << 404 << QByteArray() << false << false;
    }

    void reverseGeocodingOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, hasResult);
        LocalServiceFixture fixture;
        fixture.service().setRegeoReply(ScriptedReply::raw(body, "application/json", status));
        RecordingAsker asker;
        fixture.engine().reverseCodeForGaodeWithLatDelegate(120.1, 30.2, &asker);
        QVERIFY(asker.waitForCalls(1));
        QCOMPARE(asker.calls[0].kind, success ? RecordingAsker::Kind::GdSuccess : RecordingAsker::Kind::GdFailed);
        QCOMPARE(asker.calls[0].result.isValid(), hasResult);
    }

    void reverseGeocodingForAnAskerThatIsGone()
    {
        LocalServiceFixture fixture;
        auto asker = std::make_unique<RecordingAsker>();
        // Once the asker is destroyed, the request is expected to delete itself, though it was
        // still sent.
        QPointer<GaoDeRequest> request = fixture.engine().reverseCodeForGaodeWithLatDelegate(120.1, 30.2, asker.get());
        asker.reset();
        QTRY_VERIFY(request.isNull());
        QCOMPARE(fixture.service().received().size(), 1);
    }

    void reverseGeocodingWithoutServiceFails()
    {
        LocalServiceFixture fixture;
        QTcpServer closed;
        // Listening on port 0 picks a free port. Closing the server straight away leaves a port
        // nothing answers on, and pointing the reverse-geocoding port setting at it makes the
        // request fail to connect.
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        AppSettings::setOverride(ServiceSettings::kRegeoPortKey, QString::number(port));
        RecordingAsker asker;
        fixture.engine().reverseCodeForGaodeWithLatDelegate(120.1, 30.2, &asker);
        QVERIFY(asker.waitForCalls(1));
        QCOMPARE(asker.calls[0].kind, RecordingAsker::Kind::GdFailed);
    }
};

QTEST_GUILESS_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
