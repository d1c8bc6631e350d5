/*
 * Exercises PickUpHistoryList, which reads the stored pickup history through PinHelper, pads it to
 * a minimum number of screen rows and maps rows to entries in reverse order. Pinning or unpinning
 * through setPinIndex rewrites both the shown list and the store, and returns a RowMove that names
 * the row deleted, the row inserted and the animation to use. init installs a fresh MagicFromAddr
 * as the default instance. cleanup clears that default before destroying the object, so no stale
 * pointer outlives a test.
 */
#include "ride/MagicFromAddr.h"
#include "ride/PickUpHistoryList.h"
#include "ride/PinHelper.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <memory>

using namespace lantu;

using Animation = PickUpHistoryList::RowMove::Animation;
// Registers Animation as a metatype so it can serve as a QTest data column in pinMovesTheRow_data.
Q_DECLARE_METATYPE(Animation)

namespace {

// A stored history of the texts, "*" marking a pinned one.
void storeHistory(const QStringList& texts)
{
    // Each entry gets a distinct latitude, 39.9 plus its index over 100, so no two stored places
    // share a position; pin is stored as 1 or 0.
    QVariantList list;
    for (int i = 0; i < texts.size(); ++i) {
        QString text = texts.at(i);
        const bool pinned = text.endsWith(QLatin1Char('*'));
        if (pinned)
            text.chop(1);
        list.append(
            QVariantMap { { "addr", text }, { "lat", 39.9 + i / 100.0 }, { "lng", 116.4 }, { "pin", pinned ? 1 : 0 } });
    }
    PinHelper::setFromAddr2(list);
}

// Produces "Place 1" to "Place count"; with pinned set, each text carries the "*" that
// storeHistory turns into a pin.
QStringList numbered(int count, bool pinned = false)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("Place %1%2").arg(i).arg(pinned ? "*" : ""));
    return texts;
}

// Entries without an addr value give an empty string, as padding rows do.
QStringList texts(const QVariantList& list)
{
    QStringList result;
    for (const QVariant& entry : list)
        result.append(entry.toMap().value("addr").toString());
    return result;
}

} // namespace

