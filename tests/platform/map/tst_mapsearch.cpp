/*
 * Runs MapSearch against the local test service. SearchFixture starts that service on a free port,
 * points the search host and port settings at it, and installs a Reachability the test can switch
 * off. Each request goes out through one of MapSearch's asynchronous calls, with an asker object
 * and an Outcome's pair of handlers. Those handlers record the result or the error and count every
 * call-back, and Outcome::wait spins the event loop until the first call-back or five seconds.
 * Several tests use ScriptedReply to make the service hold, fail or garble its answer. Others
 * check parsing directly through MapSearchReply, or check answers after the asker or the search
 * has been destroyed.
 */
#include "foundation/net/ServiceSettings.h"
#include "platform/AppSettings.h"
#include "platform/Json.h"
#include "platform/Reachability.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/MapSearch.h"
#include "platform/map/MapSearchReply.h"
#include "platform/map/MapSettings.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace lantu;

namespace {

// The test flips reachable to make the network look down; it starts as true.
class SwitchedReachability final : public Reachability
{
public:
    bool isReachable() const override { return reachable; }
    bool reachable = true;
};

// The test stand-ins, the local test service on a free port and the map search settings pointing at it.
class SearchFixture final
{
public:
    SearchFixture()
    {
        // The port the service bound goes into the settings, so MapSearch connects to this
        // service.
        const quint16 port = service.listen();
        Q_ASSERT(port != 0);
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(port));
        // The fixture's own Reachability is installed for its lifetime. The destructor body clears
        // it before the member is destroyed.
        Reachability::setInstance(&reachability);
    }
    ~SearchFixture() { Reachability::setInstance(nullptr); }
    // Copies and moves are disabled because the global instance points at this object's
    // reachability member.
    Q_DISABLE_COPY_MOVE(SearchFixture)

    TestEnvironment env;
    LocalHttpService service;
    SwitchedReachability reachability;
};

template <typename Result> struct Outcome
{
    std::optional<Result> result;
    std::optional<Error> error;
    int calls = 0;

    // Both handlers capture this, so an Outcome must outlive any request using it. calls counts
    // both kinds, so a second call-back shows as 2.
    MapSearch::Handlers<Result> handlers()
    {
        return { [this](const Result& value) {
                    result = value;
                    ++calls;
                },
            [this](const Error& value) {
                error = value;
                ++calls;
            } };
    }
    bool wait()
    {
        // Returns false if no call-back arrives within 5000 ms.
        return QTest::qWaitFor([this] { return calls > 0; }, 5000);
    }
};

QGeoCoordinate onMap(double latitude, double longitude)
{
    // value() throws if the conversion gives nothing; it is only used with valid Beijing points.
    return CoordinateConversion::wgs84ToMap(QGeoCoordinate(latitude, longitude)).value();
}

QVariantMap getJson(quint16 port, const QString& pathAndQuery)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply
        = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery))));
    // The wait gives up after five seconds. readAll then returns whatever arrived, and a body that
    // does not parse gives an empty map.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(5000);
    // deleteLater acts only when control returns to the event loop, so the readAll below still
    // reads a live reply.
    reply->deleteLater();
    return Json::parseObject(reply->readAll()).value_or(QVariantMap());
}

PoiSearchResult searchPage(const PoiSearchOption& option)
{
    MapSearch search;
    QObject asker;
    Outcome<PoiSearchResult> outcome;
    // Not issued, timed out or answered with an error: each gives a default result, so the
    // caller's counts fail rather than hang.
    if (!search.poiSearchInCity(option, &asker, outcome.handlers()) || !outcome.wait() || !outcome.result)
        return {};
    return *outcome.result;
}

} // namespace

class TestMapSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The map search service and the reverse-geocoding web path answer from the same data: for a position
    // of the location service (WGS-84), the web path and the map kit (at the converted point) name the same
    // street. Places come nearest first.
    void reverseGeocodingNamesTheStreetOfTheWebPath_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("district");
        QTest::newRow("Wangfujing") << 39.9100 << 116.4109 << "王府井大街"
                                    << "东城区";
        QTest::newRow("west Chang'an avenue") << 39.9076 << 116.3850 << "西长安街"
                                              << "西城区";
        QTest::newRow("Dongsi north") << 39.9300 << 116.4181 << "东四北大街"
                                      << "东城区";
        QTest::newRow("east third ring") << 39.9200 << 116.4612 << "东三环中路"
                                         << "朝阳区";
    }
    void reverseGeocodingNamesTheStreetOfTheWebPath()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, street);
        QFETCH(QString, district);
        SearchFixture fixture;
        MapSearch search;
        QObject asker;
        Outcome<ReverseGeocodeResult> outcome;
        // The WGS-84 fix is converted first, because the map kit is asked in the map's frame.
        QVERIFY(search.reverseGeocode(onMap(latitude, longitude), &asker, outcome.handlers()));
        QVERIFY(outcome.wait());
        QVERIFY(outcome.result);
        const ReverseGeocodeResult& result = *outcome.result;
        QCOMPARE(result.addressDetail.streetName, street);
        QCOMPARE(result.addressDetail.district, district);
        QCOMPARE(result.addressDetail.city, QString("北京市"));
        QVERIFY(result.addressDetail.streetNumber.endsWith("号"));
        // The full address must hold the street followed directly by its number.
        QVERIFY(result.address.contains(street + result.addressDetail.streetNumber));
        QVERIFY(!result.poiList.isEmpty());
        // Places must be sorted by distance, nearest first, with equal distances allowed side by
        // side.
        for (qsizetype i = 1; i < result.poiList.size(); ++i)
            QVERIFY(result.poiList[i - 1].distance <= result.poiList[i].distance);

        // The web path takes longitude before latitude, six decimals each. It is sent the
        // unconverted WGS-84 position, marked by coordsys=gps.
        const QString regeo
            = QStringLiteral("/v3/geocode/regeo?location=%1,%2&extensions=all&output=json&key=%3&coordsys=gps")
                  .arg(longitude, 0, 'f', 6)
                  .arg(latitude, 0, 'f', 6)
                  .arg(ServiceSettings::kDefaultRegeoKey);
        // Both paths must name the same street and number for one place, whichever frame each was
        // given.
        const QVariantMap web = getJson(fixture.service.port(), regeo);
        const QVariantMap component = web.value("regeocode").toMap().value("addressComponent").toMap();
        QCOMPARE(component.value("streetNumber").toMap().value("street").toString(), street);
        QCOMPARE(component.value("streetNumber").toMap().value("number").toString(), result.addressDetail.streetNumber);
    }

    void reverseGeocodingFarFromTheCityIsEmpty()
    {
        SearchFixture fixture;
        MapSearch search;
        QObject asker;
        Outcome<ReverseGeocodeResult> outcome;
        // A point with no data nearby gives a result, not an error, and every part of it is empty.
        QVERIFY(search.reverseGeocode(QGeoCoordinate(30.2, 120.1), &asker, outcome.handlers()));
        QVERIFY(outcome.wait());
        QVERIFY(outcome.result);
        QVERIFY(outcome.result->address.isEmpty());
        QVERIFY(outcome.result->addressDetail.streetName.isEmpty());
        QVERIFY(outcome.result->poiList.isEmpty());
    }

    // Pages of a keyword's places follow each other without overlap; past the last page and for a keyword or
    // city without matches come pages without places, as results.
    void placeSearchByPage_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("places");
        QTest::newRow("first page") << "北京"
                                    << "地铁站" << 0 << 51 << 10;
        // The city written with its suffix finds the same 51 places as without it.
        QTest::newRow("a middle page") << "北京市"
                                       << "地铁站" << 3 << 51 << 10;
        QTest::newRow("the last page") << "北京"
                                       << "地铁站" << 5 << 51 << 1;
        QTest::newRow("past the last page") << "北京"
                                            << "地铁站" << 6 << 51 << 0;
        QTest::newRow("no such place") << "北京"
                                       << "火星基地" << 0 << 0 << 0;
        QTest::newRow("another city") << "上海"
                                      << "医院" << 0 << 0 << 0;
    }
    void placeSearchByPage()
    {
        QFETCH(QString, city);
        QFETCH(QString, keyword);
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, places);
        SearchFixture fixture;
        // Pages hold 10 places, so 51 places make (51 + 9) / 10 = 6 pages, indexed 0 to 5. Page 5
        // holds the one leftover place, and page 6 holds none but still reports the totals.
        const PoiSearchResult result = searchPage({ city, keyword, page, 10 });
        QCOMPARE(result.totalPoiNum, total);
        QCOMPARE(result.currPoiNum(), places);
        QCOMPARE(result.pageIndex, page);
        QCOMPARE(result.pageNum, (total + 9) / 10);
        for (const PoiInfo& poi : result.poiInfoList) {
            QVERIFY(poi.name.contains(keyword));
            QVERIFY(poi.coordinate.isValid());
            QVERIFY(!poi.address.isEmpty());
        }
    }

    void pagesDoNotOverlap()
    {
        SearchFixture fixture;
        QStringList seen;
        // Pages 0 to 5 must give 51 distinct names between them, so no place repeats and none is
        // skipped.
        for (int page = 0; page < 6; ++page) {
            for (const PoiInfo& poi : searchPage({ "北京", "地铁站", page, 10 }).poiInfoList) {
                QVERIFY2(!seen.contains(poi.name), qPrintable(poi.name));
                seen.append(poi.name);
            }
        }
        QCOMPARE(seen.size(), 51);
    }

    void suggestionsAndGeocoding()
    {
        SearchFixture fixture;
        MapSearch search;
        QObject asker;
        Outcome<SuggestionResult> suggestions;
        QVERIFY(search.suggestion("王府", "北京", &asker, suggestions.handlers()));
        QVERIFY(suggestions.wait());
        QVERIFY(suggestions.result);
        // Suggestions for a prefix start with a key beginning with it, and there are at most ten.
        const QStringList keys = suggestions.result->keyList;
        QVERIFY(keys.contains("王府井大街"));
        QVERIFY(keys.first().startsWith("王府"));
        QVERIFY(keys.size() <= 10);

        Outcome<GeocodeResult> street;
        // Geocoding an address and reverse geocoding the result must give back its street and
        // number.
        QVERIFY(search.geocode("王府井大街38号", "北京", &asker, street.handlers()));
        QVERIFY(street.wait());
        QVERIFY(street.result);
        Outcome<ReverseGeocodeResult> back;
        QVERIFY(search.reverseGeocode(street.result->coordinate, &asker, back.handlers()));
        QVERIFY(back.wait());
        QCOMPARE(back.result->addressDetail.streetName, QString("王府井大街"));
        QCOMPARE(back.result->addressDetail.streetNumber, QString("38号"));

        Outcome<GeocodeResult> nowhere;
        // An address that matches nothing ends in a NotFound error, not in an empty result.
        QVERIFY(search.geocode("不存在的地方", "北京", &asker, nowhere.handlers()));
        QVERIFY(nowhere.wait());
        QVERIFY(!nowhere.result);
        QCOMPARE(nowhere.error->domain, MapSearchError::kDomain);
        QCOMPARE(nowhere.error->code, qint64(MapSearchError::NotFound));
    }

    // A request that cannot go out says so at once and calls nothing back.
    void requestsThatCannotBeIssued_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("invalid point") << "point";
        QTest::newRow("blank keyword") << "keyword";
        QTest::newRow("no host configured") << "host";
        QTest::newRow("no key configured") << "key";
        QTest::newRow("network down") << "network";
        QTest::newRow("no asker") << "asker";
    }
    void requestsThatCannotBeIssued()
    {
        QFETCH(QString, failure);
        SearchFixture fixture;
        // Each row breaks one precondition, and the other rows leave the fixture's working setup
        // in place.
        if (failure == "host")
            AppSettings::setOverride(MapSettings::kSearchHostKey, QString());
        if (failure == "key")
            AppSettings::setOverride(MapSettings::kSearchKeyKey, QString());
        fixture.reachability.reachable = failure != "network";
        MapSearch search;
        auto asker = std::make_unique<QObject>();
        Outcome<ReverseGeocodeResult> reverse;
        Outcome<PoiSearchResult> places;
        // A default QGeoCoordinate is invalid.
        const QGeoCoordinate point = failure == "point" ? QGeoCoordinate() : QGeoCoordinate(39.915, 116.404);
        QObject* askedBy = failure == "asker" ? nullptr : asker.get();
        // The keyword row sends a keyword of blanks; every other row tries a reverse geocode.
        const bool issued = failure == "keyword"
            ? search.poiSearchInCity({ "北京", "   ", 0, 10 }, askedBy, places.handlers())
            : search.reverseGeocode(point, askedBy, reverse.handlers());
        // A refused request leaves nothing pending. The short wait gives any stray call-back time
        // to arrive, and the service log shows that no request reached it.
        QVERIFY(!issued);
        QCOMPARE(search.pendingCount(), 0);
        QTest::qWait(50);
        QCOMPARE(reverse.calls + places.calls, 0);
        QVERIFY(fixture.service.received().isEmpty());
    }

    // Failures end in the error call-back with their kind: a service that does not answer (after the time-out),
    // an HTTP error, an answer that is not the service's, a refused key, no one listening.
    void failures_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<qint64>("code");
        QTest::newRow("does not answer") << "silent" << qint64(MapSearchError::TimedOut);
        QTest::newRow("server error") << "500" << qint64(MapSearchError::Network);
        QTest::newRow("not the service's answer") << "garbage" << qint64(MapSearchError::BadReply);
        QTest::newRow("answer without its result") << "noresult" << qint64(MapSearchError::BadReply);
        QTest::newRow("refused") << "refused" << qint64(MapSearchError::Refused);
        QTest::newRow("nobody listens") << "closed" << qint64(MapSearchError::Network);
    }
    void failures()
    {
        QFETCH(QString, service);
        QFETCH(qint64, code);
        SearchFixture fixture;
        ScriptedReply silent = ScriptedReply::raw("{}", "application/json");
        // hold keeps the request unanswered at the service, so only the time-out can end it.
        silent.hold = true;
        if (service == "silent")
            fixture.service.setMapSearchReply(silent);
        if (service == "500")
            fixture.service.setMapSearchReply(ScriptedReply::raw("oops", "text/plain", 500));
        if (service == "garbage")
            fixture.service.setMapSearchReply(ScriptedReply::raw("<html>", "text/html"));
        if (service == "noresult")
            fixture.service.setMapSearchReply(ScriptedReply::raw("{\"status\":0}", "application/json"));
        if (service == "refused") {
            fixture.service.setMapSearchReply(ScriptedReply::raw(
                MapSearchReply::answer(MapSearchReply::KeyRefused, QStringLiteral("key refused")), "application/json"));
        }
        // Listening and then closing leaves a local port on which nothing listens any more.
        QTcpServer closed;
        if (service == "closed") {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(closed.serverPort()));
            closed.close();
        }
        MapSearch search;
        QObject asker;
        Outcome<ReverseGeocodeResult> outcome;
        QVERIFY(search.reverseGeocode(QGeoCoordinate(39.915, 116.404), &asker, outcome.handlers()));
        // The time-out runs on the test scheduler, not the clock. One millisecond short, nothing
        // is called back. The last millisecond fires it as TimedOut.
        if (service == "silent") {
            QTRY_COMPARE(fixture.service.heldCount(), 1);
            fixture.env.scheduler().advance(MapSearch::kTimeoutMs - 1);
            QTest::qWait(20);
            QCOMPARE(outcome.calls, 0);
            fixture.env.scheduler().advance(1);
        }
        QVERIFY(outcome.wait());
        QCOMPARE(outcome.calls, 1);
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.error->domain, MapSearchError::kDomain);
        QCOMPARE(outcome.error->code, code);
        if (service == "500")
            QCOMPARE(outcome.error->userInfo.value("httpStatus"), QVariant(500));
        // A finished request, failed or not, leaves the pending list.
        QCOMPARE(search.pendingCount(), 0);
    }

    // A place's distance from the service is kept when it is a distance on the earth and is unknown (0)
    // otherwise, so writing the place back in the service's form keeps it in whole metres.
    void placeDistancesStayInRange_data()
    {
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<double>("read");
        QTest::newRow("metres") << QVariant(35) << 35.0;
        QTest::newRow("fraction") << QVariant(12.6) << 12.6;
        QTest::newRow("around the earth") << QVariant(4.0e7) << 4.0e7;
        // Negatives, anything above 1e9 and text all read as 0. 1e9 itself is still kept.
        QTest::newRow("negative") << QVariant(-5) << 0.0;
        QTest::newRow("at the bound") << QVariant(1e9) << 1e9;
        QTest::newRow("beyond the bound") << QVariant(1e9 + 1) << 0.0;
        QTest::newRow("beyond any integer") << QVariant(3.2e40) << 0.0;
        QTest::newRow("text") << QVariant("35") << 0.0;
    }
    void placeDistancesStayInRange()
    {
        QFETCH(QVariant, sent);
        QFETCH(double, read);
        const QVariantMap place { { "name", "天安门" },
            { "location", QVariantMap { { "lat", 39.9087 }, { "lng", 116.3975 } } }, { "distance", sent } };
        const QVariantMap result { { "location", place.value("location") }, { "pois", QVariantList { place } } };
        const std::optional<ReverseGeocodeResult> reverse = MapSearchReply::reverseGeocode(result);
        QVERIFY(reverse);
        QCOMPARE(reverse->poiList.size(), 1);
        QCOMPARE(reverse->poiList.constFirst().distance, read);

        // Written back, the distance is rounded to whole metres: 12.6 comes back as 13, and 35
        // stays 35.
        const QVariantMap written = MapSearchReply::poi(reverse->poiList.constFirst());
        const std::optional<ReverseGeocodeResult> again = MapSearchReply::reverseGeocode(
            { { "location", place.value("location") }, { "pois", QVariantList { written } } });
        QVERIFY(again);
        QCOMPARE(again->poiList.constFirst().distance, double(qRound(read)));
    }

    // An answer whose asker has gone, or whose search has gone, reaches no one.
    void answersForGoneAskersReachNoOne()
    {
        SearchFixture fixture;
        // Every search request is held, so both requests below stay unanswered until release.
        ScriptedReply held = ScriptedReply::raw({}, "application/json");
        held.hold = true;
        fixture.service.setMapSearchReply(held);
        MapSearch search;
        auto asker = std::make_unique<QObject>();
        Outcome<ReverseGeocodeResult> orphan;
        QVERIFY(search.reverseGeocode(QGeoCoordinate(39.915, 116.404), asker.get(), orphan.handlers()));
        auto dropped = std::make_unique<MapSearch>();
        QObject stays;
        Outcome<ReverseGeocodeResult> lost;
        // This second search is destroyed while its request is still in flight.
        QVERIFY(dropped->reverseGeocode(QGeoCoordinate(39.915, 116.404), &stays, lost.handlers()));
        // Both requests must reach the service before either side goes away.
        QTRY_COMPARE(fixture.service.heldCount(), 2);

        // The asker of the first request and the whole second search are gone before the answers
        // are let out.
        asker.reset();
        dropped.reset();
        fixture.service.releaseHeld();
        // The surviving search drops its request once its answer arrives. The wait that follows
        // shows that neither handler was ever called.
        QTRY_COMPARE(search.pendingCount(), 0);
        QTest::qWait(50);
        QCOMPARE(orphan.calls, 0);
        QCOMPARE(lost.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestMapSearch)
#include "tst_mapsearch.moc"
