/*
 * Runs LoadingViewController's silent sign-in (autoLogin) against a local scripted service, and
 * checks what it sends, what it stores and which notifications it posts. Each test builds a
 * Fixture. The Fixture signs a passenger in and keeps the session, adds a title and a taxi count,
 * saves, and records every notification of seven names in the order they are posted. A test then
 * scripts the VerifyToken reply and calls autoLogin. It waits until the engine holds no request,
 * then compares the posted names, the stored account (in memory and after a restart) and the
 * number of checks the service received. Each _data table feeds the test of the same name, which
 * fetches its columns with QFETCH.
 */
#include "app/AppNotifications.h"
#include "app/LoadingViewController.h"
#include "foundation/CnLoginInfo.h"
#include "platform/NotificationCenter.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"

#include <QTest>

using namespace lantu;

namespace {

// The uid the fixture signs in. The tests expect it as the pid sent in every check and as the
// stored uid after any answer that must not replace it.
const QString kUid = QStringLiteral("1001");

// The silent sign-in against the local test service, with a stored passenger; what it posts is written down
// in order.
struct Fixture
{
    // Members are built in declaration order and destroyed in reverse, so the controller and the
    // observer are created after the service and its environment and go before them.
    LocalServiceFixture service;
    LoadingViewController loading;
    // Serves as the observer object in each addObserver call of the constructor.
    QObject observer;
    // Every notification of the seven watched names, in the order posted; postedNames reads their
    // names from it, and the tests also read object and userInfo here.
    QList<Notification> posted;

    Fixture()
    {
        // Loads the stored account first, so the sign-in, the edits and the save below all work on
        // that loaded account.
        account().load();
        // Every test starts from a stored passenger kUid with token-1001. The tests expect this
        // token wherever an answer must not replace it.
        service.signInAndKeep(kUid, QStringLiteral("token-1001"), 3);
        // The title and a taxi count of 12 are stored after the sign-in, so rows whose answer
        // leaves them alone can expect exactly these values.
        account().setTitle(QStringLiteral("金牌乘客"));
        account().setTaxiCount(12);
        account().save();
        // One observer per watched name. Notifications of other names are not recorded, so
        // postedNames only ever compares these seven.
        for (const QString& name : { AppNotifications::kLoginOk, AppNotifications::kLogout,
                 AppNotifications::kStartSignedOut, AppNotifications::kAccountInfo, AppNotifications::kNameNotSet,
                 AppNotifications::kInvalidToken, AppNotifications::kAccountFreeze }) {
            NotificationCenter::defaultCenter()->addObserver(
                &observer, name, [this](const Notification& n) { posted.append(n); });
        }
    }

    // The login info of the service's environment. After env().restart() the tests call load() on
    // it again to read what was saved.
    CnLoginInfo& account() { return service.env().loginInfo(); }
    bool answered()
    {
        // True once the engine has no outstanding request, that is, once every check sent so far
        // (a repeated one included) has been answered.
        return waitUntil([this] { return service.engine().requestArray().isEmpty(); });
    }
    // Counts every VerifyToken command the local service received, repeats included; a controller
    // that repeats once after network trouble shows 2.
    int checks() { return int(service.service().receivedCommand(ServiceCommand::VerifyToken).size()); }
    QStringList postedNames() const
    {
        QStringList names;
        for (const Notification& n : posted)
            names.append(n.name);
        return names;
    }
    void answer(const ScriptedReply& reply)
    {
        // The reply is scripted before autoLogin, so the very first check already receives it.
        service.service().setReply(ServiceCommand::VerifyToken, reply);
        loading.autoLogin();
    }
};

QVariantMap record(const QVariantMap& fields)
{
    // Default passenger record. fields overwrite or add keys: record({{"name", ""}}) keeps country
    // code 852 and credit 90 but empties the name, which leads the controller to post kNameNotSet.
    QVariantMap person { { "name", "小李" }, { "countrycode", "852" }, { "credit", 90 } };
    person.insert(fields);
    return person;
}

ScriptedReply accepted(const QVariantMap& result)
{
    // A successful VerifyToken reply (code 0) whose result is the given map.
    return ScriptedReply::code(ServiceCommand::VerifyToken, 0, {}, result);
}

} // namespace

class TestLoadingViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noPassengerStoredSignsOut()
    {
        Fixture f;
        // With the account reset, no passenger is stored, so autoLogin posts a logout straight
        // away: no request reaches the engine and the service counts no check.
        f.account().reset();
        f.loading.autoLogin();
        QCOMPARE(f.postedNames(), QStringList({ AppNotifications::kLogout }));
        // The controller itself is the object of the posted notification.
        QCOMPARE(f.posted.first().object.data(), &f.loading);
        QVERIFY(f.service.engine().requestArray().isEmpty());
        QCOMPARE(f.checks(), 0);
    }

    // The check waits for the keychain to give the stored session; a keychain that never does leaves the passenger
    // signed out for this start only, never signed out for good.
    void theCheckWaitsForTheKeychain()
    {
        Fixture f;
        // Holding keeps the keychain's answer back until answerHeld. The restart and reload make
        // the account read through that keychain.
        f.service.env().keychain().setAnswering(MemoryKeychain::Answering::Holding);
        f.service.env().restart();
        f.account().load();
        f.loading.autoLogin();
        // Nothing is posted, and no check is sent, while the keychain holds its answer.
        QVERIFY(f.posted.isEmpty());
        f.service.env().keychain().answerHeld();
        QVERIFY(f.answered());
        // Only after the keychain answers is the one check sent and answered.
        QCOMPARE(f.checks(), 1);
        QCOMPARE(f.postedNames(), QStringList({ AppNotifications::kLoginOk }));

        // Second start: the keychain holds again, and this time it never answers.
        f.posted.clear();
        f.service.env().restart();
        f.account().load();
        f.loading.autoLogin();
        // Both warnings are expected when the keychain times out. ignoreMessage is set before
        // advancing the scheduler, and QTest fails the test if either warning is not logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        // Advancing the scheduler by exactly the keychain's answer timeout makes the wait give up.
        f.service.env().scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        QCOMPARE(f.postedNames(), QStringList({ AppNotifications::kStartSignedOut }));
        // The timed-out start posts kStartSignedOut, not kLogout, and sends no check: the count
        // stays at the one from the first start.
        QCOMPARE(f.checks(), 1);
    }

    // The check carries the stored passenger; a good answer sets only what it holds, and posts the sign-in
    // first, the service's notice second and the missing nickname last.
    void goodAnswer_data()
    {
        // Each row gives the check's result, what the account must hold afterwards, and the
        // expected notification names in order.
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("taxiCount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QStringList>("posted");
        const QStringList signedIn { AppNotifications::kLoginOk };
        // A full result replaces the token, and its record replaces the taxi count (12 to 13) and
        // the title.
        QTest::newRow("everything") << QVariantMap { { "pid", kUid }, { "idx", 4 }, { "token", "token-new" },
            { "passengerinfo", record({ { "taxicount", 13 }, { "title", "新乘客" } }) } }
                                    << kUid << "token-new" << QVariant(13) << "新乘客"
                                    << "852" << signedIn;
        // A record alone leaves the session token, the taxi count and the title at the fixture's
        // values.
        QTest::newRow("record only: the session and counts stay")
            << QVariantMap { { "passengerinfo", record({}) } } << kUid << "token-1001" << QVariant(12) << "金牌乘客"
            << "852" << signedIn;
        // An empty country code in the record is stored as 86.
        QTest::newRow("no country code: 86") << QVariantMap { { "passengerinfo", record({ { "countrycode", "" } }) } }
                                             << kUid << "token-1001" << QVariant(12) << "金牌乘客"
                                             << "86" << signedIn;
        // Status 1 with info posts kAccountInfo after kLoginOk, and the empty name then adds
        // kNameNotSet last.
        QTest::newRow("notice, no nickname") << QVariantMap { { "status", 1 }, { "info", "请补全资料" },
            { "passengerinfo", record({ { "name", "" } }) } }
                                             << kUid << "token-1001" << QVariant(12) << "金牌乘客"
                                             << "852"
                                             << QStringList { AppNotifications::kLoginOk,
                                                    AppNotifications::kAccountInfo, AppNotifications::kNameNotSet };
        // The same info with status 2 posts no notice.
        QTest::newRow("status other than 1: no notice")
            << QVariantMap { { "status", 2 }, { "info", "x" }, { "passengerinfo", record({}) } } << kUid << "token-1001"
            << QVariant(12) << "金牌乘客"
            << "852" << signedIn;
        // A token without a record is still taken. The country code reads back as 86, and the
        // missing nickname is reported.
        QTest::newRow("no record: no nickname")
            << QVariantMap { { "token", "token-new" } } << kUid << "token-new" << QVariant(12) << "金牌乘客"
            << "86" << QStringList { AppNotifications::kLoginOk, AppNotifications::kNameNotSet };
        // A result naming an account without a usable one, or another passenger's, changes nothing stored: no new
        // "pid" is paired with the stored token or signed in, and the stored record (none here) stays.
        const QStringList unchanged { AppNotifications::kLoginOk, AppNotifications::kNameNotSet };
        // Every row below carries a record with taxicount 13. The expected count stays 12, which
        // shows the record was not applied.
        const QVariantMap person { { "passengerinfo", record({ { "taxicount", 13 } }) } };
        // Lays the row's own fields over that record-only result.
        const auto with = [&person](const QVariantMap& fields) {
            QVariantMap result = person;
            result.insert(fields);
            return result;
        };
        QTest::newRow("another passenger's whole account") << with({ { "pid", "1002" }, { "token", "token-new" } })
                                                           << kUid << "token-1001" << QVariant(12) << "金牌乘客"
                                                           << "" << unchanged;
        QTest::newRow("a new pid without a token")
            << with({ { "pid", "1002" } }) << kUid << "token-1001" << QVariant(12) << "金牌乘客"
            << "" << unchanged;
        QTest::newRow("a new pid with an empty token")
            << with({ { "pid", "1002" }, { "token", "" } }) << kUid << "token-1001" << QVariant(12) << "金牌乘客"
            << "" << unchanged;
        // A pid that the uid rule refuses is treated like a foreign one, even though it comes with
        // a token.
        QTest::newRow("a pid the uid rule refuses") << with({ { "pid", "../1002" }, { "token", "token-new" } }) << kUid
                                                    << "token-1001" << QVariant(12) << "金牌乘客"
                                                    << "" << unchanged;
        QTest::newRow("an empty token") << with({ { "token", "" } }) << kUid << "token-1001" << QVariant(12)
                                        << "金牌乘客"
                                        << "" << unchanged;
    }

    void goodAnswer()
    {
        QFETCH(QVariantMap, result);
        QFETCH(QString, uid);
        QFETCH(QString, token);
        QFETCH(QVariant, taxiCount);
        QFETCH(QString, title);
        QFETCH(QString, countryCode);
        QFETCH(QStringList, posted);
        Fixture f;
        f.answer(accepted(result));
        QVERIFY(f.answered());
        // The check sent the stored uid as its pid parameter.
        QCOMPARE(f.service.service().receivedCommand(ServiceCommand::VerifyToken).value(0).params.value("pid"),
            QVariant(kUid));
        QCOMPARE(f.postedNames(), posted);
        for (const Notification& n : f.posted)
            QCOMPARE(n.object.data(), &f.loading);
        // When a notice is expected, it is the second posted item and carries the service's info
        // under kInfoKey.
        if (posted.contains(AppNotifications::kAccountInfo))
            QCOMPARE(
                f.posted.at(1).userInfo.value(AppNotifications::kInfoKey).toString(), QStringLiteral("请补全资料"));
        // The sign-in posted by the silent check carries no kNewLoginKey.
        QVERIFY(!f.posted.first().userInfo.contains(AppNotifications::kNewLoginKey));
        QCOMPARE(f.account().uid(), uid);
        QCOMPARE(f.account().token(), token);
        QCOMPARE(f.account().taxiCount(), taxiCount);
        QCOMPARE(f.account().title(), title);
        // With no stored record, value_or gives an empty map, so the country code compares as an
        // empty string.
        QCOMPARE(f.account().personInfo().value_or(QVariantMap()).value("countrycode").toString(), countryCode);
        // The restart and reload show that the token and the taxi count were saved, not only set
        // in memory.
        f.service.env().restart();
        f.service.env().loginInfo().load();
        QCOMPARE(f.service.env().loginInfo().token(), token);
        QCOMPARE(f.service.env().loginInfo().taxiCount(), taxiCount);
    }

    // A good answer without a result changes nothing and posts nothing.
    void answerWithoutResult()
    {
        Fixture f;
        // Raw JSON with the command number and code 0 but no result key.
        f.answer(ScriptedReply::json({ { "cmd", commandNumber(ServiceCommand::VerifyToken) }, { "code", 0 } }));
        QVERIFY(f.answered());
        QVERIFY(f.posted.isEmpty());
        // The stored token is untouched.
        QCOMPARE(f.account().token(), QStringLiteral("token-1001"));
    }

    // The failures: network trouble is silent and repeats the check once; every business code of the check
    // is a rejected session, apart from the frozen account.
    void failures_data()
    {
        // checks is 2 where the controller repeated the check once, and 1 where it acted on the
        // first answer.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<int>("checks");
        const ServiceCommand check = ServiceCommand::VerifyToken;
        // A 503 with a text body, HTML where JSON is expected, and code 5 all count as network
        // trouble: nothing is posted and the check is sent twice.
        QTest::newRow("network trouble") << ScriptedReply::raw("down", "text/plain", 503) << QStringList {} << 2;
        QTest::newRow("not JSON") << ScriptedReply::raw("<html>", "text/html") << QStringList {} << 2;
        QTest::newRow("code in the network range") << ScriptedReply::code(check, 5) << QStringList {} << 2;
        // These codes end as kInvalidToken after one check, while 1008 alone posts kAccountFreeze.
        QTest::newRow("-3") << ScriptedReply::code(check, -3) << QStringList { AppNotifications::kInvalidToken } << 1;
        QTest::newRow("2001") << ScriptedReply::code(check, 2001) << QStringList { AppNotifications::kInvalidToken }
                              << 1;
        QTest::newRow("1008: frozen") << ScriptedReply::code(check, 1008)
                                      << QStringList { AppNotifications::kAccountFreeze } << 1;
        QTest::newRow("1005 of the check")
            << ScriptedReply::code(check, 1005) << QStringList { AppNotifications::kInvalidToken } << 1;
        // Without a cmd field, only -6 is taken as a rejected session. Another code without a
        // command, or any code tagged with a different command, posts nothing and is not repeated.
        QTest::newRow("-6 without a command")
            << ScriptedReply::json({ { "code", -6 } }) << QStringList { AppNotifications::kInvalidToken } << 1;
        QTest::newRow("another code without a command")
            << ScriptedReply::json({ { "code", 1005 } }) << QStringList {} << 1;
        QTest::newRow("code of another command")
            << ScriptedReply::code(ServiceCommand::SetName, 1005) << QStringList {} << 1;
    }

    void failures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, posted);
        QFETCH(int, checks);
        Fixture f;
        f.answer(reply);
        QVERIFY(f.answered());
        QCOMPARE(f.checks(), checks);
        QCOMPARE(f.postedNames(), posted);
        // hasRetried is true exactly in the rows that sent a second check.
        QCOMPARE(f.loading.hasRetried(), checks == 2);
        // No failure changes the stored uid or token.
        QCOMPARE(f.account().uid(), kUid);
        QCOMPARE(f.account().token(), QStringLiteral("token-1001"));
    }

    void aLateAnswerChangesNothing_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("meanwhile");
        // Four replies, one for each outcome, are crossed with three things that can happen while
        // the reply is held, for twelve rows.
        const ScriptedReply good = accepted(
            { { "pid", kUid }, { "token", "token-checked" }, { "passengerinfo", record({ { "name", "" } }) } });
        const ScriptedReply rejected = ScriptedReply::code(ServiceCommand::VerifyToken, 2001);
        const ScriptedReply frozen = ScriptedReply::code(ServiceCommand::VerifyToken, 1008);
        const ScriptedReply down = ScriptedReply::raw("down", "text/plain", 503);
        for (const QString meanwhile : { "a sign-out", "another passenger's sign-in", "the same passenger again" }) {
            QTest::addRow("accepted, after %s", qPrintable(meanwhile)) << good << meanwhile;
            QTest::addRow("rejected, after %s", qPrintable(meanwhile)) << rejected << meanwhile;
            QTest::addRow("frozen, after %s", qPrintable(meanwhile)) << frozen << meanwhile;
            QTest::addRow("network trouble, after %s", qPrintable(meanwhile)) << down << meanwhile;
        }
    }

    // The check asked for one session and answered once it has ended (the passenger signed out, and perhaps signed in
    // again or another passenger signed in, while the answer took its time) signs nobody in or out, stores nothing,
    // posts nothing and is not sent again.
    void aLateAnswerChangesNothing()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, meanwhile);
        Fixture f;
        // hold makes the service keep its reply until releaseHeld, so the session can change
        // before the answer arrives.
        reply.hold = true;
        f.answer(reply);
        // Waits until the check has actually reached the service and is being held; only then does
        // the session change.
        QVERIFY(waitUntil([&] { return f.service.service().heldCount() == 1; }));
        // Signing out: reset and save clear the stored account in memory and on disk.
        f.account().reset();
        f.account().save();
        QString signedIn;
        if (meanwhile != "a sign-out") {
            // For the same passenger the uid matches the checked one, but the token is new. The
            // late answer must still be ignored.
            signedIn = meanwhile == "the same passenger again" ? kUid : QStringLiteral("1002");
            f.service.signInAndKeep(signedIn, QStringLiteral("token-again"), 5);
        }
        // The held reply, for the session that has ended, arrives now.
        f.service.service().releaseHeld();
        QVERIFY(f.answered());
        QCOMPARE(f.postedNames(), QStringList());
        // One check even for the network-trouble reply: a late failure is not repeated.
        QCOMPARE(f.checks(), 1);
        QCOMPARE(f.account().uid(), signedIn);
        QCOMPARE(f.account().token(), signedIn.isEmpty() ? QString() : QStringLiteral("token-again"));
        // After a restart the saved account is whatever the meantime left: empty after a sign-out,
        // otherwise the uid signed in meanwhile with token-again.
        f.service.env().restart();
        f.service.env().loginInfo().load();
        QCOMPARE(f.service.env().loginInfo().uid(), signedIn);
        QCOMPARE(f.service.env().loginInfo().token(), signedIn.isEmpty() ? QString() : QStringLiteral("token-again"));
    }

    // The one repeat belongs to the controller: network trouble again afterwards sends nothing more, and a
    // good answer to the repeat signs in.
    void repeatsOnlyOnce()
    {
        Fixture f;
        // First autoLogin: the check and its one repeat both meet network trouble.
        f.answer(ScriptedReply::raw("down", "text/plain", 503));
        QVERIFY(f.answered());
        // A second autoLogin on the same controller sends one more check but no further repeat, so
        // three checks in all, and nothing is posted.
        f.loading.autoLogin();
        QVERIFY(f.answered());
        QCOMPARE(f.checks(), 3);
        QVERIFY(f.posted.isEmpty());

        // A new controller has its own repeat. Its first autoLogin brings the total to five
        // checks.
        LoadingViewController next;
        f.service.service().setReply(ServiceCommand::VerifyToken, ScriptedReply::raw("down", "text/plain", 503));
        next.autoLogin();
        QVERIFY(waitUntil([&] { return f.checks() == 5; }));
        // The new controller's next autoLogin receives a good answer and signs in. The earlier
        // failures posted nothing, so kLoginOk is the only name.
        f.service.service().setReply(ServiceCommand::VerifyToken, accepted({ { "passengerinfo", record({}) } }));
        next.autoLogin();
        QVERIFY(f.answered());
        QCOMPARE(f.postedNames(), QStringList({ AppNotifications::kLoginOk }));
    }
};

QTEST_MAIN(TestLoadingViewController)
#include "tst_loadingviewcontroller.moc"
