/*
 * Exercises two layers of pickup address resolution. AddressComposer's static functions turn a web
 * reverse-geocode reply, a QVariantMap in the service's JSON shape, or a map-kit
 * ReverseGeocodeResult into display text, and the web path also yields an outcome and a city.
 * PickUpResolution runs a lookup: lookupStarted returns an id, both geocoders' answers are passed
 * in tagged with that id, and the object reports through hooks the text to show, the city found
 * and each map-request attempt. The hooks record into member lists that the tests inspect. The
 * TestEnvironment scheduler moves time forward deterministically for the watchdog and retry
 * timers.
 */
#include "platform/Json.h"
#include "ride/AddressComposer.h"
#include "ride/PickUpResolution.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <memory>

using namespace lantu;

// Needed so the outcome enum can be a QTest data column and a QCOMPARE operand.
Q_DECLARE_METATYPE(AddressComposer::WebAnswer::Outcome)

namespace {

// Builds a successful reply whose four regeocode sections default to empty lists, so each row
// fills in only what it tests.
QVariantMap webReply(const QVariantMap& component, const QVariantList& crossings = {}, const QVariantList& roads = {},
    const QVariantList& pois = {})
{
    return { { "info", "OK" },
        { "regeocode",
            QVariantMap { { "addressComponent", component }, { "roadinters", crossings }, { "roads", roads },
                { "pois", pois } } } };
}

// The parameters are QVariant so rows can pass lists or numbers where the service normally gives
// text. The neighbourhood key is only added when one is given, so its absence can be tested too.
QVariantMap component(const QVariant& street, const QVariant& number, const QVariant& neighbourhood = QVariant())
{
    QVariantMap parts { { "city", "北京市" },
        { "streetNumber", QVariantMap { { "street", street }, { "number", number } } } };
    if (neighbourhood.isValid())
        parts.insert("neighborhood", QVariantMap { { "name", neighbourhood } });
    return parts;
}

QVariantMap crossing(const QString& first, const QString& second, const QString& direction)
{
    return { { "first_name", first }, { "second_name", second }, { "direction", direction } };
}

QVariantMap road(const QString& name, const QString& direction)
{
    return { { "name", name }, { "direction", direction } };
}

// Only the name and address matter to the composer here; the remaining two fields stay empty and
// zero.
PoiInfo poi(const QString& name, const QString& address = QString())
{
    return { name, address, {}, 0 };
}

// The city is fixed, so rows vary only the street, the number and the places.
ReverseGeocodeResult mapResult(const QString& street, const QString& number, const QList<PoiInfo>& pois)
{
    ReverseGeocodeResult result;
    result.addressDetail.city = "北京市";
    result.addressDetail.streetName = street;
    result.addressDetail.streetNumber = number;
    result.poiList = pois;
    return result;
}

} // namespace

