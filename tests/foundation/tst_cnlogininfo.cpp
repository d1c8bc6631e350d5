#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "platform/PropertyList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace lantu;

namespace {

const QString kService = QStringLiteral("QuorvinTaxi2");

void signIn(CnLoginInfo& info, const QString& uid)
{
    info.setUid(uid);
    info.setIdx(12);
    info.setToken("tok+&#" + uid);
    info.setMobile("13800000000");
    info.setPassword(QString());
    info.setPersonInfo(QVariantMap { { "name", "Li" }, { "countrycode", "86" } });
    info.setTitle("VIP");
    info.setCredit(qint64(30));
    info.setTaxiCount(qint64(4));
    info.save();
}

// What would make the app take itself for signed in, or hand a session's values to the service.
QStringList sessionLeftovers(CnLoginInfo& info)
{
    QStringList left;
    if (info.isSignedIn())
        left << "user id";
    if (!info.token().isEmpty())
        left << "token";
    if (info.idxValue() != 0)
        left << "account index";
    if (info.settingInfo())
        left << "settings";
    if (info.personInfo())
        left << "passenger record";
    if (!info.title().isNull())
        left << "profile values";
    return left;
}

QByteArray preferencesText(TestEnvironment& env)
{
    env.defaults().synchronize();
    QFile file(env.defaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCnLoginInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshInstallation()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        QVERIFY(!info.isSignedIn());
        QCOMPARE(info.idx(), QVariant(0));
        QVERIFY(info.token().isNull());
        QCOMPARE(env.defaults().objectForKey("first_load"), QVariant("NO"));
        QCOMPARE(env.keychain().read(kService, "idx"), std::optional<QString>("0"));
        QCOMPARE(env.defaults().objectForKey("qelt_idx").toInt(), 0);
        const QVariantMap profile = env.defaults().dictionaryForKey("_UserProfile");
        QCOMPARE(profile.value("levelts"), QVariant(qint64(0)));
        QCOMPARE(profile.value("creditts"), QVariant(qint64(0)));
        for (const char* key : { "levelupdate", "creditupdate", "activecodeupdate", "recommomdupdate" })
            QCOMPARE(profile.value(key).toInt(), 1);
        QCOMPARE(profile.value("title"), QVariant(QString::fromUtf8("普通用户")));
        QCOMPARE(profile.value("credit").toInt(), 0);
        QCOMPARE(profile.value("taxicount").toInt(), 0);

        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(env.loginInfo().title().isNull());
        QVERIFY(!env.loginInfo().credit().isValid());
    }

    void olderKeychainItemsAreMigrated()
    {
        TestEnvironment env;
        const QList<QPair<QString, QString>> items { { "mobile", "13900000000" }, { "password", "pw" },
            { "token", "T1" }, { "uid", "1001" }, { "idx", "7" }, { "devicetoken", "<dev>" } };
        for (const auto& [account, value] : items)
            env.keychain().write(kService, account, value);
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().idx(), QVariant(7));
        for (const char* gone : { "mobile", "password", "token", "uid", "devicetoken" })
            QVERIFY2(!env.keychain().read(kService, gone), gone);
        QCOMPARE(env.keychain().read(kService, "idx"), std::optional<QString>("7"));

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

    void secretsStayOutOfThePreferencesFile()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.loginInfo().setPassword("s3cret-pw");
        env.loginInfo().save();
        QVERIFY(!preferencesText(env).contains("s3cret-pw"));
        QCOMPARE(env.keychain().read(kService, "qelt_password"), std::optional<QString>("s3cret-pw"));
        signIn(env.loginInfo(), "1001");
        QVERIFY(!preferencesText(env).contains("tok+&#1001"));
        QCOMPARE(env.keychain().read(kService, "qelt_token"), std::optional<QString>("tok+&#1001"));

        // A later sign-in without a password removes the stored one: it belonged to the earlier sign-in.
        env.restart();
        env.loginInfo().load();
        QVERIFY(env.loginInfo().password().isEmpty());
        QVERIFY(!env.keychain().read(kService, "qelt_password"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1001"));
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
        QCOMPARE(env.keychain().read(kService, "qelt_token"), std::optional<QString>("old-token"));
    }

    void keychainIdxWinsOverTheUserDefault()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.defaults().setObjectForKey(3, "qelt_idx");
        env.keychain().write(kService, "idx", "9");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().idx().toInt(), 9);

        env.keychain().remove(kService, "idx");
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().idx().toInt(), 3);
    }

    void settingsFollowTheUserId()
    {
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));
        QVERIFY(QFile::exists(CnLoginInfo::settingFilePath("1001")));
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
        const QByteArray damaged = "<plist><dict><key>mute</key><true/>";
        QVERIFY(FileBytes::write(path, damaged));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file unreadable"));
        info.setUid("1001");
        QCOMPARE(info.settingInfo()->value("mute"), QVariant(false));
        QCOMPARE(PropertyList::readDictionaryFile(path), info.settingInfo());

        const QDir documents = QFileInfo(path).dir();
        const QStringList aside = documents.entryList({ "setting_1001.plist.corrupt-*" });
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FileBytes::read(documents.filePath(aside.constFirst())), damaged);
    }

    void resetThenSaveSignsOut()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.loginInfo().reset();
        QVERIFY(!env.loginInfo().settingInfo());
        QVERIFY(env.loginInfo().personInfo());
        env.loginInfo().save();
        QCOMPARE(env.keychain().read(kService, "idx"), std::optional<QString>("0"));
        QVERIFY(!env.keychain().read(kService, "qelt_token"));

        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QCOMPARE(env.loginInfo().idx().toInt(), 0);
        QVERIFY(env.loginInfo().token().isEmpty());
        QVERIFY(env.defaults().contains("1001_UserProfile"));
    }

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

    void saveThatCannotKeepTheTokenSignsOutTheNextStart_data()
    {
        QTest::addColumn<bool>("earlierSession");
        QTest::newRow("first sign-in") << false;
        QTest::newRow("sign-in over an earlier session") << true;
    }

    void saveThatCannotKeepTheTokenSignsOutTheNextStart()
    {
        QFETCH(bool, earlierSession);
        TestEnvironment env;
        env.loginInfo().load();
        if (earlierSession)
            signIn(env.loginInfo(), "1001");
        env.keychain().setRefusing(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("qelt_token"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        signIn(env.loginInfo(), "1002");
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1002"));

        // Whether the keychain answers again or not, an earlier session's token must not pair with anything.
        for (const bool refusing : { true, false }) {
            env.keychain().setRefusing(refusing);
            env.restart();
            env.loginInfo().load();
            QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());
            QVERIFY(!env.defaults().contains("qelt_uid"));
            QCOMPARE(env.defaults().objectForKey("qelt_idx").toInt(), 0);
        }
    }

    void saveReplacesTheWholeSession_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("idx");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nextUid");
        QTest::addColumn<QString>("nextToken");
        QTest::addColumn<int>("nextIdx");
        QTest::newRow("whole") << "2002"
                               << "t-2002" << QVariant(5) << "pw-2002"
                               << "2002"
                               << "t-2002" << 5;
        QTest::newRow("no token") << "2002"
                                  << "" << QVariant(5) << "pw-2002"
                                  << ""
                                  << "" << 0;
        QTest::newRow("no user id") << ""
                                    << "t-2002" << QVariant(5) << "pw-2002"
                                    << ""
                                    << "" << 0;
        QTest::newRow("no index") << "2002"
                                  << "t-2002" << QVariant() << "pw-2002"
                                  << "2002"
                                  << "t-2002" << 0;
        QTest::newRow("no password") << "2002"
                                     << "t-2002" << QVariant(5) << ""
                                     << "2002"
                                     << "t-2002" << 5;
    }

    // A session is saved over an earlier one as a whole: a field the new one lacks is removed, never left
    // to pair with the new passenger's values.
    void saveReplacesTheWholeSession()
    {
        QFETCH(QString, uid);
        QFETCH(QString, token);
        QFETCH(QVariant, idx);
        QFETCH(QString, password);
        QFETCH(QString, nextUid);
        QFETCH(QString, nextToken);
        QFETCH(int, nextIdx);
        TestEnvironment env;
        CnLoginInfo& info = env.loginInfo();
        info.load();
        info.setUid("1001");
        info.setToken("t-1001");
        info.setIdx(12);
        info.setPassword("pw-1001");
        info.save();

        info.setUid(uid);
        info.setToken(token);
        info.setIdx(idx);
        info.setPassword(password);
        if (uid.isEmpty() != token.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("next start is signed out"));
        info.save();

        env.restart();
        CnLoginInfo& next = env.loginInfo();
        next.load();
        QCOMPARE(next.uid(), nextUid);
        QCOMPARE(next.token(), nextToken);
        QCOMPARE(next.idx().toInt(), nextIdx);
        QCOMPARE(next.password(), password);
        QCOMPARE(env.keychain().read(kService, "qelt_token").value_or(QString()), nextToken);
    }

    void unreadableKeychainStartsSignedOut()
    {
        TestEnvironment env;
        env.loginInfo().load();
        signIn(env.loginInfo(), "1001");
        env.keychain().setRefusing(true);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(sessionLeftovers(env.loginInfo()), QStringList());

        // Nothing stored was dropped: once the keychain answers, the session is back.
        env.keychain().setRefusing(false);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().token(), QString("tok+&#1001"));
        QCOMPARE(env.loginInfo().idx().toInt(), 12);
    }

    void tokenLeftInPreferencesWaitsForTheKeychain()
    {
        TestEnvironment env;
        env.loginInfo().load();
        env.defaults().setObjectForKey("old-token", "qelt_token");
        env.defaults().setObjectForKey("1001", "qelt_uid");
        env.keychain().setRefusing(true);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().uid(), QString("1001"));
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QVERIFY(env.defaults().contains("qelt_token"));

        env.keychain().setRefusing(false);
        env.restart();
        env.loginInfo().load();
        QCOMPARE(env.loginInfo().token(), QString("old-token"));
        QVERIFY(!env.defaults().contains("qelt_token"));
        QCOMPARE(env.keychain().read(kService, "qelt_token"), std::optional<QString>("old-token"));
    }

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
        info.setUid(uid);
        QCOMPARE(info.uid(), QString("1001"));

        const QStringList before = QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        env.defaults().setObjectForKey(uid, "qelt_uid");
        env.restart();
        env.loginInfo().load();
        QVERIFY(!env.loginInfo().isSignedIn());
        QVERIFY(!env.loginInfo().settingInfo());
        QCOMPARE(QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(TestCnLoginInfo)
#include "tst_cnlogininfo.moc"
