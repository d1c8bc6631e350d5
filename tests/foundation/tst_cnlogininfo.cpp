/*
 * Checks CnLoginInfo through a TestEnvironment whose restart() starts a new run, so a fresh
 * loginInfo() must load() whatever the earlier run saved. Each slot builds its own environment and
 * calls load() before anything else. It then signs in with signIn or signInSucceeded, signs out
 * with reset() followed by save(), and switches per-user settings with setUid. Assertions check
 * the getters and also what was stored: preference keys, keychain entries and call counts, and
 * files in the documents folder. Each data-driven slot reads its _data table with QFETCH, in the
 * same column order.
 */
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

// Lets MemoryKeychain::Answering values be held in a QVariant and used as a QTest data column
// type.
Q_DECLARE_METATYPE(lantu::MemoryKeychain::Answering)

// The account state's values: a first start, the profile and per-passenger files, a sign-in and a sign-out as
// the next start finds them, and the user ids it accepts.
class TestCnLoginInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Loading an empty environment writes the first-start defaults: first_load, qelt_idx and a
    // _UserProfile dictionary with zero timestamps, update flags of 1 and a default title.
    void freshInstallation()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        QVERIFY(!info.isSignedIn());
        QCOMPARE(info.idx(), QVariant(0));
        QVERIFY(info.token().isNull());
        // After the first load, first_load holds "NO".
        QCOMPARE(env.defaults().objectForKey("first_load"), QVariant("NO"));
        QCOMPARE(env.keychain().count(), 0);
        QCOMPARE(env.defaults().objectForKey("qelt_idx").toInt(), 0);
        const QVariantMap profile = env.defaults().dictionaryForKey("_UserProfile");
        QCOMPARE(profile.value("levelts"), QVariant(qint64(0)));
        QCOMPARE(profile.value("creditts"), QVariant(qint64(0)));
        // Each of the four update flags starts at 1 in a new profile.
        for (const char* key : { "levelupdate", "creditupdate", "activecodeupdate", "recommomdupdate" })
            QCOMPARE(profile.value(key).toInt(), 1);
        QCOMPARE(profile.value("title"), QVariant(QString::fromUtf8("普通用户")));
        QCOMPARE(profile.value("credit").toInt(), 0);
        QCOMPARE(profile.value("taxicount").toInt(), 0);

        // A signed-out start keeps nothing secret: it asks the keychain nothing, not even when it signs out.
        const int calls = env.keychain().callCount();
        env.restart();
        env.loginInfo().load();
        QVERIFY(env.loginInfo().isLoaded());
        QVERIFY(!env.loginInfo().isSignedIn());
        // The signed-out second start exposes a null title and an invalid credit, although the
        // first start wrote both into _UserProfile.
        QVERIFY(env.loginInfo().title().isNull());
        QVERIFY(!env.loginInfo().credit().isValid());
        env.loginInfo().reset();
        env.loginInfo().save();
        QCOMPARE(env.keychain().callCount(), calls);
    }

    // Settings live in one file per user id, created with defaults (mute false) the first time
    // setUid names that id. Switching ids writes the current dictionary to its own file before the
    // next id's file is read.
    void settingsFollowTheUserId()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));
        QVERIFY(QFile::exists(CnLoginInfo::settingFilePath("1001")));
        // The dictionary is changed in place with no explicit save, so only the switch to 1002 can
        // have written mute=true to 1001's file.
        info.settingInfo()->insert("mute", true);

        info.setUid("1002");
        QCOMPARE(PropertyList::readDictionaryFile(CnLoginInfo::settingFilePath("1001"))->value("mute"), QVariant(true));
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));

        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(true));
    }

    // A settings file that cannot be read is kept aside, whole, before the defaults take its place.
    void unreadableSettingsAreMovedAside()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        const QString path = CnLoginInfo::settingFilePath("1001");
        // A plist with its closing tags cut off, so reading it as a dictionary fails.
        const QByteArray damaged = "<plist><dict><key>mute</key><true/>";
        QVERIFY(FileBytes::write(path, damaged));
        // The test fails unless this warning is emitted, and the expected warning is kept out of
        // the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file unreadable"));
        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));
        // The defaults that replace the damaged file are written back to the same path, so reading
        // the file gives the in-memory settings.
        QCOMPARE(PropertyList::readDictionaryFile(path), info.settingInfo());

        const QDir documents = QFileInfo(path).dir();
        // The damaged file is set aside under its own name plus a ".corrupt-" suffix: exactly one
        // such copy, byte for byte the original.
        const QStringList aside = documents.entryList({ "setting_1001.plist.corrupt-*" });
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FileBytes::read(documents.filePath(aside.constFirst())), damaged);
    }

    // reset() clears the settings but keeps personInfo, and only the following save() empties the
    // keychain. The user's own profile key, 1001_UserProfile, stays in the defaults afterwards.
    void resetThenSaveSignsOut()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().reset();
        QVERIFY(!env.loginInfo().settingInfo());
        QVERIFY(env.loginInfo().personInfo());
        env.loginInfo().save();
        QCOMPARE(env.keychain().count(), 0);

        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.loginInfo().idx().toInt(), 0);
        QVERIFY(env.loginInfo().token().isEmpty());
        QVERIFY(env.defaults().contains("1001_UserProfile"));
    }

    // Uid, index, title, credit, taxi count and personInfo all come back after a restart for the
    // passenger the signIn helper stored.
    void signedInStateSurvivesARestart()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), QString("1001"));
        QCOMPARE(next.idx().toInt(), 12);
        QCOMPARE(next.title(), QString("VIP"));
        QCOMPARE(next.credit(), QVariant(qint64(30)));
        QCOMPARE(next.taxiCount(), QVariant(qint64(4)));
        QCOMPARE(next.personInfo()->value("name"), QVariant("Li"));
    }

    // Rows without a token or user id, or with a user id containing a path part, are refused and
    // keep the whole 1001 session. Rows without only the index or password do sign in, and the
    // next start reads idx 0 or an empty password, never 1001's 12 or pw-1001.
    void aSignInReplacesTheWholeSession_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("idx");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signsIn");
        QTest::addColumn<QString>("nextUid");
        QTest::addColumn<QString>("nextToken");
        QTest::addColumn<int>("nextIdx");
        QTest::addColumn<QString>("nextPassword");
        // clang-format off
        QTest::newRow("whole") << "2002" << "t-2002" << QVariant(5) << "pw-2002"
                               << true << "2002" << "t-2002" << 5 << "pw-2002";
        QTest::newRow("no index") << "2002" << "t-2002" << QVariant() << "pw-2002"
                                  << true << "2002" << "t-2002" << 0 << "pw-2002";
        QTest::newRow("no password") << "2002" << "t-2002" << QVariant(5) << ""
                                     << true << "2002" << "t-2002" << 5 << "";
        QTest::newRow("no token") << "2002" << "" << QVariant(5) << "pw-2002"
                                  << false << "1001" << "t-1001" << 12 << "pw-1001";
        QTest::newRow("no user id") << "" << "t-2002" << QVariant(5) << "pw-2002"
                                    << false << "1001" << "t-1001" << 12 << "pw-1001";
        QTest::newRow("a user id that names no file") << "../2002" << "t-2002" << QVariant(5) << "pw-2002"
                                                      << false << "1001" << "t-1001" << 12 << "pw-1001";
        // clang-format on
    }

    // A sign-in's session replaces an earlier one as a whole: a field the new one lacks is removed, never left to
    // pair with the new passenger's values. A sign-in without a whole session signs nobody in and leaves the earlier
    // one as it was.
    void aSignInReplacesTheWholeSession()
    {
        QFETCH(QString, uid);
        QFETCH(QString, token);
        QFETCH(QVariant, idx);
        QFETCH(QString, password);
        QFETCH(bool, signsIn);
        QFETCH(QString, nextUid);
        QFETCH(QString, nextToken);
        QFETCH(int, nextIdx);
        QFETCH(QString, nextPassword);
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        // A whole earlier session, so each row shows which of its fields a second sign-in replaces
        // or keeps.
        QVERIFY(info.signInSucceeded({ "1001", "t-1001", 12, "pw-1001" }));

        if (!signsIn)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("signs nobody in"));
        // The return value says whether the sign-in took, and uid() changes at once only when it
        // did.
        QCOMPARE(info.signInSucceeded({ uid, token, idx, password }), signsIn);
        QCOMPARE(info.uid(), nextUid);

        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), nextUid);
        QCOMPARE(next.token(), nextToken);
        QCOMPARE(next.idx().toInt(), nextIdx);
        QCOMPARE(next.password(), nextPassword);
        // An absent keychain entry compares as an empty string here.
        QCOMPARE(env.keychain().value(kService, "qelt_token").value_or(QString()), nextToken);
    }

    void halfASessionSavedEndsIt_data()
    {
        QTest::addColumn<bool>("withoutToken");
        QTest::newRow("no token") << true;
        QTest::newRow("no user id") << false;
    }

    // A signed-in session saved without its token, or without its user id, cannot be resumed: it ends, as a sign-out
    // does, and the next start reads no secret.
    void halfASessionSavedEndsIt()
    {
        // true clears only the token before saving; false clears only the user id.
        QFETCH(bool, withoutToken);
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        signIn(info, "1001", "pw-1001");
        if (withoutToken)
            info.setToken(QString());
        else
            info.setUid(QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        info.save();
        // The save itself ends the session, before any restart.
        QVERIFY(!SessionLife::isSignedIn(info.sessionState()));

        env.restart();
        env.loginInfo().load();
        QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());
        // mid(3) skips the first three entries, leaving the token, index and password, each
        // expected to be absent.
        QCOMPARE(storedSession(env).mid(3), QStringList({ "qelt_token=(none)", "idx=(none)", "qelt_password=(none)" }));
    }

    // A save never signs anybody in: a user id and a token set while nobody is signed in store no session and tell
    // nobody of a passenger.
    void aSaveSignsNobodyIn()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        // Told collects the notifications posted while it exists; an empty passengers list means
        // no passenger was announced.
        Told told;
        info.setUid("1001");
        info.setToken("t-1001");
        info.save();
        QVERIFY(!SessionLife::isSignedIn(info.sessionState()));
        QCOMPARE(told.passengers, QStringList());
        QCOMPARE(env.keychain().count(), 0);
        // No user id reaches the preferences either, so the next start has nothing to resume.
        QVERIFY(!env.defaults().contains("qelt_uid"));

        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
    }

    // preferencesText is the preferences file as text; neither the password nor the token may
    // appear in it, only in the keychain.
    void secretsStayOutOfThePreferencesFile()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().setPassword("s3cret-pw");
        env.loginInfo().save();
        QVERIFY(!preferencesText(env).contains("s3cret-pw"));
        QCOMPARE(env.keychain().value(kService, "qelt_password"), std::optional<QString>("s3cret-pw"));
        // A second signIn without a password argument.
        signIn(env.loginInfo(), "1001");
        QVERIFY(!preferencesText(env).contains("tok+&#1001"));
        QCOMPARE(env.keychain().value(kService, "qelt_token"), std::optional<QString>("tok+&#1001"));

        // A later sign-in without a password removes the stored one: it belonged to the earlier sign-in.
        env.restart();
        env.loginInfo().load();
        QVERIFY(env.loginInfo().password().isEmpty());
        QVERIFY(!env.keychain().value(kService, "qelt_password"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1001"));
    }

    // User ids that are not a single plain name: a path separator, dot segments, a space, and an
    // embedded NUL. The explicit length 4 keeps the NUL inside the string.
    void unsafeUserIdIsRefused_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("parent folder") << QString("../1001");
        QTest::newRow("slash") << QString("a/b");
        QTest::newRow("dots") << QString("..");
        QTest::newRow("nul") << QString::fromUtf8("10\0001", 4);
        QTest::newRow("space") << QString("10 01");
    }

    void unsafeUserIdIsRefused()
    {
        QFETCH(QString, uid);
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        // A refused id leaves the earlier one in place.
        info.setUid(uid);
        QCOMPARE(info.uid(), QString("1001"));

        // Snapshot of the root folder. The unsafe id is then written straight into the defaults,
        // and the next start must neither sign in, open settings nor create any file or folder
        // from it.
        const QStringList before = QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        env.defaults().setObjectForKey(uid, "qelt_uid");
        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(!env.loginInfo().settingInfo());
        QCOMPARE(QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

// Supplies a main() that runs the slots without a GUI application. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCnLoginInfo)
#include "tst_cnlogininfo.moc"