class TestPickUpHistoryList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MagicFromAddr> m_names;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_names = std::make_unique<MagicFromAddr>();
        // Installed after construction so the list under test resolves names through this
        // instance.
        MagicFromAddr::setDefaultInstance(m_names.get());
    }

    void cleanup()
    {
        // Cleared before reset so the default never points at a destroyed object.
        MagicFromAddr::setDefaultInstance(nullptr);
        m_names.reset();
        m_env.reset();
    }

    // Padded to the rows the screen shows: empty rows after a short history, the no-history text and
    // empty rows without one, nothing added to a long one.
    void padding_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("minItems");
        QTest::addColumn<QStringList>("rows");
        const QString none = PickUpHistoryList::kNoHistoryText;
        // An empty history shows the no-history text in the first row, followed by empty rows up
        // to minItems.
        QTest::newRow("none, 5 rows") << 0 << 5 << QStringList { none, "", "", "", "" };
        QTest::newRow("2, 5 rows") << 2 << 5 << QStringList { "Place 1", "Place 2", "", "", "" };
        // Nine entries already exceed five rows, so nothing is added.
        QTest::newRow("9, 5 rows") << 9 << 5 << numbered(9);
        QTest::newRow("5, 5 rows") << 5 << 5 << numbered(5);
        QTest::newRow("none, 7 rows") << 0 << 7 << QStringList { none, "", "", "", "", "", "" };
        QTest::newRow("6, 7 rows") << 6 << 7 << numbered(6) + QStringList { "" };
    }

    void padding()
    {
        QFETCH(int, stored);
        QFETCH(int, minItems);
        QFETCH(QStringList, rows);
        storeHistory(numbered(stored));
        PickUpHistoryList list;
        // Construction reads nothing; the store is only read by reload.
        QVERIFY(!list.isLoaded());
        list.reload(minItems);
        QCOMPARE(texts(list.entries()), rows);
        QCOMPARE(list.rowCount(), rows.size());
    }

    // A second reload keeps the rows it has, padding included; after clear() it reads the store again.
    void reloadKeepsTheRowsUntilCleared()
    {
        storeHistory(numbered(2));
        PickUpHistoryList list;
        list.reload(5);
        // The store changes between reloads, but the second reload ignores it.
        storeHistory(numbered(3));
        list.reload(5);
        QCOMPARE(texts(list.entries()), (QStringList { "Place 1", "Place 2", "", "", "" }));
        list.clear();
        list.reload(5);
        // clear empties the loaded rows, so the next reload reads the three stored places and pads
        // again.
        QCOMPARE(texts(list.entries()), (QStringList { "Place 1", "Place 2", "Place 3", "", "" }));
    }

    // The last entry is the top row.
    void rowsCountFromTheOtherEnd()
    {
        storeHistory(numbered(2));
        PickUpHistoryList list;
        list.reload(5);
        // With five rows, row = 4 - index. Index 0 ("Place 1") is row 4 and index 1 is row 3;
        // padding fills rows 0 to 2.
        QCOMPARE(list.entryAtRow(4).value("addr").toString(), QString("Place 1"));
        QCOMPARE(list.entryAtRow(3).value("addr").toString(), QString("Place 2"));
        QCOMPARE(list.entryAtRow(0).value("addr").toString(), QString(""));
        QCOMPARE(list.indexOfRow(4), 0);
        QCOMPARE(list.rowOfIndex(1), 3);
        // A row past the end yields an empty map rather than an entry.
        QVERIFY(list.entryAtRow(5).isEmpty());
    }

    void inertRows_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<bool>("inert");
        // A row is inert when its addr is empty, is the no-history text or is missing, so padding
        // and placeholder rows cannot be acted on.
        QTest::newRow("empty") << QVariantMap { { "addr", "" } } << true;
        QTest::newRow("no history") << QVariantMap { { "addr", PickUpHistoryList::kNoHistoryText } } << true;
        QTest::newRow("no text at all") << QVariantMap {} << true;
        QTest::newRow("a place") << QVariantMap { { "addr", "王府井" }, { "lat", 39.9 }, { "lng", 116.4 } } << false;
    }

    void inertRows()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(bool, inert);
        QCOMPARE(PickUpHistoryList::isInert(entry), inert);
    }

    // The entry's old row goes and its new row slides in from where it came from; the shown list changes
    // as the stored one does, and only real entries are stored.
    void pinMovesTheRow_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("pin");
        QTest::addColumn<int>("deletedRow");
        QTest::addColumn<int>("insertedRow");
        QTest::addColumn<Animation>("animation");
        QTest::addColumn<QStringList>("after");
        // Seven rows: index 4 sits at row 6 - 4 = 2, and the pinned place moves to index 0, the
        // top row 6, sliding in from below.
        QTest::newRow("pin index 4 of 7")
            << numbered(7) << 4 << true << 2 << 6 << Animation::FromBottom
            << QStringList { "Place 5", "Place 1", "Place 2", "Place 3", "Place 4", "Place 6", "Place 7" };
        // Five padded rows: the unpinned place leaves row 4 (index 0) and lands after the
        // remaining pinned place at index 1, row 3, coming from above.
        QTest::newRow("unpin index 0 of 2 pinned")
            << QStringList { "Place 1*", "Place 2*", "Place 3" } << 0 << false << 4 << 3 << Animation::FromTop
            << QStringList { "Place 2", "Place 1", "Place 3", "", "" };
        // An entry already first stays on the same row, so the move fades in place and the order
        // is unchanged.
        QTest::newRow("pin the first") << numbered(3) << 0 << true << 4 << 4 << Animation::Fade
                                       << QStringList { "Place 1", "Place 2", "Place 3", "", "" };
    }

    void pinMovesTheRow()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, index);
        QFETCH(bool, pin);
        QFETCH(int, deletedRow);
        QFETCH(int, insertedRow);
        QFETCH(Animation, animation);
        QFETCH(QStringList, after);
        storeHistory(stored);
        PickUpHistoryList list;
        list.reload(5);
        const std::optional<PickUpHistoryList::RowMove> move = list.setPinIndex(index, pin);
        QVERIFY(move);
        QCOMPARE(move->deletedRow, deletedRow);
        QCOMPARE(move->insertedRow, insertedRow);
        QCOMPARE(move->animation, animation);
        QCOMPARE(texts(list.entries()), after);
        // Padding rows are dropped before comparing with the store, which holds only real entries;
        // QString() compares equal to the empty texts.
        after.removeAll(QString());
        QCOMPARE(texts(PinHelper::getMutableFromArray()), after);
    }

    // Filler rows are never pinned, and never stored by a pin of a real row.
    void fillerRowsNeverReachTheStore()
    {
        storeHistory(numbered(1));
        PickUpHistoryList list;
        list.reload(5);
        // Row 3 is padding after a single place, so the pin is refused.
        QVERIFY(!list.setPinIndex(3, true));
        QVERIFY(list.setPinIndex(0, true));
        QCOMPARE(texts(PinHelper::getMutableFromArray()), QStringList { "Place 1" });
        // Pinning a real entry keeps the padding, so the row count stays at the minimum.
        QCOMPARE(list.rowCount(), 5);

        storeHistory({});
        PickUpHistoryList empty;
        empty.reload(5);
        // The only row holds the no-history text, which cannot be pinned, and the store stays
        // empty.
        QVERIFY(!empty.setPinIndex(0, true));
        QVERIFY(!PinHelper::getFromArray()->size());
    }

    // Ten pinned places already (a downloaded list may hold more): a further pin is refused and nothing
    // moves, so no pinned place is lost.
    void pinningRefusedAtTenPinned_data()
    {
        QTest::addColumn<int>("pinned");
        QTest::newRow("10 pinned") << 10;
        QTest::newRow("11 pinned") << 11;
    }

    void pinningRefusedAtTenPinned()
    {
        QFETCH(int, pinned);
        // The unpinned "Extra" entry sits at index pinned, right after the pinned places.
        storeHistory(numbered(pinned, true) + QStringList { "Extra" });
        PickUpHistoryList list;
        list.reload(5);
        const QVariantList before = list.entries();
        QVERIFY(!list.setPinIndex(pinned, true));
        QCOMPARE(list.entries(), before);
        // The refusal writes nothing: the store still holds every pinned place plus the extra one.
        QCOMPARE(PinHelper::getMutableFromArray().size(), pinned + 1);
        // Unpinning is still allowed at or above the limit.
        QVERIFY(list.setPinIndex(0, false));
    }
};

QTEST_GUILESS_MAIN(TestPickUpHistoryList)
#include "tst_pickuphistorylist.moc"