class TestPickUpResolution : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PickUpResolution> m_resolution;
    // Every text passed to the show hook, in order; lookupStarted itself adds the first one.
    QStringList m_shown;
    QStringList m_cities;
    // The point of each map-request attempt, refused or not.
    QList<QGeoCoordinate> m_asked;
    // How many attempts the request hook still refuses before it accepts one.
    int m_refusals = 0;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_shown.clear();
        m_cities.clear();
        m_asked.clear();
        m_refusals = 0;
        // Fields are fed in declaration order. The lambdas capture this, which stays valid because
        // cleanup destroys the resolution while the fixture still exists.
        m_resolution = std::make_unique<PickUpResolution>(PickUpResolution::Hooks {
            .issueMapRequest =
                [this](const QGeoCoordinate& point, quint64) {
                    m_asked.append(point);
                    // Post-decrement compares the old count: with 2 the calls return false (2),
                    // false (1) and then true (0).
                    return m_refusals-- <= 0;
                },
            .show = [this](const QString& text) { m_shown.append(text); },
            .cityFound = [this](const QString& city) { m_cities.append(city); },
        });
    }

    void cleanup()
    {
        m_resolution.reset();
        m_env.reset();
    }

    void webTexts_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QString>("text");

        // The number gets a suffix character appended after the street.
        QTest::newRow("street and number") << webReply(component("王府井大街", "38")) << "王府井大街38号";
        // A neighbourhood takes the number's place.
        QTest::newRow("neighbourhood before the number")
            << webReply(component("王府井大街", "38", "东方新天地")) << "王府井大街东方新天地";
        QTest::newRow("neighbourhood of ten characters")
            << webReply(component("王府井大街", "38", "一二三四五六七八九十")) << "王府井大街一二三四五六七八九十";
        // Ten characters is the longest neighbourhood kept; an eleventh drops it, and the numbered
        // form returns.
        QTest::newRow("neighbourhood of eleven characters is dropped")
            << webReply(component("王府井大街", "38", "一二三四五六七八九十一")) << "王府井大街38号";
        // A neighbourhood given as a list contributes its first element.
        QTest::newRow("neighbourhood list, first element")
            << webReply(component("王府井大街", "", QVariantList { "新东安", "其他" })) << "王府井大街新东安";
        // With neither a number nor a neighbourhood, the first place name fills in after the
        // street.
        QTest::newRow("place name when there is no neighbourhood") << webReply(component("王府井大街", ""), {}, {},
            { QVariantMap { { "name", "百货大楼" } } }) << "王府井大街百货大楼";
        // A crossing with a direction adds a comma, the other road's name and the direction with a
        // suffix.
        QTest::newRow("crossing with a direction")
            << webReply(component("王府井大街", "38"), { crossing("金鱼胡同", "王府井大街", "东北") })
            << "王府井大街38号,金鱼胡同东北面";
        // Without a direction, a prefix character is placed before the crossing's road and no
        // comma is added.
        QTest::newRow("crossing without a direction")
            << webReply(component("王府井大街", "38"), { crossing("金鱼胡同", "", "") }) << "王府井大街38号近金鱼胡同";
        // When the crossing's first road is the street itself, its second road is the one named.
        QTest::newRow("the street itself names the other road") << webReply(component("金鱼胡同", ""),
            { crossing("金鱼胡同", "王府井大街", "西") }) << "金鱼胡同,王府井大街西面";
        // A crossing that names no other road adds nothing.
        QTest::newRow("no other road") << webReply(component("金鱼胡同", ""), { crossing("金鱼胡同", "", "西") })
                                       << "金鱼胡同";
        // A road entry with the crossing road's name and a one-character direction replaces the
        // crossing's two-character direction.
        QTest::newRow("a one-character road direction replaces two characters") << webReply(
            component("王府井大街", "38"), { crossing("金鱼胡同", "", "东北") },
            { road("金鱼胡同", "东"), road("金鱼胡同", "西南") }) << "王府井大街38号,金鱼胡同东面";
        // With no street the text begins with the comma of the crossing part.
        QTest::newRow("no street: only the crossing")
            << webReply(component("", "38"), { crossing("金鱼胡同", "", "东") }) << ",金鱼胡同东面";
        // A list in the street's place counts as no street, and the undirected crossing form is
        // used.
        QTest::newRow("no street, crossing without direction")
            << webReply(component(QVariantList(), "38"), { crossing("金鱼胡同", "", "") }) << "近金鱼胡同";
        QTest::newRow("neighbourhood of eleven characters, no number")
            << webReply(component("王府井大街", "", "一二三四五六七八九十一")) << "王府井大街";
        // A neighbourhood that is neither text nor list is ignored, so the place name is used.
        QTest::newRow("neighbourhood neither a text nor a list") << webReply(component("王府井大街", "38", 42), {}, {},
            { QVariantMap { { "name", "百货大楼" } } }) << "王府井大街百货大楼";
        QTest::newRow("a road of another name tells nothing") << webReply(
            component("王府井大街", "38"), { crossing("金鱼胡同", "", "东北") }, { road("灯市口大街", "东") })
                                                              << "王府井大街38号,金鱼胡同东北面";
        // Even a reply with nothing usable is a Text outcome, only with empty text.
        QTest::newRow("nothing usable") << webReply(component("", "")) << "";
        // As the web service writes it: missing texts are empty lists, the district stands in for the city.
        QTest::newRow("the service's own form") << *Json::parseObject(R"({"status": "1", "info": "OK",
            "regeocode": {"formatted_address": "北京市东城区王府井大街", "addressComponent": {"city": [],
            "province": "北京市", "district": "东城区", "streetNumber": {"street": "王府井大街", "number": "255号"},
            "neighborhood": {"name": [], "type": []}}, "pois": [{"name": "北京百货大楼", "distance": "12.0"}],
            "roadinters": [{"first_name": "王府井大街", "second_name": "金鱼胡同", "direction": "东北"}],
            "roads": [{"name": "金鱼胡同", "direction": "北"}]}})")
                                                << "王府井大街北京百货大楼,金鱼胡同北面";
        // Without an addressComponent the formatted address is used as it stands.
        QTest::newRow("no address parts") << QVariantMap { { "info", "OK" },
            { "regeocode", QVariantMap { { "formatted_address", "北京市东城区" } } } }
                                          << "北京市东城区";
    }

    void webTexts()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QString, text);
        const AddressComposer::WebAnswer answer = AddressComposer::composeWebAnswer(reply);
        QCOMPARE(answer.outcome, AddressComposer::WebAnswer::Outcome::Text);
        QCOMPARE(answer.text, text);
    }

    void webOutcomes_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<AddressComposer::WebAnswer::Outcome>("outcome");
        QTest::addColumn<QString>("city");
        using O = AddressComposer::WebAnswer::Outcome;
        QVariantMap district = component("王府井大街", "1");
        district.insert("city", QVariantList());
        district.insert("district", "东城区");
        QVariantMap neither = district;
        neither.remove("district");
        // Any info other than OK, or a reply that is not a map at all, gives NotOk and no city.
        QTest::newRow("not OK") << QVariant(QVariantMap { { "info", "INVALID_KEY" } }) << O::NotOk << "";
        QTest::newRow("not a reply") << QVariant("garbage") << O::NotOk << "";
        QTest::newRow("city") << QVariant(webReply(component("王府井大街", "1"))) << O::Text << "北京市";
        // A city given as a list (the service's empty form) falls back to the district.
        QTest::newRow("district when the city is a list") << QVariant(webReply(district)) << O::Text << "东城区";
        // Without both a city and a district the outcome is NoCity, even though the reply carries
        // a street.
        QTest::newRow("neither") << QVariant(webReply(neither)) << O::NoCity << "";
    }

    void webOutcomes()
    {
        QFETCH(QVariant, reply);
        QFETCH(AddressComposer::WebAnswer::Outcome, outcome);
        QFETCH(QString, city);
        const AddressComposer::WebAnswer answer = AddressComposer::composeWebAnswer(reply);
        QCOMPARE(answer.outcome, outcome);
        QCOMPARE(answer.city, city);
    }

    void mapTexts_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<PoiInfo>>("pois");
        QTest::addColumn<QString>("text");
        // Only the first three places count. When none of them carries a landmark keyword the
        // first name is used, and a suffix follows.
        QTest::newRow("keywords beyond the third place do not count")
            << "长安街"
            << "1" << QList<PoiInfo> { poi("甲"), poi("乙"), poi("丙"), poi("丁大厦"), poi("戊小区") }
            << "长安街1甲附近";
        // Among the first three, the last one with a landmark keyword wins over earlier ones.
        QTest::newRow("the last landmark among the first three")
            << "长安街"
            << "" << QList<PoiInfo> { poi("国贸大厦"), poi("建外小区"), poi("丙") } << "长安街建外小区附近";
        // With no street, the place's own address comes before its name.
        QTest::newRow("no street: the place's address")
            << ""
            << "" << QList<PoiInfo> { poi("北京饭店", "东长安街33号") } << "东长安街33号北京饭店附近";
        // A street still holding the fetching text counts as none, and with no places the fallback
        // prompt is shown.
        QTest::newRow("street still coming") << "获取街道中..."
                                             << "" << QList<PoiInfo> {} << "请输入起点";
        QTest::newRow("no street at all") << ""
                                          << "" << QList<PoiInfo> {} << "请输入起点";
        // Without places, street and number are joined with no suffix.
        QTest::newRow("street and number") << "长安街"
                                           << "1" << QList<PoiInfo> {} << "长安街1";
        QTest::newRow("street only") << "长安街"
                                     << "" << QList<PoiInfo> {} << "长安街";
    }

    void mapTexts()
    {
        QFETCH(QString, street);
        QFETCH(QString, number);
        QFETCH(QList<PoiInfo>, pois);
        QFETCH(QString, text);
        QCOMPARE(AddressComposer::composeMapAnswer(mapResult(street, number, pois)), text);
    }

    void aRememberedNameStays()
    {
        // A remembered name is shown at once, and the web answer does not replace it.
        const quint64 lookup = m_resolution->lookupStarted(QString("公司楼下"));
        m_resolution->webAnswered(lookup, webReply(component("王府井大街", "38")), true);
        QCOMPARE(m_shown, QStringList { "公司楼下" });
        // The web text still becomes the address detail, and the city is reported.
        QCOMPARE(m_resolution->addressDetail(), QString("王府井大街38号"));
        QCOMPARE(m_cities, QStringList { "北京市" });
    }

    void theMapTextWaitsForTheWebFailure()
    {
        quint64 lookup = m_resolution->lookupStarted(std::nullopt);
        // With the web answer pending, a map answer is held back and the fetching text stays.
        m_resolution->mapAnswered(lookup, mapResult("长安街", "1", {}), false);
        QCOMPARE(m_shown, QStringList { "获取地址中..." });
        // Only a not-OK web answer releases the held map text.
        m_resolution->webAnswered(lookup, QVariantMap { { "info", "INVALID_KEY" } }, false);
        QCOMPARE(m_shown.last(), QString("长安街1"));

        m_resolution->movementStarted();
        lookup = m_resolution->lookupStarted(std::nullopt);
        // After movement a new lookup starts clean; a web failure with no map answer yet shows the
        // fallback prompt.
        m_resolution->webFailedToAnswer(lookup);
        QCOMPARE(m_shown.last(), QString("请输入起点"));
        // A later map answer still replaces the prompt.
        m_resolution->mapAnswered(lookup, mapResult("东单北大街", "", {}), false);
        QCOMPARE(m_shown.last(), QString("东单北大街"));
    }

    void aFailureReplacesARememberedName()
    {
        const quint64 lookup = m_resolution->lookupStarted(QString("公司楼下"));
        m_resolution->webFailedToAnswer(lookup);
        m_resolution->mapAnswered(lookup, mapResult("长安街", "1", {}), true);
        // Once the web service fails, the remembered name gives way to the prompt even though a
        // map answer follows.
        QCOMPARE(m_shown, (QStringList { "公司楼下", "请输入起点" }));
    }

    void anEmptyWebTextFallsBackToTheMap()
    {
        const quint64 lookup = m_resolution->lookupStarted(std::nullopt);
        m_resolution->webAnswered(lookup, webReply(component("", "")), false);
        // An empty web text counts as a web failure, so the map text is shown.
        QVERIFY(m_resolution->webFailed());
        m_resolution->mapAnswered(lookup, mapResult("长安街", "", {}), false);
        QCOMPARE(m_shown.last(), QString("长安街"));
    }

    // Which text stays on show for each outcome of the web service, with or without a remembered name, and
    // whichever of the two geocoders answers first. The web text is "王府井大街38号", the map kit's "长安街1".
    void preference_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("web");
        QTest::addColumn<bool>("mapFirst");
        QTest::addColumn<QString>("shown");
        const QString webText = "王府井大街38号";
        const QString mapText = "长安街1";
        const QString name = "公司楼下";
        // Each row's arrays are indexed by webFirst: slot 0 holds the expected text when the map
        // answers first, slot 1 when the web answers first.
        const struct
        {
            const char* web;
            QString plain[2]; // without a remembered name: map first, web first
            QString named[2]; // with one
        } rows[] = {
            { "text", { webText, webText }, { name, name } },
            { "empty text", { mapText, mapText }, { name, name } },
            { "not OK", { mapText, mapText }, { mapText, name } },
            { "no city", { mapText, mapText }, { mapText, "请搜索起点" } },
            { "failed", { mapText, mapText }, { mapText, "请输入起点" } },
        };
        for (const auto& row : rows) {
            for (int named = 0; named < 2; ++named) {
                for (int webFirst = 0; webFirst < 2; ++webFirst) {
                    const QString tag
                        = QString("%1, %2, %3")
                              .arg(row.web, named ? "remembered" : "no name", webFirst ? "web first" : "map first");
                    // For example, "not OK, remembered, web first" expects the remembered name,
                    // but with the map first it expects the map text.
                    QTest::newRow(qPrintable(tag)) << bool(named) << QString(row.web) << !webFirst
                                                   << (named ? row.named[webFirst] : row.plain[webFirst]);
                }
            }
        }
    }

    void preference()
    {
        QFETCH(bool, remembered);
        QFETCH(QString, web);
        QFETCH(bool, mapFirst);
        QFETCH(QString, shown);
        const quint64 lookup
            = m_resolution->lookupStarted(remembered ? std::optional<QString>("公司楼下") : std::nullopt);
        const auto mapAnswers = [&] { m_resolution->mapAnswered(lookup, mapResult("长安街", "1", {}), remembered); };
        const auto webAnswers = [&] {
            // Same component as the text case, with the city turned into a list and no district,
            // so the outcome is NoCity.
            QVariantMap noCity = component("王府井大街", "38");
            noCity.insert("city", QVariantList());
            if (web == "text")
                m_resolution->webAnswered(lookup, webReply(component("王府井大街", "38")), remembered);
            else if (web == "empty text")
                m_resolution->webAnswered(lookup, webReply(component("", "")), remembered);
            else if (web == "not OK")
                m_resolution->webAnswered(lookup, QVariantMap { { "info", "INVALID_KEY" } }, remembered);
            else if (web == "no city")
                m_resolution->webAnswered(lookup, webReply(noCity), remembered);
            else
                m_resolution->webFailedToAnswer(lookup);
        };
        if (mapFirst) {
            mapAnswers();
            webAnswers();
        } else {
            webAnswers();
            mapAnswers();
        }
        QCOMPARE(m_shown.last(), shown);
    }

    // An answer that comes after a newer lookup began, or after the passenger chose a text of their own,
    // describes another point: nothing of it shows, and its city counts for nothing.
    void answersOfAnEarlierLookupAreDropped()
    {
        const quint64 first = m_resolution->lookupStarted(std::nullopt);
        const quint64 second = m_resolution->lookupStarted(std::nullopt);
        // Each lookup gets its own id, and the tests below depend on it.
        QVERIFY(first != second);
        m_resolution->webAnswered(first, webReply(component("王府井大街", "38")), false);
        m_resolution->webFailedToAnswer(first);
        m_resolution->mapAnswered(first, mapResult("长安街", "1", {}), false);
        // One fetching text per lookupStarted; none of the first lookup's answers shows anything.
        QCOMPARE(m_shown, (QStringList { "获取地址中...", "获取地址中..." }));
        QVERIFY(m_cities.isEmpty());
        // A stale failure does not set the current lookup's failure flag.
        QVERIFY(!m_resolution->webFailed());
        m_resolution->webAnswered(second, webReply(component("东单北大街", "1")), false);
        QCOMPARE(m_shown.last(), QString("东单北大街1号"));

        // After the lookup is superseded, even answers carrying its current id are dropped.
        m_resolution->lookupSuperseded();
        m_resolution->webFailedToAnswer(second);
        QCOMPARE(m_shown.last(), QString("东单北大街1号"));

        // The pin moves on while the map kit still works on the last point.
        const quint64 third = m_resolution->lookupStarted(std::nullopt);
        // Issues the map request and starts the watchdog for this lookup.
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_resolution->movementStarted();
        m_resolution->mapAnswered(third, mapResult("长安街", "1", {}), false);
        m_resolution->webFailedToAnswer(third);
        // Movement also ends the watchdog, so the fetching text stays after the full delay.
        m_env->scheduler().advance(PickUpResolution::kWatchdogMs);
        QCOMPARE(m_shown.last(), QString("获取地址中..."));
    }

    // The map kit's stored answer belongs to its lookup: a new lookup at the same place (no movement in
    // between) does not show the old one when its web service fails.
    void aNewLookupForgetsTheLastAnswers()
    {
        quint64 lookup = m_resolution->lookupStarted(std::nullopt);
        m_resolution->mapAnswered(lookup, mapResult("长安街", "1", {}), false);
        m_resolution->webFailedToAnswer(lookup);
        QCOMPARE(m_shown.last(), QString("长安街1"));
        lookup = m_resolution->lookupStarted(std::nullopt);
        // The map answer stored for the earlier lookup is not reused, so the failure shows the
        // prompt.
        m_resolution->webFailedToAnswer(lookup);
        QCOMPARE(m_shown.last(), QString("请输入起点"));
    }

    // The watchdog speaks only while nothing has filled the text: not over a remembered name.
    void theWatchdog_data()
    {
        QTest::addColumn<QVariant>("remembered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fetching") << QVariant() << "请输入起点";
        QTest::newRow("a remembered name") << QVariant("公司楼下") << "公司楼下";
    }

    void theWatchdog()
    {
        QFETCH(QVariant, remembered);
        QFETCH(QString, shown);
        const quint64 lookup = m_resolution->lookupStarted(
            remembered.isValid() ? std::optional<QString>(remembered.toString()) : std::nullopt);
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        // One millisecond short, nothing new is shown beyond the text from lookupStarted.
        m_env->scheduler().advance(PickUpResolution::kWatchdogMs - 1);
        QCOMPARE(m_shown.size(), 1);
        // The watchdog fires exactly at kWatchdogMs.
        m_env->scheduler().advance(1);
        QCOMPARE(m_shown.last(), shown);
        // The lookup still accepts answers after the watchdog, and a map answer with a web failure
        // shows the map text.
        m_resolution->mapAnswered(lookup, mapResult("长安街", "", {}), remembered.isValid());
        m_resolution->webFailedToAnswer(lookup);
        QCOMPARE(m_shown.last(), QString("长安街"));
    }

    void theWatchdogEndsWithItsLookup()
    {
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_resolution->lookupSuperseded();
        m_env->scheduler().advance(PickUpResolution::kWatchdogMs);
        // Only the fetching text from lookupStarted remains: the superseded lookup's watchdog
        // never fires.
        QCOMPARE(m_shown, QStringList { "获取地址中..." });
    }

    void retries_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("givenUp");
        // The first attempt is immediate and one more comes each kRetryMs, so ten intervals make
        // eleven attempts; with ten refusals the eleventh is issued.
        QTest::newRow("issued at the eleventh attempt") << 10 << false;
        // All eleven attempts are refused, so the lookup gives up and shows the prompt.
        QTest::newRow("eleven refusals") << 11 << true;
    }

    void retries()
    {
        QFETCH(int, refusals);
        QFETCH(bool, givenUp);
        m_refusals = refusals;
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_env->scheduler().advance(10 * PickUpResolution::kRetryMs);
        QCOMPARE(m_asked.size(), 11);
        QCOMPARE(m_shown.last() == "请输入起点", givenUp);
        m_env->scheduler().advance(PickUpResolution::kRetryMs);
        // After the eleventh attempt no further retries happen.
        QCOMPARE(m_asked.size(), 11);
    }

    // Attempts refused for an earlier point do not use up the new point's eleven.
    void everyLookupHasElevenAttempts()
    {
        // Five refusals go to the first point, leaving ten for the second point's eleven attempts.
        m_refusals = 5 + 10;
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_env->scheduler().advance(4 * PickUpResolution::kRetryMs);
        // Attempts at 0 and at 1 to 4 intervals: five asks, all refused.
        QCOMPARE(m_asked.size(), 5);
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->searchReverseGeocode({ 39.95, 116.45 });
        m_env->scheduler().advance(10 * PickUpResolution::kRetryMs);
        // The new point's count starts again: eleven more asks, the last one accepted, for 16 in
        // all and no give-up.
        QCOMPARE(m_asked.size(), 16);
        QVERIFY(!m_shown.contains("请输入起点"));
    }

    void aNewPointCancelsThePendingRetry()
    {
        m_refusals = 1;
        // This first request is refused, which schedules a retry.
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_resolution->searchReverseGeocode({ 39.95, 116.45 });
        m_env->scheduler().advance(PickUpResolution::kRetryMs * 3);
        // The second point is asked at once and accepted; the first point's pending retry never
        // runs.
        QCOMPARE(m_asked, (QList<QGeoCoordinate> { { 39.9, 116.4 }, { 39.95, 116.45 } }));
    }
};

QTEST_GUILESS_MAIN(TestPickUpResolution)
#include "tst_pickupresolution.moc"
