#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/QueuedKeychain.h"
#include "tests/foundation/AccountTestSupport.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace lantu;
using namespace lantu::AccountTest;

Q_DECLARE_METATYPE(lantu::MemoryKeychain::Answering)

// The account state's secrets as kept: a session stored and removed, the removals the keychain could not make
// yet, and a sign-in whose keeping the keychain has still to decide, each written to disk in an order that a run
// ended at any moment leaves for the next start to finish.
class TestCnLoginInfoKept : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void saveThatCannotKeepTheTokenSignsOutTheNextStart_data()
    {
        QTest::addColumn<bool>("earlierSession");
        QTest::addColumn<Answering>("answering");
        QTest::newRow("first sign-in") << false << Answering::Refusing;
        QTest::newRow("sign-in over an earlier session") << true << Answering::Refusing;
        QTest::newRow("keychain that never answers") << true << Answering::Holding;
    }

    // The passenger is told once, however often the session is saved again.
    void saveThatCannotKeepTheTokenSignsOutTheNextStart()
    {
        QFETCH(bool, earlierSession);
        QFETCH(Answering, answering);
        TestEnvironment env;
        env.loginInfo().load();
        if (earlierSession)
            signIn(env.loginInfo(), "1001");
        env.keychain().setAnswering(answering);
        Told told;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        signIn(env.loginInfo(), "1002");
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        env.loginInfo().save();
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1002"));
        QCOMPARE(told.notKept, 1);
        env.keychain().setAnswering(Answering::Refusing);

        // Whether the keychain answers again or not, an earlier session's token must not pair with anything.
        for (const bool refusing : { true, false }) {
            env.keychain().setAnswering(
                refusing ? MemoryKeychain::Answering::Refusing : MemoryKeychain::Answering::AtOnce);
            env.restart();
            env.loginInfo().load();
            QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());
            QVERIFY(!env.defaults().contains("qelt_uid"));
            QCOMPARE(env.defaults().objectForKey("qelt_idx").toInt(), 0);
        }
    }

    void removalsWaitForTheKeychain_data()
    {
        QTest::addColumn<bool>("replacedUnread");
        QTest::newRow("signed out while the keychain waited") << false;
        QTest::newRow("an unread session replaced") << true;
    }

    // Removals the keychain could not make (a sign-in's write waiting on the prompt and given up, then a sign-out;
    // or another passenger's stored session replaced while the keychain could not be read) are made once it
    // answers: in the same run when it answers late, otherwise at the next start where the keychain is open (no
    // prompt), or at the next sign-in. A start signed out while the keychain is locked raises no prompt.
    void removalsWaitForTheKeychain()
    {
        QFETCH(bool, replacedUnread);
        TestEnvironment env;
        env.loginInfo().load();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        if (replacedUnread) {
            env.loginInfo().setPassword("pw-1001");
            signIn(env.loginInfo(), "1001");
            env.loginInfo().setPassword("pw-1001");
            env.loginInfo().save();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
            restartWith(env, Answering::Refusing);
            signIn(env.loginInfo(), "1002");
        } else {
            env.keychain().setAnswering(Answering::Holding);
            signIn(env.loginInfo(), "1002");
            env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
            env.loginInfo().reset();
            env.loginInfo().save();
            env.keychain().setAnswering(Answering::AtOnce);
            env.keychain().answerHeld();
            QCOMPARE(storedSession(env),
                QStringList({ "qelt_uid=", "qelt_idx=0", "qelt_mobile=", "qelt_token=(none)", "idx=(none)",
                    "qelt_password=(none)" }));
            QVERIFY(!env.defaults().contains("keychain_removals_due"));
            return;
        }
        QVERIFY(env.defaults().contains("keychain_removals_due"));
        restartWith(env, Answering::Holding);
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.keychain().heldCount(), 0);
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("tok+&#1001"));
        QVERIFY(env.defaults().contains("keychain_removals_due"));
        restartWith(env, Answering::AtOnce);
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=(none)", "idx=(none)", "qelt_password=(none)" }));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));

        signIn(env.loginInfo(), "1003");
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=tok+&#1003", "idx=12", "qelt_password=(none)" }));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    void aSignInUndecidedAtTheEndIsToldAtTheNextStart_data()
    {
        QTest::addColumn<QString>("storedUid");
        QTest::addColumn<QString>("signingIn");
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("a first sign-in") << ""
                                         << "1002" << true << true << "";
        QTest::newRow("a first sign-in, the next run ended before showing it") << ""
                                                                               << "1002" << true << false << "";
        QTest::newRow("over another passenger's session") << "1001"
                                                          << "1002" << true << true << "";
        QTest::newRow("over another passenger's session, the next run ended before showing it")
            << "1001"
            << "1002" << true << false << "";
        QTest::newRow("the same passenger again") << "1001"
                                                  << "1001" << false << false << "1001";
    }

    // The run ended while the keychain had still to take a sign-in's token (its prompt open): the next start is
    // signed out and says so, and whatever the keychain took after the end goes, there where the keyring is open. The
    // mark stays until the passenger has been shown the notice: a start that ends before tells again at the next, and
    // once shown it is told no more. The same passenger signing in again leaves the stored session, which the next
    // start reads as usual.
    void aSignInUndecidedAtTheEndIsToldAtTheNextStart()
    {
        QFETCH(QString, storedUid);
        QFETCH(QString, signingIn);
        QFETCH(bool, told);
        QFETCH(bool, shown);
        QFETCH(QString, nextStart);
        TestEnvironment env;
        env.loginInfo().load();
        if (!storedUid.isEmpty())
            signIn(env.loginInfo(), storedUid);
        env.keychain().setAnswering(Answering::Holding);
        signIn(env.loginInfo(), signingIn);
        QCOMPARE(env.defaults().stringForKey("keychain_session_undecided"), signingIn);
        Told tellings;
        if (told)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before the keychain took its sign-in"));
        env.keychain().setAnswering(Answering::AtOnce);
        env.restart();
        env.keychain().answerHeld();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), nextStart);
        QCOMPARE(tellings.earlierNotKept, int(told));
        QCOMPARE(preferencesText(env).contains("keychain_session_undecided"), told);
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
        if (told)
            QCOMPARE(
                storedSession(env).mid(3), QStringList({ "qelt_token=(none)", "idx=(none)", "qelt_password=(none)" }));
        if (shown)
            env.loginInfo().noticeShown(CnLoginInfo::kEarlierSessionNotKeptNotification);
        QCOMPARE(preferencesText(env).contains("keychain_session_undecided"), told && !shown);

        if (told && !shown)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before the keychain took its sign-in"));
        restartWith(env, Answering::AtOnce);
        const int toldInAll = told && !shown ? 2 : int(told);
        QCOMPARE(tellings.earlierNotKept, toldInAll);
        env.loginInfo().noticeShown(CnLoginInfo::kEarlierSessionNotKeptNotification);
        QVERIFY(!preferencesText(env).contains("keychain_session_undecided"));
        restartWith(env, Answering::AtOnce);
        QCOMPARE(tellings.earlierNotKept, toldInAll);
        if (told)
            signIn(env.loginInfo(), "1003");
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    void aSignInNotKeptStaysMarkedUntilItsNoticeIsShown_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<bool>("toldAtTheNextStart");
        const QString earlier = CnLoginInfo::kEarlierSessionNotKeptNotification;
        const QString notKept = CnLoginInfo::kSessionNotKeptNotification;
        for (const QString& notice : { earlier, notKept }) {
            const char* const name = notice == earlier ? "an earlier run's sign-in" : "this run's sign-in";
            const auto row = [name](const char* what) -> QTestData& { return QTest::addRow("%s, %s", name, what); };
            row("never shown") << notice << QStringList {} << true;
            row("shown") << notice << QStringList { "shown" } << false;
            row("shown twice") << notice << QStringList { "shown", "shown" } << false;
            row("another notice shown") << notice << QStringList { "another shown" } << true;
            row("a sign-out, never shown") << notice << QStringList { "sign-out" } << true;
            row("a sign-out, then shown") << notice << QStringList { "sign-out", "shown" } << false;
        }
        QTest::newRow("an earlier run's sign-in, a sign-in left undecided, then shown")
            << earlier << QStringList { "another sign-in", "shown" } << true;
        // The keychain is not asked again in the run once it could not be used.
        QTest::newRow("this run's sign-in, another not kept either, then shown")
            << notKept << QStringList { "another sign-in", "shown" } << false;
        QTest::newRow("this run's sign-in saved again, not kept again, then shown")
            << notKept << QStringList { "saved, not kept", "shown" } << false;
        QTest::newRow("this run's sign-in saved again once shown, not kept again")
            << notKept << QStringList { "shown", "saved, not kept" } << false;
        QTest::newRow("this run's sign-in saved again, not kept again, never shown")
            << notKept << QStringList { "saved, not kept" } << true;
    }

    // Told means shown: a sign-in the keychain did not keep (the last run's, or this run's) stays marked for the next
    // start to tell until the passenger has been shown its notice, whatever happens meanwhile; a notice shown drops
    // only the mark it told of, not one that a sign-in of this run wrote since, and a sign-in saved again and not kept
    // again once the passenger knows leaves nothing to tell.
    void aSignInNotKeptStaysMarkedUntilItsNoticeIsShown()
    {
        QFETCH(QString, notice);
        QFETCH(QStringList, meanwhile);
        QFETCH(bool, toldAtTheNextStart);
        TestEnvironment env;
        env.loginInfo().load();
        Told told;
        if (notice == CnLoginInfo::kEarlierSessionNotKeptNotification) {
            env.defaults().setObjectForKey(QStringLiteral("1999"), "keychain_session_undecided");
            env.defaults().synchronize();
            restartWith(env, Answering::AtOnce);
            QCOMPARE(told.earlierNotKept, 1);
        } else {
            env.keychain().setAnswering(Answering::Refusing);
            signIn(env.loginInfo(), "1002");
            QCOMPARE(told.notKept, 1);
        }
        for (const QString& step : meanwhile) {
            if (step == "shown") {
                env.loginInfo().noticeShown(notice);
            } else if (step == "another shown") {
                env.loginInfo().noticeShown(CnLoginInfo::kSessionUnreadNotification);
                env.loginInfo().noticeShown(notice == CnLoginInfo::kSessionNotKeptNotification
                        ? CnLoginInfo::kEarlierSessionNotKeptNotification
                        : CnLoginInfo::kSessionNotKeptNotification);
            } else if (step == "sign-out") {
                env.loginInfo().reset();
                env.loginInfo().save();
            } else if (step == "another sign-in") {
                env.keychain().setAnswering(Answering::Holding);
                signIn(env.loginInfo(), "1003");
            } else if (step == "saved, not kept") {
                env.keychain().setAnswering(Answering::Refusing);
                env.loginInfo().save();
            }
        }
        QCOMPARE(told.notKept + told.earlierNotKept, 1);
        QCOMPARE(preferencesText(env).contains("keychain_session_undecided"), toldAtTheNextStart);

        restartWith(env, Answering::AtOnce);
        QCOMPARE(
            told.earlierNotKept, int(notice == CnLoginInfo::kEarlierSessionNotKeptNotification) + toldAtTheNextStart);
    }

    void aSignInNotKeptLeavesNoSecretOfTheEarlierPassenger_data()
    {
        QTest::addColumn<Answering>("nextStart");
        QTest::addColumn<QString>("passwordAfterNextStart");
        QTest::newRow("the keyring open at the next start") << Answering::AtOnce << "(none)";
        QTest::newRow("the keyring locked at the next start") << Answering::Holding << "pw-1001";
    }

    // A stored session the keychain could not give, then another passenger's sign-in (with a password) that it
    // could not keep: the earlier passenger's secrets belong to nobody now. A start signed out removes them where
    // the keyring is open, without a prompt; where it is locked they wait, asking nothing, for the next sign-in.
    void aSignInNotKeptLeavesNoSecretOfTheEarlierPassenger()
    {
        QFETCH(Answering, nextStart);
        QFETCH(QString, passwordAfterNextStart);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw-1001");
        env.loginInfo().save();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        restartWith(env, Answering::Holding);
        signIn(env.loginInfo(), "1002", "pw-1002");
        QVERIFY(env.loginInfo().isSignedIn());

        restartWith(env, nextStart);
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.keychain().heldCount(), 1);
        const QStringList secrets = storedSession(env).mid(3);
        QCOMPARE(secrets.last(), "qelt_password=" + passwordAfterNextStart);
        QCOMPARE(secrets.first() == "qelt_token=(none)", nextStart == Answering::AtOnce);

        env.keychain().setAnswering(Answering::AtOnce);
        signIn(env.loginInfo(), "1003");
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=tok+&#1003", "idx=12", "qelt_password=(none)" }));
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    // The keychain took a new session's token but not its index: what it still holds under "idx" is an earlier
    // passenger's, and no start reads it with the new token; it goes once the keychain answers again.
    void anIndexNotKeptIsNotReadWithAnotherToken()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setIdx(7);
        env.loginInfo().save();
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("7"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
        env.keychain().setUnavailableAccounts({ "idx" });
        signIn(env.loginInfo(), "1002");
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("tok+&#1002"));
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("7"));
        QVERIFY(env.defaults().objectForKey("keychain_removals_due").toStringList().contains("idx"));

        env.keychain().setUnavailableAccounts({});
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1002"));
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
        QCOMPARE(env.keychain().value(kService, "idx"), std::nullopt);
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
    }

    // The mark of a sign-in the keychain has still to take is on disk before the keychain is handed the token: a
    // run killed at any moment after leaves the mark, or the stored user id with the token.
    void theUndecidedMarkIsOnDiskBeforeTheTokenIsHandedOver()
    {
        TestEnvironment env;
        env.loginInfo().load();
        const QString preferences = env.defaults().filePath();
        QStringList onDiskAtTheWrite;
        auto spy = std::make_shared<CallSpy>(env.keychain(), [&](const KeychainBackend::Request& request) {
            QFile file(preferences);
            if (request.account == "qelt_token" && file.open(QIODevice::ReadOnly))
                onDiskAtTheWrite << QString::fromUtf8(file.readAll());
        });
        env.setKeychainStore(spy);
        env.restart();
        env.loginInfo().load();
        signIn(env.loginInfo(), "1002");
        QCOMPARE(onDiskAtTheWrite.size(), 1);
        QVERIFY(onDiskAtTheWrite.first().contains("keychain_session_undecided"));
        QVERIFY(onDiskAtTheWrite.first().contains("1002"));
        QVERIFY(!preferencesText(env).contains("keychain_session_undecided"));
        QVERIFY(preferencesText(env).contains("qelt_uid"));
    }

    // A new session's account index is due for removal on disk (the file itself, not the preferences in memory), with
    // the user id it goes with, before its write is handed to the keychain, which answers once the call returned: a run
    // killed between the two leaves no earlier passenger's index to be read with the new token. The mark goes once the
    // keychain holds the index.
    void theIndexIsDueOnDiskBeforeItsWriteIsHandedOver()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setIdx(7);
        env.loginInfo().save();
        const QString preferences = env.defaults().filePath();
        QStringList onDiskAtTheWrite;
        auto spy = std::make_shared<CallSpy>(env.keychain(), [&](const KeychainBackend::Request& request) {
            if (request.account != "idx" || request.call != KeychainBackend::Call::Write)
                return;
            const QVariantMap onDisk = PropertyList::readDictionaryFile(preferences).value_or(QVariantMap());
            onDiskAtTheWrite << onDisk.value("qelt_uid").toString()
                    + " due: " + onDisk.value("keychain_removals_due").toStringList().join(",");
        });
        env.setKeychainStore(spy);
        env.keychain().setAnswering(Answering::Later);
        env.restart();
        env.loginInfo().load();
        QTRY_VERIFY(env.loginInfo().isLoaded());
        signIn(env.loginInfo(), "1002");
        QTRY_COMPARE(onDiskAtTheWrite, QStringList { "1002 due: idx" });
        QTRY_COMPARE(env.keychainQueue().pendingCount(), 0);
        QVERIFY(!env.defaults().contains("keychain_removals_due"));
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("12"));
    }

    // The user id is stored once the keychain holds its token: a start in between finds no half session, and a
    // sign-out before the keychain answered is not undone by its answer.
    void theUserIdFollowsTheStoredToken()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.keychain().setAnswering(Answering::Holding);
        signIn(env.loginInfo(), "1001");
        QVERIFY(!env.defaults().contains("qelt_uid"));
        env.keychain().answerHeld();
        QCOMPARE(env.defaults().stringForKey("qelt_uid"), QString("1001"));
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("12"));

        signIn(env.loginInfo(), "1002");
        QVERIFY(!env.defaults().contains("qelt_uid"));
        env.loginInfo().reset();
        env.loginInfo().save();
        env.keychain().answerHeld();
        QVERIFY(!env.defaults().contains("qelt_uid"));
        QVERIFY(!env.keychain().value(kService, "qelt_token"));
        restartWith(env, Answering::AtOnce);
        QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCnLoginInfoKept)
#include "tst_cnlogininfo_kept.moc"
