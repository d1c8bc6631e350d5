#include "ride/AddressComposer.h"
#include "ride/PickUpResolution.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <memory>

using namespace lantu;

Q_DECLARE_METATYPE(AddressComposer::WebAnswer::Outcome)

namespace {

QVariantMap webReply(const QVariantMap& component, const QVariantList& crossings = {}, const QVariantList& roads = {},
    const QVariantList& pois = {})
{
    return { { "info", "OK" },
        { "regeocode",
            QVariantMap { { "addressComponent", component }, { "roadinters", crossings }, { "roads", roads },
                { "pois", pois } } } };
}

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

PoiInfo poi(const QString& name, const QString& address = QString())
{
    return { name, address, {}, 0 };
}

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
    QStringList m_shown;
    QStringList m_cities;
    QList<QGeoCoordinate> m_asked;
    int m_refusals = 0;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_shown.clear();
        m_cities.clear();
        m_asked.clear();
        m_refusals = 0;
        m_resolution = std::make_unique<PickUpResolution>(PickUpResolution::Hooks {
            .issueMapRequest =
                [this](const QGeoCoordinate& point) {
                    m_asked.append(point);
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

        QTest::newRow("street and number") << webReply(component("王府井大街", "38")) << "王府井大街38号";
        QTest::newRow("neighbourhood before the number")
            << webReply(component("王府井大街", "38", "东方新天地")) << "王府井大街东方新天地";
        QTest::newRow("neighbourhood of ten characters")
            << webReply(component("王府井大街", "38", "一二三四五六七八九十")) << "王府井大街一二三四五六七八九十";
        QTest::newRow("neighbourhood of eleven characters is dropped")
            << webReply(component("王府井大街", "38", "一二三四五六七八九十一")) << "王府井大街38号";
        QTest::newRow("neighbourhood list, first element")
            << webReply(component("王府井大街", "", QVariantList { "新东安", "其他" })) << "王府井大街新东安";
        QTest::newRow("place name when there is no neighbourhood") << webReply(component("王府井大街", ""), {}, {},
            { QVariantMap { { "name", "百货大楼" } } }) << "王府井大街百货大楼";
        QTest::newRow("crossing with a direction")
            << webReply(component("王府井大街", "38"), { crossing("金鱼胡同", "王府井大街", "东北") })
            << "王府井大街38号,金鱼胡同东北面";
        QTest::newRow("crossing without a direction")
            << webReply(component("王府井大街", "38"), { crossing("金鱼胡同", "", "") }) << "王府井大街38号近金鱼胡同";
        QTest::newRow("the street itself names the other road") << webReply(component("金鱼胡同", ""),
            { crossing("金鱼胡同", "王府井大街", "西") }) << "金鱼胡同,王府井大街西面";
        QTest::newRow("no other road") << webReply(component("金鱼胡同", ""), { crossing("金鱼胡同", "", "西") })
                                       << "金鱼胡同";
        QTest::newRow("a one-character road direction replaces two characters") << webReply(
            component("王府井大街", "38"), { crossing("金鱼胡同", "", "东北") },
            { road("金鱼胡同", "东"), road("金鱼胡同", "西南") }) << "王府井大街38号,金鱼胡同东面";
        QTest::newRow("no street: only the crossing")
            << webReply(component("", "38"), { crossing("金鱼胡同", "", "东") }) << ",金鱼胡同东面";
        QTest::newRow("no street, crossing without direction")
            << webReply(component(QVariantList(), "38"), { crossing("金鱼胡同", "", "") }) << "近金鱼胡同";
        QTest::newRow("nothing usable") << webReply(component("", "")) << "";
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
        QTest::newRow("not OK") << QVariant(QVariantMap { { "info", "INVALID_KEY" } }) << O::NotOk << "";
        QTest::newRow("not a reply") << QVariant("garbage") << O::NotOk << "";
        QTest::newRow("city") << QVariant(webReply(component("王府井大街", "1"))) << O::Text << "北京市";
        QTest::newRow("district when the city is a list") << QVariant(webReply(district)) << O::Text << "东城区";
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
        QTest::newRow("keywords beyond the third place do not count")
            << "长安街"
            << "1" << QList<PoiInfo> { poi("甲"), poi("乙"), poi("丙"), poi("丁大厦"), poi("戊小区") }
            << "长安街1甲附近";
        QTest::newRow("the last landmark among the first three")
            << "长安街"
            << "" << QList<PoiInfo> { poi("国贸大厦"), poi("建外小区"), poi("丙") } << "长安街建外小区附近";
        QTest::newRow("no street: the place's address")
            << ""
            << "" << QList<PoiInfo> { poi("北京饭店", "东长安街33号") } << "东长安街33号北京饭店附近";
        QTest::newRow("street still coming") << "获取街道中..."
                                             << "" << QList<PoiInfo> {} << "请输入起点";
        QTest::newRow("no street at all") << ""
                                          << "" << QList<PoiInfo> {} << "请输入起点";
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
        m_resolution->lookupStarted(QString("公司楼下"));
        m_resolution->webAnswered(webReply(component("王府井大街", "38")), true);
        QCOMPARE(m_shown, QStringList { "公司楼下" });
        QCOMPARE(m_resolution->addressDetail(), QString("王府井大街38号"));
        QCOMPARE(m_cities, QStringList { "北京市" });
    }

    void theMapTextWaitsForTheWebFailure()
    {
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->mapAnswered(mapResult("长安街", "1", {}), false);
        QCOMPARE(m_shown, QStringList { "获取地址中..." });
        m_resolution->webAnswered(QVariantMap { { "info", "INVALID_KEY" } }, false);
        QCOMPARE(m_shown.last(), QString("长安街1"));

        m_resolution->movementStarted();
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->webFailedToAnswer();
        QCOMPARE(m_shown.last(), QString("请输入起点"));
        m_resolution->mapAnswered(mapResult("东单北大街", "", {}), false);
        QCOMPARE(m_shown.last(), QString("东单北大街"));
    }

    void aFailureReplacesARememberedName()
    {
        m_resolution->lookupStarted(QString("公司楼下"));
        m_resolution->webFailedToAnswer();
        m_resolution->mapAnswered(mapResult("长安街", "1", {}), true);
        QCOMPARE(m_shown, (QStringList { "公司楼下", "请输入起点" }));
    }

    void anEmptyWebTextFallsBackToTheMap()
    {
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->webAnswered(webReply(component("", "")), false);
        QVERIFY(m_resolution->webFailed());
        m_resolution->mapAnswered(mapResult("长安街", "", {}), false);
        QCOMPARE(m_shown.last(), QString("长安街"));
    }

    void theWatchdogAsksForAPickUp()
    {
        m_resolution->lookupStarted(std::nullopt);
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_env->scheduler().advance(PickUpResolution::kWatchdogMs - 1);
        QCOMPARE(m_shown.last(), QString("获取地址中..."));
        m_env->scheduler().advance(1);
        QCOMPARE(m_shown.last(), QString("请输入起点"));
        m_resolution->mapAnswered(mapResult("长安街", "", {}), false);
        m_resolution->webFailedToAnswer();
        QCOMPARE(m_shown.last(), QString("长安街"));
    }

    void retries_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("issued at the eleventh attempt") << 10 << false;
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
        QCOMPARE(m_asked.size(), 11);
    }

    void aNewPointCancelsThePendingRetry()
    {
        m_refusals = 1;
        m_resolution->searchReverseGeocode({ 39.9, 116.4 });
        m_resolution->searchReverseGeocode({ 39.95, 116.45 });
        m_env->scheduler().advance(PickUpResolution::kRetryMs * 3);
        QCOMPARE(m_asked, (QList<QGeoCoordinate> { { 39.9, 116.4 }, { 39.95, 116.45 } }));
    }
};

QTEST_GUILESS_MAIN(TestPickUpResolution)
#include "tst_pickupresolution.moc"
