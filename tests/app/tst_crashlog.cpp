/*
 * Tests the crash log in three parts: CrashController::crashRecord builds a crash dictionary,
 * CrashLog::onCrash stores it in a property-list file, and uploadParameters turns the file plus
 * the login info into an upload form. uploadAccepted deletes the file, and an unreadable file is
 * neither sent nor removed. A real helper process is also crashed in several ways, and what it
 * leaves behind is read back. Each test gets a fresh TestEnvironment through init() and cleanup().
 */
#include "app/CrashController.h"
#include "app/CrashLog.h"
#include "platform/PropertyList.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace lantu;

namespace {

// Two frames; the upload joins them with "\r\n" after each frame, including the last.
const QVariantList kStack { QStringLiteral("0 lantu 0x1 main"), QStringLiteral("1 libc 0x2 start") };

// An invalid QVariant leaves its key out, so a record may hold the call stack alone.
QVariantMap record(const QVariant& name, const QVariant& reason)
{
    QVariantMap fields { { CrashController::kCallstack, kStack } };
    if (name.isValid())
        fields.insert(CrashController::kExceptionName, name);
    if (reason.isValid())
        fields.insert(CrashController::kExceptionReason, reason);
    return fields;
}

} // namespace

class TestCrashLog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

    QString path() const { return m_env->root() + QStringLiteral("/crashLog.plist"); }

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void recordEndsAtTheFirstMissingValue_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("reason");
        QTest::addColumn<QStringList>("keys");
        const QString stack = CrashController::kCallstack;
        const QString name = CrashController::kExceptionName;
        const QString reason = CrashController::kExceptionReason;
        QTest::newRow("name and reason") << QVariant("std::runtime_error") << QVariant("boom")
                                         << QStringList { stack, name, reason };
        QTest::newRow("name only") << QVariant("int") << QVariant() << QStringList { stack, name };
        QTest::newRow("nothing") << QVariant() << QVariant() << QStringList { stack };
        // A reason without a name is dropped as well: the record stops at the first missing value.
        QTest::newRow("reason without a name") << QVariant() << QVariant("boom") << QStringList { stack };
    }

    void recordEndsAtTheFirstMissingValue()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, reason);
        QFETCH(QStringList, keys);
        // Maps an invalid QVariant to std::nullopt, which is how crashRecord is told a value is
        // missing.
        const auto text = [](const QVariant& value) {
            return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        };
        const QVariantMap made = CrashController::crashRecord({ "frame" }, text(name), text(reason));
        QStringList madeKeys = made.keys();
        // Both lists are sorted so that only the set of keys is compared, not their order.
        madeKeys.sort();
        keys.sort();
        QCOMPARE(madeKeys, keys);
    }

    void uploadParameters_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariant>("idx");
        QTest::addColumn<QVariantMap>("person");
        QTest::addColumn<QVariantMap>("sent"); // the keys beside the device's and "logs"
        QTest::addColumn<QString>("msg");

        const QVariantMap none;
        // Signed out, no idx and no person fields go out. A missing name or reason is written as
        // "(null)" in the message, as the next two rows show.
        QTest::newRow("signed out") << record("std::bad_alloc", "std::bad_alloc") << QVariant() << none << none
                                    << "ExceptionName:std::bad_alloc, ExceptionReason:std::bad_alloc";
        QTest::newRow("name without reason")
            << record("int", QVariant()) << QVariant() << none << none << "ExceptionName:int, ExceptionReason:(null)";
        QTest::newRow("call stack only") << record(QVariant(), QVariant()) << QVariant() << none << none
                                         << "ExceptionName:(null), ExceptionReason:(null)";
        // From the person info only "mob" is sent, next to idx; the "name" field is not.
        QTest::newRow("signed in") << record("E", "R") << QVariant(7)
                                   << QVariantMap { { "mob", "13800138000" }, { "name", "王" } }
                                   << QVariantMap { { "idx", 7 }, { "mob", "13800138000" } }
                                   << "ExceptionName:E, ExceptionReason:R";
        // The person info holds "mobile" and not "mob", so only idx is added.
        QTest::newRow("record without mob")
            << record("E", "R") << QVariant(7) << QVariantMap { { "mobile", "13800138000" } }
            << QVariantMap { { "idx", 7 } } << "ExceptionName:E, ExceptionReason:R";
    }

    void uploadParameters()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariant, idx);
        QFETCH(QVariantMap, person);
        QFETCH(QVariantMap, sent);
        QFETCH(QString, msg);
        m_env->loginInfo().setIdx(idx);
        if (!person.isEmpty())
            m_env->loginInfo().setPersonInfo(person);
        CrashLog log(path());
        log.onCrash(stored);

        const std::optional<QVariantMap> params = log.uploadParameters();
        QVERIFY(params);
        // The device fields are the fixed values the test environment reports.
        QVariantMap expected { { "os", "IOS" }, { "osver", "12.1.0" }, { "hw", "debian" }, { "cliver", "2.3.0" },
            { "cmid", "0" } };
        // Merges the row's extra keys into the device fields.
        expected.insert(sent);
        expected.insert("logs",
            QVariantList { QVariantMap {
                { "type", 1 }, { "msg", msg }, { "stack", "0 lantu 0x1 main\r\n1 libc 0x2 start\r\n" } } });
        QCOMPARE(*params, expected);
    }

    void unreadableRecordIsNeitherSentNorDeleted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no call stack") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                     "<key>ExceptionName</key><string>E</string></dict></plist>");
        QTest::newRow("call stack not a list") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                             "<key>Callstack</key><string>x</string></dict></plist>");
        // The explicit length of 9 keeps the leading zero byte, which would otherwise end the
        // array at once and leave it empty.
        QTest::newRow("not a property list") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("empty file") << QByteArray();
    }

    void unreadableRecordIsNeitherSentNorDeleted()
    {
        QFETCH(QByteArray, content);
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        CrashLog log(path());
        QVERIFY(!log.uploadParameters());
        // With no readable record, sending reports false.
        QVERIFY(!log.sendCrashLog(nullptr));
        // The unreadable file stays on disk.
        QVERIFY(QFile::exists(path()));
    }

    void noRecordNoUpload()
    {
        CrashLog log(path());
        QVERIFY(!log.uploadParameters());
    }

    void secondCrashReplacesTheFirst()
    {
        CrashLog log(path());
        log.onCrash(record("First", "one"));
        log.onCrash(record("Second", "two"));
        // The second crash overwrites the whole file rather than adding to it.
        QCOMPARE(PropertyList::readDictionaryFile(path()).value_or(QVariantMap()), record("Second", "two"));
        log.uploadAccepted();
        // uploadAccepted removes the file.
        QVERIFY(!QFile::exists(path()));
    }

    // A real process dies; what it leaves is read back as the next start would.
    void processEndsAsItWould_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crashes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // Thrown exceptions and the fault signal end the child as a crash; the broken pipe ends it
        // normally with exit code 3.
        QTest::newRow("exception on a worker thread") << "worker" << true << 0 << "std::runtime_error"
                                                      << "boom on a worker";
        QTest::newRow("exception that is no std::exception") << "int" << true << 0 << "int" << QString();
        QTest::newRow("fault signal") << "fault" << true << 0 << QString() << QString();
        QTest::newRow("broken pipe") << "pipe" << false << 3 << QString() << QString();
    }

    void processEndsAsItWould()
    {
        QFETCH(QString, mode);
        QFETCH(bool, crashes);
        QFETCH(int, exitCode);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QProcess child;
        // LANTU_CRASH_CHILD is the path of the helper program; it gets the mode and the plist path
        // to write to.
        child.start(QStringLiteral(LANTU_CRASH_CHILD), { mode, path() });
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus() == QProcess::CrashExit, crashes);
        if (!crashes)
            QCOMPARE(child.exitCode(), exitCode);
        // The child must not print "resumed", so it must not have carried on after the point where
        // it should have ended.
        QVERIFY(!child.readAllStandardOutput().contains("resumed"));
        // A file is left only when a name is expected, so neither the fault signal nor the broken
        // pipe leaves one.
        QCOMPARE(QFile::exists(path()), !name.isEmpty());
        if (name.isEmpty())
            return;
        const QVariantMap left = PropertyList::readDictionaryFile(path()).value_or(QVariantMap());
        QCOMPARE(left.value(CrashController::kExceptionName).toString(), name);
        QCOMPARE(left.value(CrashController::kExceptionReason).toString(), reason);
        // A missing reason means the key is absent, not stored as an empty string.
        QCOMPARE(left.contains(CrashController::kExceptionReason), !reason.isEmpty());
        QVERIFY(!left.value(CrashController::kCallstack).toList().isEmpty());
        // A fresh CrashLog reading the file, as the next start would, must be able to build upload
        // parameters from it.
        QVERIFY(CrashLog(path()).uploadParameters());
    }
};

QTEST_GUILESS_MAIN(TestCrashLog)
#include "tst_crashlog.moc"
