/*
 * Tests CnHelper's small helpers: emptiness checks on QVariant and text, the document folders it
 * creates, the per-user id and the device dictionary, guide and tuition flags tied to the bundle
 * version, and values derived from the system version and language. Each test sets up a
 * TestEnvironment, may edit its device or defaults, then calls CnHelper. restart() checks what
 * persists.
 */
#include "foundation/CnHelper.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <limits>

using namespace lantu;

class TestCnHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isEmpty_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QVariant() << true;
        QTest::newRow("json null") << QVariant::fromValue(nullptr) << true;
        // In these rows isEmpty is false only for a non-empty string; a number, even 5, and a
        // filled map count as empty.
        QTest::newRow("number 0") << QVariant(0) << true;
        QTest::newRow("number 5") << QVariant(qint64(5)) << true;
        QTest::newRow("dictionary") << QVariant(QVariantMap { { "a", "b" } }) << true;
        QTest::newRow("empty text") << QVariant(QString("")) << true;
        // Only length counts for isEmpty, so a single space is already not empty.
        QTest::newRow("one space") << QVariant(QString(" ")) << false;
        QTest::newRow("digits as text") << QVariant(QString("0")) << false;
    }

    void isEmpty()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        QCOMPARE(CnHelper::isEmpty(value), empty);
    }

    void isBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("space and tab") << QString(" \t") << true;
        // isBlank counts spaces, tabs and the ideographic space U+3000 as blank, but not a line
        // break.
        QTest::newRow("ideographic space") << QString::fromUtf8("\u3000") << true;
        QTest::newRow("line break") << QString("\n") << false;
        QTest::newRow("text with spaces") << QString("  a ") << false;
    }

    void isBlank()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(CnHelper::isBlank(text), blank);
    }

    void isNull()
    {
        QVERIFY(CnHelper::isNull(QVariant()));
        QVERIFY(CnHelper::isNull(QVariant::fromValue(nullptr)));
        QVERIFY(!CnHelper::isNull(QVariant(0)));
        // isNull is true for an invalid QVariant or JSON null, while a null QString is still a
        // value.
        QVERIFY(!CnHelper::isNull(QVariant(QString())));
    }

    void foldersAreMadeInDocuments()
    {
        TestEnvironment env;
        const QString documents = CnHelper::documentPath();
        // documentPath lies under the environment's root, so the folders made below stay inside
        // it.
        QVERIFY(documents.startsWith(env.root()));
        const QStringList folders { CnHelper::getRecorderFolder(), CnHelper::getRecorderOrderFolder(),
            CnHelper::getTakePhotoFolder(), CnHelper::getReceivedAudioFolder(), CnHelper::getReceivedImageFolder() };
        const QStringList expected { "Send/Audio", "Send/Order", "Send/Photo", "Receive/Audio", "Receive/Photo" };
        for (int i = 0; i < folders.size(); ++i) {
            QCOMPARE(folders.at(i), documents + "/" + expected.at(i));
            QVERIFY(QDir(folders.at(i)).exists());
        }
        QCOMPARE(CnHelper::getCoreDataFilePath(), documents + "/CoreData/data.sqlite");
        QVERIFY(QDir(documents + "/CoreData").exists());
        // Asking for the CoreData path creates its folder but not the database file.
        QVERIFY(!QFile::exists(CnHelper::getCoreDataFilePath()));
    }

    void clearRecorderOrderFolder()
    {
        TestEnvironment env;
        CnHelper::clearRcorderOrderFolder();
        const QString folder = CnHelper::getRecorderOrderFolder();
        QFile clip(folder + "/a.amr");
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.close();
        // Clearing removes the folder together with its clip, and asking for the folder again
        // recreates it empty.
        CnHelper::clearRcorderOrderFolder();
        QVERIFY(!QDir(folder).exists());
        QVERIFY(QDir(CnHelper::getRecorderOrderFolder()).exists());
    }

    void uuidIsUpperCaseAndStable()
    {
        TestEnvironment env;
        // Uppercase hex in the 8-4-4-4-12 layout of a UUID.
        static const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
        QVERIFY(form.match(CnHelper::stringWithUUID()).hasMatch());
        const QString first = CnHelper::getUserUUID();
        QVERIFY(form.match(first).hasMatch());
        // The user id is stored, so the same value comes back after a restart and appears as uuid
        // in deviceInfo.
        env.restart();
        QCOMPARE(CnHelper::getUserUUID(), first);
        QCOMPARE(CnHelper::deviceInfo().value("uuid").toString(), first);
    }

    void olderSystemUsesTheMacAddress()
    {
        TestEnvironment env;
        env.device().m_systemVersion = "6.1";
        QCOMPARE(CnHelper::getUserUUID(), env.device().m_macAddress);
        // The MAC address taken under 6.1 was stored as the user's id, so it is still returned
        // once the system reports 12.1.0.
        env.device().m_systemVersion = "12.1.0";
        QCOMPARE(CnHelper::getUserUUID(), env.device().m_macAddress);
    }

    void deviceInfoAddsAppleOnlyWithADeviceToken()
    {
        TestEnvironment env;
        QVariantMap info = CnHelper::deviceInfo();
        QCOMPARE(info.value("os"), QVariant("IOS"));
        QCOMPARE(info.value("osver"), QVariant("12.1.0"));
        QCOMPARE(info.value("hw"), QVariant("debian"));
        QCOMPARE(info.value("cliver"), QVariant("2.3.0"));
        QCOMPARE(info.value("cmid"), QVariant("0"));
        // apple is added only once a device token is set, and the token text is passed through
        // unchanged.
        QVERIFY(!info.contains("apple"));
        env.loginInfo().setDeviceToken("<abcd 1234>");
        QCOMPARE(CnHelper::deviceInfo().value("apple"), QVariant("<abcd 1234>"));
    }

    void flagsComeBackWithANewVersion()
    {
        TestEnvironment env;
        QVERIFY(CnHelper::needShowGuides());
        QVERIFY(CnHelper::tuitionForKey("destTuition"));
        CnHelper::closeGuides();
        CnHelper::closeTuitionForKey("destTuition");
        QVERIFY(!CnHelper::needShowGuides());
        QVERIFY(!CnHelper::tuitionForKey("destTuition"));
        // Closing one tuition key leaves the others, such as chatNewTuition, still showing.
        QVERIFY(CnHelper::tuitionForKey("chatNewTuition"));
        // The flags are saved under their key with the bundle version appended, so under 2.4.0 no
        // flag is found and guides and tuition show again.
        QVERIFY(env.defaults().boolForKey("closeguides_2.3.0"));
        QVERIFY(env.defaults().boolForKey("destTuition_2.3.0"));

        env.device().m_bundleVersion = "2.4.0";
        QVERIFY(CnHelper::needShowGuides());
        QVERIFY(CnHelper::tuitionForKey("destTuition"));
    }

    void systemValues_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("major");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<bool>("usesMacAddress");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("languageCode");
        // Versions without a leading number fall back to kCurrentSystemVersion for both the major
        // and the number.
        const int current = CnHelper::kCurrentSystemVersion;
        // In these rows a major below 7 gives a bar height of 44 and the MAC address as id; from 7
        // on the height is 64. zh-Hant, including zh-Hant-TW, gives language code 2 and every
        // other language 1.
        QTest::newRow("old system, traditional") << "6.1.3" << 6 << 6.1 << 44 << true << "zh-Hant" << 2;
        QTest::newRow("new system, simplified") << "7.0" << 7 << 7.0 << 64 << false << "zh-Hans" << 1;
        QTest::newRow("region tag") << "12" << 12 << 12.0 << 64 << false << "zh-Hant-TW" << 2;
        QTest::newRow("english") << "17.2.1" << 17 << 17.2 << 64 << false << "en" << 1;
        // Only the leading number is read, so "6 (old)" gives 6 and 6.0.
        QTest::newRow("words after the number") << "6 (old)" << 6 << 6.0 << 44 << true << "zh-Hans" << 1;
        QTest::newRow("unknown") << "unknown" << current << double(current) << 64 << false << "zh-Hans" << 1;
        QTest::newRow("empty") << "" << current << double(current) << 64 << false << "zh-Hans" << 1;
        QTest::newRow("no leading number") << "v6.1" << current << double(current) << 64 << false << "zh-Hans" << 1;
        QTest::newRow("garbage") << "\x01?#" << current << double(current) << 64 << false << "zh-Hans" << 1;
        // The major saturates at the int maximum while the double keeps the full value.
        QTest::newRow("too large for a whole number")
            << "99999999999" << std::numeric_limits<int>::max() << 99999999999.0 << 64 << false << "zh-Hans" << 1;
    }

    void systemValues()
    {
        QFETCH(QString, version);
        QFETCH(QString, language);
        QFETCH(bool, usesMacAddress);
        TestEnvironment env;
        env.device().m_systemVersion = version;
        env.device().m_languages = { language, "en" };
        QTEST(CnHelper::getDeviceSystemVersion(), "major");
        QTEST(CnHelper::systemVersionNumber(), "number");
        QTEST(CnHelper::getNavigationBarHeight(), "barHeight");
        QTEST(CnHelper::getSystemLanguage(), "languageCode");
        // Each row has a fresh environment, so no id stored by an earlier row carries over.
        QCOMPARE(CnHelper::getUserUUID() == env.device().m_macAddress, usesMacAddress);
    }

    void lastestIdxReadsTheStoredIndex()
    {
        TestEnvironment env;
        // With nothing stored under idx, lastestIdx gives 0.
        QCOMPARE(CnHelper::lastestIdx(), 0);
        env.defaults().setObjectForKey(17, "idx");
        QCOMPARE(CnHelper::lastestIdx(), 17);
    }
};

QTEST_GUILESS_MAIN(TestCnHelper)
#include "tst_cnhelper.moc"
