/*
 * Exercises CityConfigHelper, which keeps a list of per-city switch dictionaries in the
 * preferences. For a city name it returns the voiceorder, activecode and recapp switches of the
 * first entry whose cityname the city contains, or defaultConfig when none does. Each test builds
 * a fresh TestEnvironment, stores a list with setCityConfigArray and reads it back through
 * getCityConfigArray or getCityValue. env.restart() shows what survives a new start.
 */
#include "foundation/CityConfigHelper.h"
#include "platform/PropertyList.h"
#include "tests/support/NestedValue.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

using namespace lantu;

namespace {

// Builds one list entry; the name is a QVariant so that rows can pass names that are not text.
QVariantMap entry(const QVariant& name, bool voice, bool code, bool recapp)
{
    return QVariantMap { { "cityname", name }, { "voiceorder", voice }, { "activecode", code }, { "recapp", recapp } };
}

} // namespace

class TestCityConfigHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesOfACity_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("recapp");

        const QVariantList list { entry(QString::fromUtf8("杭州"), false, true, true),
            entry(QString::fromUtf8("北京市"), true, true, false) };
        // Matching is by containment: 杭州市 contains 杭州, so the 杭州 entry's switches come back.
        QTest::newRow("name without 市 matches the city with 市")
            << list << QString::fromUtf8("杭州市") << false << true << true;
        QTest::newRow("name inside a longer address")
            << list << QString::fromUtf8("浙江省杭州市西湖区") << false << true << true;
        QTest::newRow("same name") << list << QString::fromUtf8("北京市") << true << true << false;
        // 北京 does not contain 北京市, so no entry matches and the defaults (voice on, code and recapp
        // off) are expected.
        QTest::newRow("name longer than the city never matches")
            << list << QString::fromUtf8("北京") << true << false << false;
        QTest::newRow("no entry gets the defaults") << list << QString::fromUtf8("上海市") << true << false << false;
        QTest::newRow("empty city gets the defaults") << list << QString("") << true << false << false;
        QTest::newRow("null city gets the defaults") << list << QString() << true << false << false;
        // Both entries are contained in 杭州市, and the switches of the first one, false/false/true,
        // are expected.
        QTest::newRow("earlier of two matching entries wins") << QVariantList {
            entry(QString::fromUtf8("杭州"), false, false, true), entry(QString::fromUtf8("杭州市"), true, true, false)
        } << QString::fromUtf8("杭州市") << false << false << true;
        // The matched entry is returned as it is, not merged with the defaults, so a missing
        // voiceorder reads false through toBool() rather than the default true.
        QTest::newRow("missing switch of a matched entry reads off")
            << QVariantList { QVariantMap { { "cityname", QString::fromUtf8("杭州") } } } << QString::fromUtf8("杭州市")
            << false << false << false;
        // A map without cityname, an empty name, a number as name and a bare string each fail to
        // match, so the defaults are expected.
        QTest::newRow("entries without a usable name match nothing")
            << QVariantList { QVariantMap { { "voiceorder", false } }, entry(QString(""), false, true, true),
                   entry(qint64(571), false, true, true), QVariant(QString::fromUtf8("杭州")) }
            << QString::fromUtf8("杭州市") << true << false << false;
    }

    void switchesOfACity()
    {
        QFETCH(QVariantList, list);
        QFETCH(QString, city);
        QFETCH(bool, voice);
        QFETCH(bool, code);
        QFETCH(bool, recapp);
        TestEnvironment env;
        CityConfigHelper::setCityConfigArray(list);

        const QVariantMap config = CityConfigHelper::getCityValue(city);
        QCOMPARE(config.value("voiceorder").toBool(), voice);
        QCOMPARE(config.value("activecode").toBool(), code);
        QCOMPARE(config.value("recapp").toBool(), recapp);
    }

    void withoutAStoredListEveryCityGetsTheDefaults()
    {
        TestEnvironment env;
        // A fresh environment holds no stored list, so getCityConfigArray gives an empty optional.
        QVERIFY(!CityConfigHelper::getCityConfigArray());
        QCOMPARE(CityConfigHelper::getCityValue(QString::fromUtf8("杭州市")), CityConfigHelper::defaultConfig());
        const QVariantMap defaults = CityConfigHelper::defaultConfig();
        QCOMPARE(defaults.value("voiceorder"), QVariant(true));
        QCOMPARE(defaults.value("activecode"), QVariant(false));
        QCOMPARE(defaults.value("recapp"), QVariant(false));
    }

    // Only a list replaces the stored one; nothing, null, a map and even text that looks like a
    // JSON array leave it in place.
    void storingSomethingElseKeepsTheStoredList_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("nothing") << QVariant();
        QTest::newRow("json null") << QVariant::fromValue(nullptr);
        QTest::newRow("dictionary") << QVariant(QVariantMap { { "cityname", "x" } });
        QTest::newRow("text") << QVariant(QString("[]"));
    }

    void storingSomethingElseKeepsTheStoredList()
    {
        QFETCH(QVariant, value);
        TestEnvironment env;
        const QVariantList list { entry(QString::fromUtf8("杭州"), false, true, true) };
        CityConfigHelper::setCityConfigArray(list);
        CityConfigHelper::setCityConfigArray(value);
        QCOMPARE(CityConfigHelper::getCityConfigArray(), std::optional<QVariantList>(list));
    }

    void aNewListReplacesTheOldOneAndOutlivesARestart()
    {
        TestEnvironment env;
        CityConfigHelper::setCityConfigArray(QVariantList { entry(QString::fromUtf8("杭州"), false, true, true) });
        const QVariantList second { entry(QString::fromUtf8("北京"), false, false, true) };
        CityConfigHelper::setCityConfigArray(second);
        env.restart();

        // The second list is what is read back after the restart, so 杭州市 now gets the defaults
        // while 北京市 gets the second list's voiceorder, false.
        QCOMPARE(CityConfigHelper::getCityConfigArray(), std::optional<QVariantList>(second));
        QCOMPARE(CityConfigHelper::getCityValue(QString::fromUtf8("杭州市")), CityConfigHelper::defaultConfig());
        QCOMPARE(CityConfigHelper::getCityValue(QString::fromUtf8("北京市")).value("voiceorder"), QVariant(false));
    }

    // An entry the preferences could not hold is refused where the list comes in, never by the preferences,
    // which would keep the whole list out: the reply's other entries replace the stored list, and a reply of
    // which nothing can be kept leaves the stored list. Either way the next start finds the switches.
    void deepEntriesAreRefused_data()
    {
        QTest::addColumn<int>("fileLevels");
        QTest::addColumn<bool>("withGoodEntry");
        QTest::addColumn<bool>("kept");
        // kMaxDepth is the deepest nesting PropertyList accepts. The rows sit one level below it,
        // at it and one beyond it, and one sits at an extreme 1000 levels.
        constexpr int bound = PropertyList::kMaxDepth;
        QTest::newRow("one level within the file's bound") << bound - 1 << true << true;
        QTest::newRow("at the file's bound") << bound << true << true;
        QTest::newRow("one deeper, beside a good entry") << bound + 1 << true << false;
        QTest::newRow("one deeper, alone") << bound + 1 << false << false;
        QTest::newRow("as deep as a reply may be, alone") << 1000 << false << false;
    }

    void deepEntriesAreRefused()
    {
        QFETCH(int, fileLevels);
        QFETCH(bool, withGoodEntry);
        QFETCH(bool, kept);
        TestEnvironment env;
        const QVariantList stored { entry(QString::fromUtf8("杭州"), false, true, true) };
        CityConfigHelper::setCityConfigArray(stored);
        const QVariantMap good = entry(QString::fromUtf8("北京"), false, false, true);
        QVariantMap deep = entry(QString::fromUtf8("深圳"), false, true, false);
        // The file's dictionary, the list and the entry hold the member.
        deep.insert("note", NestedValue::of(fileLevels - 3));
        const QVariantList reply = withGoodEntry ? QVariantList { good, deep } : QVariantList { deep };

        // Any warning that the preferences refused or failed to save the list fails the test, so a
        // too-deep entry must be dropped before the list is stored.
        QTest::failOnWarning(QRegularExpression("nested too deeply for the preferences|not saved"));
        // When the deep entry is dropped, the helper is expected to warn that city entries were
        // refused.
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("city entries .* were refused"));
        CityConfigHelper::setCityConfigArray(reply);
        env.restart();

        // There are three outcomes: the whole reply kept, only the good entry kept, or the old
        // stored list kept when nothing in the reply could be kept.
        const QVariantList expected = kept ? reply : withGoodEntry ? QVariantList { good } : stored;
        QCOMPARE(CityConfigHelper::getCityConfigArray(), std::optional(expected));
        // Neither reply names 杭州. 杭州市 therefore reads the old entry's voiceorder, false, only when
        // the stored list survives, and the default true otherwise. In these rows the list is
        // replaced exactly when a good entry came along.
        QCOMPARE(
            CityConfigHelper::getCityValue(QString::fromUtf8("杭州市")).value("voiceorder").toBool(), withGoodEntry);
    }

    // An entry that is no dictionary names no city: it is refused as a deep one is, so a reply of only such
    // entries leaves the stored switches for every city, and one beside a city's entry is left out of what is
    // stored. A reply that came empty stores no cities.
    void entriesOfAnotherShapeAreRefused_data()
    {
        QTest::addColumn<QVariantList>("reply");
        QTest::addColumn<QVariantList>("expected");
        const QVariantList stored { entry(QString::fromUtf8("杭州"), false, true, true) };
        const QVariantMap good = entry(QString::fromUtf8("北京"), false, false, true);
        QTest::newRow("a text alone") << QVariantList { "x" } << stored;
        QTest::newRow("a number, a null and a list")
            << QVariantList { 7, QVariant::fromValue(nullptr), QVariant(QVariantList { good }) } << stored;
        QTest::newRow("a text beside a city") << QVariantList { "x", good } << QVariantList { good };
        // An empty reply is still a list and replaces the stored one, unlike a reply whose entries
        // were all refused.
        QTest::newRow("empty") << QVariantList() << QVariantList();
    }

    void entriesOfAnotherShapeAreRefused()
    {
        QFETCH(QVariantList, reply);
        QFETCH(QVariantList, expected);
        TestEnvironment env;
        CityConfigHelper::setCityConfigArray(QVariantList { entry(QString::fromUtf8("杭州"), false, true, true) });
        CityConfigHelper::setCityConfigArray(reply);
        env.restart();
        QCOMPARE(CityConfigHelper::getCityConfigArray(), std::optional(expected));
    }

    void targetCityLookupOnAGivenList()
    {
        // getCityValueTargetCity searches the list it is given, not the stored one, and passes
        // over entries that are not dictionaries.
        const QVariantList list { QVariant(QString("not an entry")),
            entry(QString::fromUtf8("杭州"), false, true, true), entry(QString::fromUtf8("北京"), true, false, false) };
        // A null city yields the first dictionary entry here, while an empty city yields none,
        // although getCityValue gives the defaults for both.
        QCOMPARE(CityConfigHelper::getCityValueTargetCity(list, QString())->value("cityname"),
            QVariant(QString::fromUtf8("杭州")));
        QCOMPARE(CityConfigHelper::getCityValueTargetCity(list, QString::fromUtf8("北京市"))->value("cityname"),
            QVariant(QString::fromUtf8("北京")));
        QVERIFY(!CityConfigHelper::getCityValueTargetCity(list, QString("")));
        QVERIFY(!CityConfigHelper::getCityValueTargetCity(QVariantList(), QString()));
    }
};

QTEST_GUILESS_MAIN(TestCityConfigHelper)
#include "tst_cityconfighelper.moc"
