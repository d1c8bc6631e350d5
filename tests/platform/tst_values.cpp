/*
 * Checks the value layers. Json turns whole numbers into qint64 and null into a null QVariant.
 * PropertyList keeps kinds through XML, bounds nesting at kMaxDepth for reading and writing, drops
 * control characters and nulls, and turns lone surrogates into replacement characters.
 * UserDefaults keeps its entries in a property-list file: it refuses values nested too deeply,
 * moves an unreadable file aside and keeps changes after a failed write. DamagedFile::moveAside
 * keeps the newest three copies of a damaged file, each with its journal. Tests that name copies
 * by time install a ManualScheduler through Scheduler::setInstance and set TZ through
 * ZoneOfTheComputer.
 */
#include "platform/DamagedFile.h"
#include "platform/Json.h"
#include "platform/ManualScheduler.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/support/FileBytes.h"
#include "tests/support/NestedValue.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>

using namespace lantu;

namespace {

// 2^62 + 1 needs more bits than a double's 53-bit mantissa holds, so a value that went through a
// double would come back without the + 1.
const qint64 kBeyondDouble = (qint64(1) << 62) + 1;

// TZ values for the zone tests; UTC has no offset, while Shanghai and New York sit east and west
// of it.
const QByteArray kUtc("UTC");
const QByteArray kBeijing("Asia/Shanghai");
const QByteArray kNewYork("America/New_York");

// The computer's time zone for a while: the local time the process reads follows TZ.
class ZoneOfTheComputer final
{
public:
    // Records whether TZ was set at all, and its value, before overriding it, so the destructor
    // can tell an unset variable from one set to empty.
    explicit ZoneOfTheComputer(const QByteArray& zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_zone(qgetenv("TZ"))
    {
        set(zone);
    }
    ~ZoneOfTheComputer()
    {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // tzset makes the C library read TZ again; without it, local time would keep the zone of
        // the test.
        tzset();
    }
    Q_DISABLE_COPY_MOVE(ZoneOfTheComputer)

    void set(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        // Local time in the process follows the new TZ only once tzset has run.
        tzset();
    }

private:
    bool m_hadZone;
    QByteArray m_zone;
};

// A damaged file and its journal, marked with the start that found them, moved aside.
bool moveAsideWithJournal(const QString& path, int start)
{
    // Each start writes its number into the file and its "-wal" journal, so a copy left in the
    // folder can be matched to the start that made it.
    if (!FileBytes::write(path, "damaged " + QByteArray::number(start))
        || !FileBytes::write(path + "-wal", "journal " + QByteArray::number(start)))
        return false;
    // moveAside moves the file together with its "-wal" journal and answers the copy's path; an
    // empty path or other content counts as a failure.
    const QString copy = DamagedFile::moveAside(path, { "-wal" });
    return !copy.isEmpty() && FileBytes::read(copy) == "damaged " + QByteArray::number(start);
}

// The starts whose copies are left in the folder, in order; each copy must have kept its own journal.
void keptCopies(const QTemporaryDir& dir, const QString& fileName, QList<int>* kept)
{
    // The pattern finds both the copies and their journals; journals are skipped here and checked
    // next to their copy.
    const QStringList names = QDir(dir.path()).entryList({ fileName + ".corrupt-*" }, QDir::Files);
    for (const QString& name : names) {
        if (name.endsWith("-wal"))
            continue;
        const QByteArray copy = FileBytes::read(dir.filePath(name));
        // The content reads "damaged N"; the number after the space is the start.
        kept->append(copy.mid(copy.indexOf(' ') + 1).toInt());
        QCOMPARE(FileBytes::read(dir.filePath(name + "-wal")), "journal " + QByteArray::number(kept->last()));
    }
    // Twice as many names as copies means every copy has exactly one journal and no journal is
    // left without its copy.
    QCOMPARE(names.size(), 2 * kept->size());
    std::sort(kept->begin(), kept->end());
}

// One of each kind the formats must keep: both bools, the integer beyond a double, a negative, a
// fraction, text outside ASCII with XML markup characters, a list and a nested map.
QVariantMap sampleRecord()
{
    return {
        { "flag", true },
        { "off", false },
        { "big", kBeyondDouble },
        { "negative", qint64(-42) },
        { "real", 0.1 },
        { "text", QStringLiteral("岚途 & <xml>") },
        { "list", QVariantList { 1, QStringLiteral("two"), 3.5 } },
        { "nested", QVariantMap { { "inner", qint64(7) } } },
    };
}

// Recurses into maps and compares lists by size only; an Int or LongLong expected value must come
// back as LongLong, and anything else with its own type and an equal value.
void compareKinds(const QVariantMap& actual, const QVariantMap& expected)
{
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QVariant value = actual.value(it.key());
        if (it.value().typeId() == QMetaType::QVariantMap) {
            compareKinds(value.toMap(), it.value().toMap());
            continue;
        }
        if (it.value().typeId() == QMetaType::QVariantList) {
            QCOMPARE(value.toList().size(), it.value().toList().size());
            continue;
        }
        // "negative" expects qint64(-42), so the value read back must be a LongLong.
        const bool integral = it.value().typeId() == QMetaType::Int || it.value().typeId() == QMetaType::LongLong;
        QVERIFY2(integral ? value.typeId() == QMetaType::LongLong : value.typeId() == it.value().typeId(),
            qPrintable(it.key() + ": " + value.typeName()));
        QCOMPARE(value, it.value());
    }
}

} // namespace

class TestValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonKeepsKinds()
    {
        const QVariantMap record = sampleRecord();
        const std::optional<QVariantMap> back = Json::parseObject(Json::serialize(record));
        QVERIFY(back);
        compareKinds(*back, record);
    }

    void jsonNullIsNull()
    {
        const std::optional<QVariantMap> parsed = Json::parseObject(R"({"a":null})");
        QVERIFY(parsed);
        // JSON null comes back as a value of kind Nullptr, not as an invalid QVariant.
        QCOMPARE(parsed->value("a").typeId(), QMetaType::Nullptr);
    }

    void jsonRejectsWhatIsNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("scalar") << QByteArray("42");
        QTest::newRow("truncated") << QByteArray(R"({"a":)");
        QTest::newRow("html") << QByteArray("<html>502</html>");
        QTest::newRow("empty") << QByteArray();
    }

    void jsonRejectsWhatIsNotAnObject()
    {
        QFETCH(QByteArray, text);
        QString error;
        // Each rejected text also leaves an error message.
        QVERIFY(!Json::parseObject(text, &error));
        QVERIFY(!error.isEmpty());
    }

    void jsonScalars()
    {
        QCOMPARE(Json::parse("true")->typeId(), QMetaType::Bool);
        // A whole number parses as LongLong and a fraction as Double; a second value after the
        // first is rejected.
        QCOMPARE(Json::parse("7")->typeId(), QMetaType::LongLong);
        QCOMPARE(Json::parse("7.5")->typeId(), QMetaType::Double);
        QCOMPARE(Json::serialize(QVariant(qint64(7))), QByteArray("7"));
        QVERIFY(!Json::parse("1 2"));
    }

    void propertyListKeepsKinds()
    {
        QVariantMap record = sampleRecord();
        // A date and raw bytes, kinds a property list carries and JSON does not; the bytes include
        // 0x00 and 0xff.
        record.insert("date", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        record.insert("data", QByteArray("\x00\x01\xff", 3));
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(PropertyList::write(buffer, record));
        buffer.seek(0);
        const std::optional<QVariant> back = PropertyList::read(buffer);
        QVERIFY(back);
        compareKinds(back->toMap(), record);
    }

    void propertyListLeavesNullsOut()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.plist");
        const QVariantMap withNull { { "name", QVariant::fromValue(nullptr) }, { "mob", QStringLiteral("138") } };
        QVERIFY(PropertyList::writeFile(path, withNull));
        const std::optional<QVariantMap> back = PropertyList::readDictionaryFile(path);
        QVERIFY(back);
        // The null value is left out, so only the key "mob" is read back.
        QCOMPARE(back->keys(), QStringList { "mob" });
    }

    void propertyListRejectsDamage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
        QTest::newRow("not xml") << QByteArray("\x01\x02garbage");
        QTest::newRow("bad integer") << QByteArray("<plist><integer>12x</integer></plist>");
        QTest::newRow("key without value") << QByteArray("<plist><dict><key>a</key></dict></plist>");
        QTest::newRow("empty") << QByteArray();
    }

    void propertyListRejectsDamage()
    {
        QFETCH(QByteArray, content);
        QBuffer buffer(&content);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        QVERIFY(!PropertyList::read(buffer, &error));
        QVERIFY(!error.isEmpty());
    }

    void propertyListNestingIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("readable");
        // kMaxDepth itself reads, one level more fails, and 40000 levels fail with an error too.
        QTest::newRow("at the bound") << PropertyList::kMaxDepth << true;
        QTest::newRow("one deeper") << PropertyList::kMaxDepth + 1 << false;
        QTest::newRow("far deeper") << 40000 << false;
    }

    void propertyListNestingIsBounded()
    {
        QFETCH(int, depth);
        QFETCH(bool, readable);
        // For depth 2 this gives
        // <plist><array><array><string>deep</string></array></array></plist>.
        QByteArray content = "<plist>" + QByteArray("<array>").repeated(depth) + "<string>deep</string>"
            + QByteArray("</array>").repeated(depth) + "</plist>";
        QBuffer buffer(&content);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        const std::optional<QVariant> value = PropertyList::read(buffer, &error);
        QCOMPARE(bool(value), readable);
        if (!readable) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QVariant innermost = *value;
        // Each level is a list of one element wrapping the next, down to the string.
        for (int level = 0; level < depth; ++level) {
            QCOMPARE(innermost.toList().size(), 1);
            innermost = innermost.toList().constFirst();
        }
        QCOMPARE(innermost, QVariant("deep"));

        QBuffer written;
        written.open(QIODevice::ReadWrite);
        // A value read at the bound also writes and reads back equal.
        QVERIFY(PropertyList::write(written, *value));
        written.seek(0);
        QCOMPARE(PropertyList::read(written), value);
    }

    // What the reader would refuse is never written.
    void propertyListWriterKeepsTheReadersBound_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("writable");
        QTest::newRow("at the bound") << PropertyList::kMaxDepth << true;
        QTest::newRow("one deeper") << PropertyList::kMaxDepth + 1 << false;
        QTest::newRow("as deep as a JSON reply may be") << 1000 << false;
    }

    void propertyListWriterKeepsTheReadersBound()
    {
        QFETCH(int, depth);
        QFETCH(bool, writable);
        const QVariant value = NestedValue::of(depth);
        // nestsWithin must agree with write on every row; a refused write names kMaxDepth in its
        // error.
        QCOMPARE(PropertyList::nestsWithin(value), writable);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QString error;
        QCOMPARE(PropertyList::write(buffer, value, &error), writable);
        if (!writable) {
            QVERIFY(error.contains(QString::number(PropertyList::kMaxDepth)));
            return;
        }
        buffer.seek(0);
        QCOMPARE(PropertyList::read(buffer), std::optional<QVariant>(value));
    }

    // A value nested too deeply for the file is refused where it is set: the key keeps what it held, and every
    // other key is still saved and read back.
    void userDefaultsRefuseValuesTheFileCannotHold_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("stored");
        // The store's rows sit one below the writer's: kMaxDepth - 1 is stored, while kMaxDepth,
        // which the writer alone accepts, is refused by the store.
        QTest::newRow("inside the file's bound") << PropertyList::kMaxDepth - 1 << true;
        QTest::newRow("one deeper") << PropertyList::kMaxDepth << false;
        QTest::newRow("as deep as a JSON reply may be") << 1000 << false;
    }

    void userDefaultsRefuseValuesTheFileCannotHold()
    {
        QFETCH(int, depth);
        QFETCH(bool, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.plist");
        const QVariant deep = NestedValue::of(depth);
        QCOMPARE(UserDefaults::canStore(deep), stored);
        {
            UserDefaults defaults(path);
            defaults.setObjectForKey(QStringLiteral("10086"), "uid");
            // The earlier value of "clientConfig" is what must survive the refusal; "uid" shows
            // the other keys are still saved.
            defaults.setObjectForKey(QVariantMap { { "penb", "1" } }, "clientConfig");
            if (!stored)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nested too deeply.*clientConfig"));
            defaults.setObjectForKey(deep, "clientConfig");
            QVERIFY(defaults.synchronize());
        }
        UserDefaults reopened(path);
        QCOMPARE(reopened.stringForKey("uid"), QStringLiteral("10086"));
        QCOMPARE(reopened.objectForKey("clientConfig"), stored ? deep : QVariant(QVariantMap { { "penb", "1" } }));
    }

    // A file the store cannot read is kept aside, whole; the store starts empty and writes a new file.
    void unreadablePreferencesAreMovedAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.plist");
        // A readable start, then 300 arrays that are never closed, so reading the file fails.
        const QByteArray damaged
            = "<plist><dict><key>uid</key><string>10086</string>" + QByteArray("<array>").repeated(300);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        // The store logs that the file is unreadable and then where it was moved.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("preferences unreadable"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable preferences were moved to"));
        UserDefaults defaults(path);
        QVERIFY(!defaults.contains("uid"));
        // The read error went with the file: saving needs no new file to succeed.
        QTest::failOnWarning(QRegularExpression("not saved"));
        QVERIFY(defaults.synchronize());
        defaults.setObjectForKey(QStringLiteral("later"), "next");
        QVERIFY(defaults.synchronize());

        // Exactly one copy, holding the damaged bytes unchanged, and the new file holds only what
        // was set afterwards.
        const QStringList aside = QDir(dir.path()).entryList({ "prefs.plist.corrupt-*" });
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.constFirst()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QCOMPARE(PropertyList::readDictionaryFile(path), std::optional<QVariantMap>({ { "next", "later" } }));
    }

    // A file damaged at every start leaves only its newest copies, each with its journal. The copy just made
    // stays even when the clock was set back, and nothing else in the folder goes. Which are the newest does not
    // depend on the computer's clock face: an hour the clocks fall back passes twice, and a zone changed
    // between two starts turns the local time back or forth (half the starts here run in the later zone).
    void damagedCopiesKeepTheNewestThree_data()
    {
        // The zone at the first start, the zone from start 10 on, the first moment, how far the
        // clock moves between starts, and the starts whose copies should remain.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("laterZone");
        QTest::addColumn<QString>("first");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<QList<int>>("left");
        const QString december = QStringLiteral("2026-12-12T04:00:00Z");
        // A step of 0 makes all twenty copies in one second; the last three starts are still the
        // ones kept.
        QTest::newRow("within one second") << kUtc << kUtc << december << qint64(0) << QList<int> { 17, 18, 19 };
        QTest::newRow("a minute apart") << kUtc << kUtc << december << qint64(60'000) << QList<int> { 17, 18, 19 };
        // Start 0 is at the first moment and each later start a minute earlier, so copies 0 and 1
        // carry the latest times, and 19 stays as the copy just made.
        QTest::newRow("clock set back each time")
            << kUtc << kUtc << december << qint64(-60'000) << QList<int> { 0, 1, 19 };
        // From 01:30 EDT every three minutes: the tenth start is at 01:00 EST, the last at 01:27 EST.
        QTest::newRow("the hour the clocks fall back") << kNewYork << kNewYork << QStringLiteral("2026-11-01T05:30:00Z")
                                                       << qint64(180'000) << QList<int> { 17, 18, 19 };
        // In December Beijing is UTC+8 and New York UTC-5, so from start 10 the local clock reads
        // 13 hours earlier, yet the newest by UTC are still kept.
        QTest::newRow("from Beijing to New York")
            << kBeijing << kNewYork << december << qint64(60'000) << QList<int> { 17, 18, 19 };
        QTest::newRow("from New York to Beijing")
            << kNewYork << kBeijing << december << qint64(60'000) << QList<int> { 17, 18, 19 };
    }

    void damagedCopiesKeepTheNewestThree()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, laterZone);
        QFETCH(QString, first);
        QFETCH(qint64, stepMs);
        QFETCH(QList<int>, left);
        // The clock is set to the row's first moment and installed; the scope guard removes it
        // again however the test ends.
        ManualScheduler clock;
        clock.setNow(QDateTime::fromString(first, Qt::ISODate).toMSecsSinceEpoch());
        Scheduler::setInstance(&clock);
        const auto restore = qScopeGuard([] { Scheduler::setInstance(nullptr); });
        ZoneOfTheComputer inZone(zone);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.sqlite");
        // A file in the same folder that is not a copy; pruning must leave it.
        QVERIFY(FileBytes::write(path + ".backup", "other"));
        for (int start = 0; start < 20; ++start) {
            // Half the starts, 10 to 19, run in the later zone.
            if (start == 10)
                inZone.set(laterZone);
            QVERIFY(moveAsideWithJournal(path, start));
            // setNow moves the clock by stepMs, which may be zero or negative.
            clock.setNow(clock.now() + stepMs);
        }

        QList<int> kept;
        keptCopies(dir, "data.sqlite", &kept);
        QCOMPARE(kept, left);
        QCOMPARE(FileBytes::read(path + ".backup"), QByteArray("other"));
    }

    // Copies an earlier version named by the local time, in whatever zone the computer had then, are older than
    // any copy named by UTC: they go first, the newest of them before the others.
    void copiesNamedByLocalTimeGoFirst_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("starts");
        QTest::addColumn<QList<int>>("left");
        // Three earlier copies named by local time plus the new ones, three kept: with one new
        // copy the oldest, -3, goes; with two, -2 goes as well; with three, every earlier copy
        // goes.
        QTest::newRow("east of UTC, one new copy") << kBeijing << 1 << QList<int> { -2, -1, 0 };
        QTest::newRow("east of UTC, two new copies") << kBeijing << 2 << QList<int> { -1, 0, 1 };
        // West of UTC gives the same result as east: local-time names are older whether local time
        // reads ahead of UTC or behind it.
        QTest::newRow("west of UTC, two new copies") << kNewYork << 2 << QList<int> { -1, 0, 1 };
        QTest::newRow("east of UTC, three new copies") << kBeijing << 3 << QList<int> { 0, 1, 2 };
    }

    void copiesNamedByLocalTimeGoFirst()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, starts);
        QFETCH(QList<int>, left);
        ManualScheduler clock;
        clock.setNow(QDateTime::fromString(QStringLiteral("2026-12-12T04:00:00Z"), Qt::ISODate).toMSecsSinceEpoch());
        Scheduler::setInstance(&clock);
        const auto restore = qScopeGuard([] { Scheduler::setInstance(nullptr); });
        ZoneOfTheComputer inZone(zone);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.sqlite");
        // The earlier version's copies: three and two minutes ago, and a second one of that second.
        const struct
        {
            int start;
            int minutesAgo;
            QString number;
        } earlier[] = { { -3, 3, "" }, { -2, 2, "" }, { -1, 2, "-2" } };
        for (const auto& copy : earlier) {
            // fromMSecsSinceEpoch gives local time, so the name shows the clock face of the zone
            // set above, with "-2" added for the second copy of that second.
            const QDateTime made = QDateTime::fromMSecsSinceEpoch(clock.now() - copy.minutesAgo * 60'000);
            const QString name = path + ".corrupt-" + made.toString("yyyyMMdd-HHmmss") + copy.number;
            QVERIFY(FileBytes::write(name, "damaged " + QByteArray::number(copy.start)));
            QVERIFY(FileBytes::write(name + "-wal", "journal " + QByteArray::number(copy.start)));
        }
        for (int start = 0; start < starts; ++start) {
            QVERIFY(moveAsideWithJournal(path, start));
            clock.setNow(clock.now() + 60'000);
        }

        QList<int> kept;
        keptCopies(dir, "data.sqlite", &kept);
        QCOMPARE(kept, left);
    }

    void controlCharactersDoNotBlockTheWrite()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // The literal is split so that \x01 ends before 'b'; as one literal, \x01b would be read
        // as a single hex escape. The seven characters are a, 0x01, b, NUL, c, tab, d: the two
        // control characters are dropped, while the tab is kept, giving "abc\td".
        QVERIFY(PropertyList::write(buffer,
            QVariantMap { { "text",
                QString::fromUtf8("a\x01"
                                  "b\0c\td",
                    7) } }));
        buffer.seek(0);
        QCOMPARE(PropertyList::read(buffer)->toMap().value("text"), QVariant("abc\td"));
    }

    // XML reads a carriage return of the text as a line feed; a text keeps its own, in a value and in a key.
    void carriageReturnsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("alone") << QStringLiteral("a\rb");
        QTest::newRow("before a line feed") << QStringLiteral("a\r\nb");
        QTest::newRow("after a line feed") << QStringLiteral("a\n\rb");
        QTest::newRow("the whole text") << QStringLiteral("\r");
        QTest::newRow("at both ends") << QStringLiteral("\ra b\r\r");
    }

    void carriageReturnsReadBack()
    {
        QFETCH(QString, text);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // The text is used as a key and as a list element, so both places must keep their carriage
        // returns.
        QVERIFY(PropertyList::write(buffer, QVariantMap { { text, QVariantList { text } } }));
        buffer.seek(0);
        QCOMPARE(PropertyList::read(buffer), QVariant(QVariantMap { { text, QVariantList { text } } }));
    }

    // A reply's keys may hold characters that a property list cannot carry: what is read back must write the same
    // file again, and keys that become one are written once.
    void keysReadBackAsWritten_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QVariantMap>("stored");
        const QVariant null = QVariant::fromValue(nullptr);
        // Halves of a surrogate pair, each standing alone.
        const QString high(QChar(0xD800));
        const QString low(QChar(0xDC00));
        const QString replacement { QChar(QChar::ReplacementCharacter) };
        // Once the control character is dropped, "\x01z" reads back as "z" and comes after "a".
        QTest::newRow("a control character moves a key") << QVariantMap { { QStringLiteral("\x01z"), qint64(1) },
            { "a", qint64(2) } } << QVariantMap { { "a", qint64(2) }, { "z", qint64(1) } };
        // "a\x01" becomes "a" and collides with the other "a"; the file keeps one entry, with the
        // value 2.
        QTest::newRow("keys that become one")
            << QVariantMap { { "a", qint64(1) }, { QStringLiteral("a\x01"), qint64(2) } }
            << QVariantMap { { "a", qint64(2) } };
        // A null value is left out, so it does not replace the 1 of the key it collides with.
        QTest::newRow("a null leaves its twin") << QVariantMap { { "a", qint64(1) }, { QStringLiteral("a\x01"), null } }
                                                << QVariantMap { { "a", qint64(1) } };
        // Both lone halves become U+FFFD, so the two keys collide and the value 2 is what remains.
        QTest::newRow("lone surrogates that become one")
            << QVariantMap { { high, qint64(1) }, { low, qint64(2) } } << QVariantMap { { replacement, qint64(2) } };
    }

    void keysReadBackAsWritten()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QVariantMap, stored);
        QBuffer first;
        first.open(QIODevice::ReadWrite);
        QVERIFY(PropertyList::write(first, QVariantMap { { "outer", map } }));
        first.seek(0);
        const std::optional<QVariant> read = PropertyList::read(first);
        QVERIFY(read);
        QCOMPARE(read->toMap().value("outer").toMap(), stored);
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        QVERIFY(PropertyList::write(again, *read));
        // Writing what was read back must give the first file byte for byte.
        QCOMPARE(again.data(), first.data());
    }

    // Half of a surrogate pair (a JSON text may carry "\\ud800") has no UTF-8 form; it must not make the file
    // unwritable, in a value or in a key.
    void loneSurrogatesBecomeReplacementCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QChar high(0xD800);
        const QChar low(0xDC00);
        const QChar replacement(QChar::ReplacementCharacter);
        // Four UTF-8 bytes for a character outside the basic plane, held in a QString as a valid
        // surrogate pair.
        const QString pair = QString::fromUtf8("\xF0\x9F\x9A\x95");
        QTest::newRow("lone high") << QString(u'a') + high + u'b' << QString(u'a') + replacement + u'b';
        QTest::newRow("lone low") << QString(u'a') + low << QString(u'a') + replacement;
        QTest::newRow("high at the end") << QString(u'a') + high << QString(u'a') + replacement;
        // A low half followed by a high one is not a pair, so each is replaced.
        QTest::newRow("low before high") << QString(low) + high << QString(replacement) + replacement;
        // Only the lone high half is replaced; the valid pair after it stays.
        QTest::newRow("high before a pair") << QString(high) + pair << QString(replacement) + pair;
        QTest::newRow("pair kept") << QString(u'a') + pair << QString(u'a') + pair;
    }

    void loneSurrogatesBecomeReplacementCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(PropertyList::write(buffer, QVariantMap { { text, QVariantList { text } } }));
        buffer.seek(0);
        const QVariantMap read = PropertyList::read(buffer)->toMap();
        QCOMPARE(read.keys(), QStringList { stored });
        QCOMPARE(read.value(stored), QVariant(QVariantList { stored }));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.plist");
        QVERIFY(PropertyList::writeFile(path, QVariantMap { { "mute", true } }));
        // A QSize has no property-list form, so this write fails, and the file still holds the
        // earlier contents.
        const QVariantMap unstorable { { "bad", QVariant(QSize(1, 2)) } };
        QVERIFY(!PropertyList::writeFile(path, unstorable));
        QCOMPARE(PropertyList::readDictionaryFile(path)->value("mute"), QVariant(true));
    }

    // A write that fails is reported and keeps the changes; the next one writes them with the later keys.
    void failedDefaultsWriteIsRetried()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.plist");
        UserDefaults defaults(path);
        defaults.setObjectForKey(QStringLiteral("kept"), "first");
        // The QSize makes synchronize fail and no file is created, while the changes stay in the
        // store.
        defaults.setObjectForKey(QVariant(QSize(1, 2)), "unstorable");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("preferences not written"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("preferences not saved"));
        QVERIFY(!defaults.synchronize());
        QVERIFY(!QFile::exists(path));

        defaults.removeObjectForKey("unstorable");
        defaults.setObjectForKey(QStringLiteral("later"), "second");
        // Once the unstorable key is gone, one write saves the change kept from the failed attempt
        // along with the later one.
        QVERIFY(defaults.synchronize());
        const std::optional<QVariantMap> file = PropertyList::readDictionaryFile(path);
        QVERIFY(file);
        QCOMPARE(*file, (QVariantMap { { "first", QStringLiteral("kept") }, { "second", QStringLiteral("later") } }));
    }

    void userDefaultsKeepKindsAcrossReopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.plist");
        {
            UserDefaults defaults(path);
            defaults.setObjectForKey(true, "flag");
            defaults.setObjectForKey(kBeyondDouble, "big");
            // A whole-valued double must come back as Double, not as an integer.
            defaults.setObjectForKey(300000.0, "stime");
            defaults.setObjectForKey(sampleRecord(), "record");
            defaults.setObjectForKey(QStringLiteral("x"), "gone");
            // A key removed before synchronize is not in the file.
            defaults.removeObjectForKey("gone");
            QVERIFY(defaults.synchronize());
        }
        UserDefaults reopened(path);
        QCOMPARE(reopened.objectForKey("flag").typeId(), QMetaType::Bool);
        QCOMPARE(reopened.objectForKey("big"), QVariant(kBeyondDouble));
        QCOMPARE(reopened.objectForKey("stime").typeId(), QMetaType::Double);
        compareKinds(reopened.dictionaryForKey("record"), sampleRecord());
        QVERIFY(!reopened.contains("gone"));
        // Asking for a dictionary's value as a string gives an empty string.
        QVERIFY(reopened.stringForKey("record").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
