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

// The account state's secrets as read from the keychain: the stored session at start and again when a keyring
// unlocked late answers, what the keychain cannot give, and the items older versions left.
class TestCnLoginInfoKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void olderKeychainItemsAreMigrated()
    {
        TestEnvironment env;
        const QList<QPair<QString, QString>> items { { "mobile", "13900000000" }, { "password", "pw" },
            { "token", "T1" }, { "uid", "1001" }, { "idx", "7" }, { "devicetoken", "<dev>" } };
        for (const auto& [account, value] : items)
            env.keychain().setValue(kService, account, value);
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().idx(), QVariant(7));
        for (const char* gone : { "mobile", "password", "token", "uid", "devicetoken" })
            QVERIFY2(!env.keychain().value(kService, gone), gone);
        QCOMPARE(env.keychain().value(kService, "idx"), std::optional<QString>("7"));

        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), QString("1001"));
        QCOMPARE(next.token(), QString("T1"));
        QCOMPARE(next.password(), QString("pw"));
        QCOMPARE(next.mobile(), QString("13900000000"));
        QCOMPARE(next.deviceToken(), QString("<dev>"));
        QCOMPARE(next.idx().toInt(), 7);
        QCOMPARE(next.title(), QString::fromUtf8("普通用户"));
    }

    void secretsLeftInPreferencesMoveToTheKeychain()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.defaults().setObjectForKey("old-token", "qelt_token");
        env.defaults().setObjectForKey("old-pw", "qelt_password");
        env.defaults().setObjectForKey("1001", "qelt_uid");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QCOMPARE(env.loginInfo().password(), QString("old-pw"));
        QVERIFY(!env.defaults().contains("qelt_token"));
        QVERIFY(!env.defaults().contains("qelt_password"));
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("old-token"));
    }

    void keychainIdxWinsOverTheUserDefault()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.defaults().setObjectForKey(3, "qelt_idx");
        env.keychain().setValue(kService, "idx", "9");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().idx().toInt(), 9);

        env.keychain().removeValue(kService, "idx");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().idx().toInt(), 3);
    }

    void unreadableKeychainKeepsTheStoredSession_data()
    {
        QTest::addColumn<Answering>("answering");
        QTest::newRow("refused") << Answering::Refusing;
        QTest::newRow("never answered") << Answering::Holding;
    }

    // A keychain that cannot be read (locked, refused, or waiting on a prompt nobody answers) starts the run
    // signed out, says so once, and leaves every stored value of the session as it was, whatever this run saves
    // or resets; it is asked once, and once the keychain answers, the next start is signed in.
    void unreadableKeychainKeepsTheStoredSession()
    {
        QFETCH(Answering, answering);
        TestEnvironment env;
        env.loginInfo().load();
        env.loginInfo().setPassword("pw");
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw");
        env.loginInfo().save();
        const QStringList stored = storedSession(env);
        const int calls = env.keychain().callCount();

        Told told;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        env.keychain().setAnswering(answering);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().isLoaded(), answering == Answering::Refusing);
        QVERIFY(!env.loginInfo().isSignedIn());
        env.scheduler().advance(QueuedKeychain::kAnswerTimeoutMs);
        CnLoginInfo& unread = env.loginInfo();
        QVERIFY(unread.isLoaded());
        QCOMPARE(sessionLeftovers(unread), QStringList());
        QVERIFY(keepsStoredSession(unread));
        QCOMPARE(CnLoginInfo::storedSessionUid(), QString("1001"));
        QCOMPARE(told.unread, 1);

        unread.save();
        unread.reset();
        unread.save();
        QCOMPARE(storedSession(env), stored);
        QCOMPARE(env.keychain().callCount(), calls + 1);
        QCOMPARE(told.unread, 1);

        env.keychain().answerHeld();
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1001"));
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
        QCOMPARE(env.loginInfo().password(), QString("pw"));
        QVERIFY(!keepsStoredSession(env.loginInfo()));
    }

    void aSecretTheKeychainCannotGiveLeavesTheSessionUnread_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("token") << QString("qelt_token");
        QTest::newRow("account index") << QString("idx");
        QTest::newRow("password") << QString("qelt_password");
    }

    // Any secret of the stored session that the keychain cannot give leaves it unread, as the token does: the
    // account index is not taken from the preferences, and no save of this run touches what is stored, the
    // password included.
    void aSecretTheKeychainCannotGiveLeavesTheSessionUnread()
    {
        QFETCH(QString, account);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("pw");
        env.loginInfo().save();
        env.defaults().setObjectForKey(3, "qelt_idx");
        const QStringList stored = storedSession(env);

        Told told;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        env.keychain().setUnavailableAccounts({ account });
        restartWith(env, Answering::AtOnce);
        CnLoginInfo& unread = env.loginInfo();
        QCOMPARE(sessionLeftovers(unread), QStringList());
        QVERIFY(keepsStoredSession(unread));
        QCOMPARE(told.unread, 1);
        unread.setDeviceToken("<dev>");
        unread.save();
        QCOMPARE(storedSession(env), stored);

        env.keychain().setUnavailableAccounts({});
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
        QCOMPARE(env.loginInfo().password(), QString("pw"));
    }

    void aLateAnswerReadsTheStoredSessionAgain_data()
    {
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::addColumn<Answering>("lateAnswer");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<int>("keptAfterAll");
        QTest::newRow("answered late") << false << Answering::AtOnce << "1001" << QStringList { "late" } << 0;
        QTest::newRow("refused late") << false << Answering::Refusing << "" << QStringList {} << 0;
        QTest::newRow("answered after a sign-in") << true << Answering::AtOnce << "1002" << QStringList {} << 1;
    }

    // The keychain gave up on the stored session and answers after all (a keyring unlocked late): the session is
    // read again and signs the passenger in, as if it had come in time; unless a sign-in of this run replaced
    // it, whose session the keychain then keeps after all, which the passenger who was told otherwise hears once.
    void aLateAnswerReadsTheStoredSessionAgain()
    {
        QFETCH(bool, signInMeanwhile);
        QFETCH(Answering, lateAnswer);
        QFETCH(QString, signedIn);
        QFETCH(QStringList, read);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays stored for the next start"));
        restartWith(env, Answering::Holding);
        CnLoginInfo& info = env.loginInfo();
        QVERIFY(keepsStoredSession(info));
        Told told;
        if (signInMeanwhile) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
            signIn(info, "1002");
            QCOMPARE(told.notKept, 1);
        }
        env.keychain().setAnswering(lateAnswer);
        env.keychain().answerHeld();
        QCOMPARE(info.uid(), signedIn);
        QCOMPARE(told.read, read);
        QTEST(told.keptAfterAll, "keptAfterAll");
        QCOMPARE(keepsStoredSession(info), signedIn.isEmpty());
        if (!signedIn.isEmpty()) {
            QCOMPARE(info.token(), "tok+&#" + signedIn);
            QCOMPARE(info.idx().toInt(), 12);
        }
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), signedIn.isEmpty() ? QString("1001") : signedIn);
    }

    void whileTheSessionIsReadItIsLeftStored_data()
    {
        QTest::addColumn<QString>("signingIn");
        QTest::newRow("another passenger signs in") << "1002";
        QTest::newRow("the same passenger signs in") << "1001";
    }

    // While the keychain has not answered for the stored session, a save (a device token, say) leaves it as it is;
    // a sign-in meanwhile replaces it, with the record it brings, and the late answer changes nothing.
    void whileTheSessionIsReadItIsLeftStored()
    {
        QFETCH(QString, signingIn);
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        const QStringList stored = storedSession(env);
        env.keychain().setAnswering(Answering::Holding);
        env.restart();
        CnLoginInfo& reading = env.loginInfo();
        reading.load();
        bool loaded = false;
        QObject context;
        reading.whenLoaded(&context, [&loaded] { loaded = true; });
        reading.setDeviceToken("<dev>");
        reading.save();
        QCOMPARE(storedSession(env), stored);
        env.keychain().answerHeld();
        QVERIFY(loaded);
        QCOMPARE(reading.uid(), QString("1001"));

        env.restart();
        env.loginInfo().load();
        env.keychain().setAnswering(Answering::AtOnce);
        env.loginInfo().setPersonInfo(QVariantMap { { "name", "Wang" } });
        QVERIFY(env.loginInfo().signInSucceeded({ signingIn, "t-" + signingIn, 12, QString() }));
        env.keychain().answerHeld();
        QCOMPARE(env.loginInfo().uid(), signingIn);
        QCOMPARE(env.loginInfo().token(), "t-" + signingIn);
        QCOMPARE(env.loginInfo().personInfo()->value("name"), QVariant("Wang"));
        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), signingIn);
        QCOMPARE(env.loginInfo().token(), "t-" + signingIn);
        QCOMPARE(env.loginInfo().personInfo()->value("name"), QVariant("Wang"));
    }

    // The items of older versions stay until the keychain can be read; a later start takes them over.
    void olderItemsWaitForAReadableKeychain()
    {
        TestEnvironment env;
        for (const auto& [account, value] : { std::pair("token", "T1"), std::pair("uid", "1001") })
            env.keychain().setValue(kService, account, value);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keychain"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("older versions"));
        restartWith(env, Answering::Refusing);
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(!env.defaults().contains("first_load"));
        QCOMPARE(env.keychain().count(), 2);

        restartWith(env, Answering::AtOnce);
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.keychain().value(kService, "token"), std::nullopt);
    }

    void tokenLeftInPreferencesWaitsForTheKeychain()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.defaults().setObjectForKey("old-token", "qelt_token");
        env.defaults().setObjectForKey("1001", "qelt_uid");
        env.keychain().setAnswering(MemoryKeychain::Answering::Refusing);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QVERIFY(env.defaults().contains("qelt_token"));

        env.keychain().setAnswering(MemoryKeychain::Answering::AtOnce);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QVERIFY(!env.defaults().contains("qelt_token"));
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("old-token"));
    }
};

QTEST_GUILESS_MAIN(TestCnLoginInfoKeychain)
#include "tst_cnlogininfo_keychain.moc"
