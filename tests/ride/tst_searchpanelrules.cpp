/*
 * Tests for the rules of the place search panel: the flags and texts that each slot gets, the city
 * a search runs in, which keyword answers may fill the result list, and what confirming the typed
 * text leads to. Only the keyword sequence uses a SearchPanelRules object, which numbers requests
 * and tracks the latest one; the other rules are static functions of their inputs.
 */
#include "ride/PinHelper.h"
#include "ride/SearchPanelRules.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

// Registering Outcome as a metatype lets it serve as a table column.
Q_DECLARE_METATYPE(SearchPanelRules::Confirm::Outcome)

namespace {

// Builds a search page where each name gets the address name plus '路' and one fixed coordinate,
// with totalPoiNum equal to the number of names.
PoiSearchResult pageOf(const QStringList& names)
{
    PoiSearchResult page;
    for (const QString& name : names)
        page.poiInfoList.append({ .name = name, .address = name + "路", .coordinate = QGeoCoordinate(30.1, 120.2) });
    page.totalPoiNum = int(names.size());
    return page;
}

QStringList namesOf(const QVariantList& rows)
{
    QStringList names;
    for (const QVariant& row : rows)
        names << row.toMap().value("name").toString();
    return names;
}

} // namespace

class TestSearchPanelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotFlags_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QVariant>("saved"); // an invalid variant: nothing saved
        QTest::addColumn<bool>("showTip");
        QTest::addColumn<bool>("showCity");
        QTest::addColumn<int>("type");
        // Slot -1 is the pick-up search, with no tip, the city shown and type 1. A place slot
        // shows the tip only while nothing at all is saved for it; even an empty saved list hides
        // it.
        QTest::newRow("pick-up") << -1 << QVariant() << false << true << 1;
        QTest::newRow("unsaved work place") << 1 << QVariant() << true << false << 0;
        QTest::newRow("work place saved as an empty list") << 1 << QVariant(QVariantList()) << false << false << 0;
        QTest::newRow("saved home") << 0 << QVariant(QVariantList { QVariantMap { { "name", "家" } } }) << false
                                    << false << 0;
    }

    void slotFlags()
    {
        QFETCH(int, slot);
        QFETCH(QVariant, saved);
        QFETCH(bool, showTip);
        QFETCH(bool, showCity);
        QFETCH(int, type);
        const std::optional<QVariantList> places = saved.isValid() ? std::optional(saved.toList()) : std::nullopt;
        const SearchPanelRules::Flags flags = SearchPanelRules::flagsForSlot(slot, places);
        QCOMPARE(flags.showTip, showTip);
        QCOMPARE(flags.showCity, showCity);
        QCOMPARE(flags.type, type);
    }

    void slotTexts()
    {
        QCOMPARE(SearchPanelRules::placeholder(1), "设置一键打车的上班地址");
        QCOMPARE(*SearchPanelRules::tip(2), "绑定常用地址，之后即可一键打车出行");
        QCOMPARE(SearchPanelRules::placeholder(-1), "搜索并选择起点");
        QVERIFY(!SearchPanelRules::tip(-1)); // the earlier tip stays
    }

    void searchCity()
    {
        TestEnvironment env;
        // A given city wins; otherwise the last order city stored for the uid is used, and with no
        // uid, or nothing stored for it, the fallback is 北京.
        QCOMPARE(SearchPanelRules::searchCity("杭州", "u1"), "杭州");
        QCOMPARE(SearchPanelRules::searchCity("", ""), "北京");
        QCOMPARE(SearchPanelRules::searchCity("", "u1"), "北京");
        PinHelper::saveLastOrderCityUid("上海", "u1");
        QCOMPARE(SearchPanelRules::searchCity("", "u1"), "上海");
        QCOMPARE(SearchPanelRules::searchCity("", ""), "北京");
    }

    // Only the latest keyword's answer fills the list; spaces alone send nothing and outdate what is out.
    void keywordSequence()
    {
        // Each textChanged returns a numbered request. answer takes a request number and the
        // current field text: an older number is dropped, an empty page becomes the single
        // not-found row, an emptied field gives an empty list, and after forget() no earlier
        // number is accepted.
        SearchPanelRules rules;
        const auto first = rules.textChanged("北", "北京");
        const auto second = rules.textChanged("北京 站", "北京");
        QVERIFY(first && second);
        QCOMPARE(second->keyword, "北京 站");
        QVERIFY(!rules.answer(first->number, pageOf({ "北海" }), "北京 站"));
        QCOMPARE(namesOf(*rules.answer(second->number, pageOf({ "北京站" }), "北京 站")), QStringList { "北京站" });
        QCOMPARE(namesOf(*rules.answer(second->number, pageOf({}), "北京 站")), QStringList { "找不到此地点" });

        const auto third = rules.textChanged("西湖", "杭州");
        QVERIFY(!rules.textChanged("   ", "杭州"));
        QVERIFY(!rules.answer(third->number, pageOf({ "西湖" }), "   "));
        const auto fourth = rules.textChanged("西湖", "杭州");
        QVERIFY(rules.answer(fourth->number, pageOf({ "西湖" }), QString())->isEmpty()); // the field was emptied
        rules.forget();
        QVERIFY(!rules.answer(fourth->number, pageOf({ "西湖" }), "西湖"));
    }

    void notFoundRow()
    {
        // isNotFoundRow compares the name with its blanks removed; rowsOf keeps the name as given
        // and copies the coordinate into lat and lng.
        QVERIFY(SearchPanelRules::isNotFoundRow({ { "name", " 找不到 此地点" } }));
        QVERIFY(!SearchPanelRules::isNotFoundRow({ { "name", "北京 站" } }));
        const QVariantMap row = SearchPanelRules::rowsOf(pageOf({ "西 湖" })).first().toMap();
        QCOMPARE(row.value("name").toString(), "西 湖");
        QCOMPARE(row.value("lat").toDouble(), 30.1);
        QCOMPARE(row.value("lng").toDouble(), 120.2);
    }

    void confirm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("current");
        QTest::addColumn<SearchPanelRules::Confirm::Outcome>("outcome");
        QTest::addColumn<QString>("placeName"); // "-" for no place
        using O = SearchPanelRules::Confirm::Outcome;
        // Blanks are removed before checking: one character is too short, and empty text with no
        // current place just closes. Text that matches the current place closes; any other text
        // hands over a place named by the text without blanks. Emptying a slot that had a place
        // hands over with no place.
        QTest::newRow("one character") << " 家 "
                                       << "" << O::TooShort << "-";
        QTest::newRow("empty without a place") << "  "
                                               << "" << O::Close << "-";
        QTest::newRow("typed place") << "文 三路"
                                     << "" << O::HandOver << "文三路";
        QTest::newRow("unchanged") << "文三路"
                                   << "文三路" << O::Close << "-";
        QTest::newRow("emptied clears the slot") << ""
                                                 << "文三路" << O::HandOver << "-";
        QTest::newRow("changed") << "西湖"
                                 << "文三路" << O::HandOver << "西湖";
    }

    void confirm()
    {
        QFETCH(QString, text);
        QFETCH(QString, current);
        QFETCH(SearchPanelRules::Confirm::Outcome, outcome);
        QFETCH(QString, placeName);
        const SearchPanelRules::Confirm result = SearchPanelRules::confirm(text, current);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.place ? result.place->value("name").toString() : QString("-"), placeName);
        // A typed place also carries its name as its address, and a zero coordinate.
        if (result.place) {
            QCOMPARE(result.place->value("address").toString(), placeName);
            QCOMPARE(result.place->value("lat").toDouble(), 0.0);
        }
    }

    void pickedCity_data()
    {
        QTest::addColumn<QVariantList>("cities");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("city"); // "-" for none
        // A city comes from a map's cityname or from a plain string entry; an entry without a
        // name, an empty list or a row past the end yields none.
        QTest::newRow("no list stored yet") << QVariantList() << 0 << "-";
        QTest::newRow("entry with a name") << QVariantList { QVariantMap { { "cityname", "杭州" } } } << 0 << "杭州";
        QTest::newRow("plain text") << QVariantList { "上海" } << 0 << "上海";
        QTest::newRow("entry without a name") << QVariantList { QVariantMap { { "recapp", 1 } } } << 0 << "-";
        QTest::newRow("row past the list") << QVariantList { "上海" } << 1 << "-";
    }

    void pickedCity()
    {
        QFETCH(QVariantList, cities);
        QFETCH(int, row);
        QFETCH(QString, city);
        QCOMPARE(SearchPanelRules::pickedCity(cities, row).value_or("-"), city);
    }
};

QTEST_GUILESS_MAIN(TestSearchPanelRules)
#include "tst_searchpanelrules.moc"
