/*
 * Tests for the row model of the quick-call place list. rows() builds three rows for types 0, 1
 * and 2 from what PinHelper stores, each with a prompt text and an icon. choose() turns a
 * search-panel choice for one row into an updated row plus an analytics event name. A set row
 * shows its place name, while an unset row shows its prompt.
 */
#include "ride/PinHelper.h"
#include "ride/QuickCallPlaceRows.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

namespace {

const QVariantMap kPlace { { "name", "国贸" }, { "address", "朝阳区" }, { "lat", 39.91 }, { "lng", 116.46 } };

// Builds a type 1 row that already shows a stored place; starting from the prompt row keeps that
// type's image keys.
QVariantMap setRow(const QString& text)
{
    QVariantMap row = QuickCallPlaceRows::promptRow(1);
    row.insert(QuickCallPlaceRows::kText, text);
    row.insert(QuickCallPlaceRows::kIsSetting, QuickCallPlaceRows::kSet);
    return row;
}

} // namespace

// The quick-call place list's rows: built from the stored places, and what a choice in the search panel
// makes of one.
class TestQuickCallPlaceRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only a stored, non-empty array counts as a place; its element 0 names the row.
    void rowsFromStore()
    {
        TestEnvironment env;
        // With nothing saved yet, every row is expected to carry its prompt, its type's icon and
        // is_setting "0".
        QVariantList rows = QuickCallPlaceRows::rows();
        QCOMPARE(rows.size(), 3);
        const QStringList prompts { "添加家庭地址", "添加工作地址", "添加常用地址" };
        const QStringList images { "taxi_ico_home.png", "taxi_ico_work.png", "taxi_ico_often.png" };
        for (int type = 0; type < 3; ++type) {
            const QVariantMap row = rows.at(type).toMap();
            QCOMPARE(row.value("text").toString(), prompts.at(type));
            QCOMPARE(row.value("img_normal").toString(), images.at(type));
            QCOMPARE(row.value("is_setting").toString(), "0");
        }

        // Saving with index -1 stores a whole map of place lists, one per type; saving nullopt at
        // index 1 then removes the type 1 entry, so only row 0 is expected to show a place.
        PinHelper::saveLocationSelIndex(QVariantMap { { "homecfg", QVariantList { QVariantMap { { "addr", "家" } } } },
                                            { "workarray", QVariantList { QVariantMap { { "addr", "公司" } } } } },
            -1);
        PinHelper::saveLocationSelIndex(std::nullopt, 1);
        rows = QuickCallPlaceRows::rows();
        QCOMPARE(rows.at(0).toMap().value("text").toString(), "家");
        QCOMPARE(rows.at(0).toMap().value("is_setting").toString(), "1");
        QCOMPARE(rows.at(1).toMap().value("text").toString(), "添加工作地址");
        QCOMPARE(rows.at(1).toMap().value("is_setting").toString(), "0");
    }

    void choice_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withPlace");
        QTest::addColumn<int>("searchType");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("event");
        // A first place on an unset row names its type's event; changing a set row or emptying it
        // sends no event, and emptying brings the prompt back. A pick-up search (searchType 1) or
        // a type outside 0..2 yields no choice.
        const QVariantMap empty = QuickCallPlaceRows::promptRow(1);
        const QVariantMap stored = setRow("公司");
        QTest::newRow("first place") << empty << 1 << true << 0 << true << "国贸" << true << "WorkAddrSet";
        QTest::newRow("changed place") << stored << 1 << true << 0 << true << "国贸" << true << "";
        QTest::newRow("emptied place") << stored << 1 << false << 0 << true << "添加工作地址" << false << "";
        QTest::newRow("first home") << QuickCallPlaceRows::promptRow(0) << 0 << true << 0 << true << "国贸" << true
                                    << "HomeAddrSet";
        QTest::newRow("first frequent place")
            << QuickCallPlaceRows::promptRow(2) << 2 << true << 0 << true << "国贸" << true << "OtherAddrSet";
        QTest::newRow("pick-up search") << stored << 1 << true << 1 << false << "" << false << "";
        QTest::newRow("type outside the list") << stored << 3 << true << 0 << false << "" << false << "";
    }

    void choice()
    {
        QFETCH(QVariantMap, row);
        QFETCH(int, type);
        QFETCH(bool, withPlace);
        QFETCH(int, searchType);
        QFETCH(bool, changes);
        QFETCH(QString, text);
        QFETCH(bool, set);
        QFETCH(QString, event);
        const std::optional<QuickCallPlaceRows::Choice> choice
            = QuickCallPlaceRows::choose(row, type, withPlace ? std::optional(kPlace) : std::nullopt, searchType);
        QCOMPARE(bool(choice), changes);
        if (!choice)
            return;
        QCOMPARE(choice->row.value("text").toString(), text);
        QCOMPARE(QuickCallPlaceRows::isSet(choice->row), set);
        // The row keeps its image whatever the choice does to its text.
        QCOMPARE(choice->row.value("img_normal"), row.value("img_normal"));
        QCOMPARE(choice->event, event);
    }
};

QTEST_GUILESS_MAIN(TestQuickCallPlaceRows)
#include "tst_quickcallplacerows.moc"
