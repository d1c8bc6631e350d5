/*
 * Tests the home screen's state helpers without a GUI: when to ask for nearby taxis and how their
 * answers are read, the order, timing and start rules of the ticker together with parsing of its
 * texts and advertisement pages, and the client configuration store. Most checks pair a _data
 * table with a slot that fetches one row and compares a static helper's result. The run helper
 * drives one TickerSequence for a given number of steps and turns each step into a short token, so
 * a whole sequence compares as a single list. The configuration test uses TestEnvironment to
 * inspect stored defaults and to restart, which shows that a received configuration persists.
 */
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "ride/ClientConfigStore.h"
#include "ride/NearbyTaxiState.h"
#include "ride/TickerSequence.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

// Registering CityChange as a metatype lets QTest::addColumn use it as a column type in
// cityChanges_data.
Q_DECLARE_METATYPE(ClientConfigStore::CityChange)

namespace {

// Fixed reference position that the taxi tests ask from and measure distances against.
const QGeoCoordinate kWangfujing(39.9139, 116.4103);

// The items of a ticker in short form: "A1" the first advertisement, "T2" the second text.
QStringList run(TickerSequence& ticker, int advertisements, int texts, int steps)
{
    // Tokens: "A" or "T", then the 1-based index, plus "!" when the item is marked as the first
    // text; "-" marks a step where next returned nothing.
    QStringList shown;
    for (int step = 0; step < steps; ++step) {
        const std::optional<TickerSequence::Item> item = ticker.next(advertisements, texts);
        // An empty result still consumes a step, so the list always has exactly steps entries and
        // a stalled ticker shows up as trailing dashes.
        if (!item) {
            shown.append("-");
            continue;
        }
        // Worked: a text item with index 0 and firstText set becomes "T1!".
        shown.append(QString(item->advertisement ? "A%1" : "T%1").arg(item->index + 1) + (item->firstText ? "!" : ""));
    }
    return shown;
}

} // namespace

class TestHomeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nearbyTaxis()
    {
        NearbyTaxiState taxis;
        // hasPosition rejects both the origin and a point with longitude 0.1.
        QVERIFY(!NearbyTaxiState::hasPosition({ 0, 0 }));
        QVERIFY(!NearbyTaxiState::hasPosition({ 39.9, 0.1 }));
        QVERIFY(taxis.isDue(kWangfujing));
        taxis.asked(kWangfujing);
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusInFlight);
        taxis.answered();
        // After an answer, a move of 900 m east is not yet due but 1001 m is, so the re-ask
        // distance lies between the two.
        QVERIFY(!taxis.isDue(kWangfujing.atDistanceAndAzimuth(900, 90)));
        QVERIFY(taxis.isDue(kWangfujing.atDistanceAndAzimuth(1001, 90)));
        QVERIFY(!taxis.networkFailure());
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusAnswered);
        // A second asked() after the answer reports a network failure and drops back to idle,
        // which makes the same position due again.
        taxis.asked(kWangfujing);
        QVERIFY(taxis.networkFailure());
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusIdle);
        QVERIFY(taxis.isDue(kWangfujing));
        // failed() while already idle leaves the status idle.
        taxis.failed();
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusIdle);
    }

    // Entries that are not a pair of numbers naming a point are left out, never drawn at (0, 0).
    void nearbyTaxiAnswers_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("taxis");
        const QVariantMap good { { "lat", 39.91 }, { "lng", 116.41 } };
        // Integer coordinates count as numbers just as doubles do, so this entry is kept.
        const QVariantMap whole { { "lat", qlonglong(40) }, { "lng", qlonglong(117) } };
        QTest::newRow("two taxis") << QVariant(QVariantMap { { "dripos", QVariantList { good, whole } } }) << 2;
        QTest::newRow("empty list") << QVariant(QVariantMap { { "dripos", QVariantList() } }) << 0;
        QTest::newRow("no list") << QVariant(QVariantMap()) << 0;
        QTest::newRow("not a dictionary") << QVariant("taxis") << 0;
        // Coordinates given as text are rejected even when they read as numbers.
        QTest::newRow("texts") << QVariant(
            QVariantMap { { "dripos", QVariantList { good, QVariantMap { { "lat", "39.9" }, { "lng", "116.4" } } } } })
                               << 1;
        QTest::newRow("one number missing")
            << QVariant(QVariantMap { { "dripos", QVariantList { good, QVariantMap { { "lat", 39.9 } } } } }) << 1;
        QTest::newRow("a null") << QVariant(QVariantMap { { "dripos",
            QVariantList { QVariantMap { { "lat", QVariant::fromValue(nullptr) }, { "lng", 116.4 } }, good } } })
                                << 1;
        // A latitude of 391 is not a point, and the bare string "x" is not a dictionary; only good
        // survives.
        QTest::newRow("not a point") << QVariant(QVariantMap {
            { "dripos", QVariantList { QVariantMap { { "lat", 391.0 }, { "lng", 116.4 } }, "x", good } } })
                                     << 1;
    }

    void nearbyTaxiAnswers()
    {
        QFETCH(QVariant, result);
        QFETCH(int, taxis);
        const QList<QGeoCoordinate> drivers = NearbyTaxiState::driversOf(result);
        QCOMPARE(drivers.size(), taxis);
        // Every kept driver lies north of 39 and east of 116, so no rejected entry slipped through
        // as (0, 0).
        for (const QGeoCoordinate& driver : drivers)
            QVERIFY(driver.latitude() > 39 && driver.longitude() > 116);
    }

    void tickerOrder_data()
    {
        QTest::addColumn<int>("advertisements");
        QTest::addColumn<int>("texts");
        QTest::addColumn<QStringList>("items");
        // Advertisements come before texts, the first text of each round is marked with "!", and
        // the round then repeats from A1.
        QTest::newRow("advertisements first, round again")
            << 2 << 2 << QStringList { "A1", "A2", "T1!", "T2", "A1", "A2" };
        QTest::newRow("texts only") << 0 << 2 << QStringList { "T1!", "T2", "T1!" };
        // With a single text and no advertisements, next returns nothing after the first showing
        // instead of repeating it.
        QTest::newRow("a single item is shown once") << 0 << 1 << QStringList { "T1!", "-", "-" };
        QTest::newRow("nothing") << 0 << 0 << QStringList { "-", "-" };
    }

    void tickerOrder()
    {
        QFETCH(int, advertisements);
        QFETCH(int, texts);
        QFETCH(QStringList, items);
        TickerSequence ticker;
        QCOMPARE(run(ticker, advertisements, texts, int(items.size())), items);
    }

    void fewerTextsStartAgain()
    {
        TickerSequence ticker;
        // A round of one advertisement and three texts; afterwards no advertisement is current
        // because a text was shown last.
        QCOMPARE(run(ticker, 1, 3, 4), (QStringList { "A1", "T1!", "T2", "T3" }));
        QCOMPARE(ticker.currentAdvertisement(1), std::nullopt);
        // When the text list shrinks to one, the sequence restarts at A1 rather than continuing
        // from the old text position.
        QCOMPARE(run(ticker, 1, 1, 2), (QStringList { "A1", "T1!" }));
        QCOMPARE(run(ticker, 1, 1, 1), QStringList { "A1" });
        // After A1 is shown, advertisement index 0 is current.
        QCOMPARE(ticker.currentAdvertisement(1), std::optional(0));
    }

    // Each item stays for its slide and its time: advertisements for their interval, texts for 4 seconds.
    void tickerDwell()
    {
        const QVariantList advertisements { QVariantMap { { "advdesc", "新春特惠" }, { "interval", 5 } },
            QVariantMap { { "advdesc", "新用户立减" }, { "interval", 3.0 } } };
        TickerSequence ticker;
        QList<qint64> stays;
        for (int step = 0; step < 5; ++step) {
            const std::optional<TickerSequence::Item> item = ticker.next(int(advertisements.size()), 2);
            QVERIFY(item);
            // Each next that returns an item leaves a slide marked as running, and slideEnded
            // clears it before the following step.
            QVERIFY(ticker.isScollerAd());
            // Worked: A1 stays 700 + 5000 = 5700, A2 700 + 3000 = 3700, each text 700 + 4000 =
            // 4700, then A1 again; the 700 is kSlideMs as implied by these totals.
            stays.append(TickerSequence::kSlideMs + TickerSequence::dwellMs(*item, advertisements));
            ticker.slideEnded();
        }
        QCOMPARE(stays, (QList<qint64> { 5700, 3700, 4700, 4700, 5700 }));
    }

    void advertisementIntervals_data()
    {
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<qint64>("ms");
        // Integer and fractional seconds convert to milliseconds. A missing value, text, null,
        // zero or a negative interval falls back to 4000 ms, and a huge value is capped at one
        // day, 86,400,000 ms.
        QTest::newRow("5 seconds") << QVariant(5) << qint64(5000);
        QTest::newRow("2.5 seconds") << QVariant(2.5) << qint64(2500);
        QTest::newRow("missing") << QVariant() << qint64(4000);
        QTest::newRow("a text") << QVariant("5") << qint64(4000);
        QTest::newRow("null") << QVariant::fromValue(nullptr) << qint64(4000);
        QTest::newRow("0") << QVariant(0) << qint64(4000);
        QTest::newRow("negative") << QVariant(-3.5) << qint64(4000);
        QTest::newRow("beyond a day") << QVariant(1e300) << qint64(86'400'000);
    }

    void advertisementIntervals()
    {
        QFETCH(QVariant, interval);
        QFETCH(qint64, ms);
        QCOMPARE(TickerSequence::intervalMs(interval), ms);
    }

    // A step that finds both lists empty leaves no slide running and nothing shown, so the texts that come
    // next move again, even a single one.
    void anEmptyTickerDoesNotFreeze()
    {
        TickerSequence ticker;
        // Sequence: show a text, end its slide, then step with both lists empty, which must return
        // nothing and leave no slide marked as running.
        QVERIFY(ticker.next(0, 2));
        ticker.slideEnded();
        QVERIFY(!ticker.next(0, 0));
        QVERIFY(!ticker.isScollerAd());
        // Because no slide is left running, a single new text may start and is shown from index 0.
        QVERIFY(ticker.canStart(0, { "附近有5辆空车" }));
        const std::optional<TickerSequence::Item> item = ticker.next(0, 1);
        QVERIFY(item);
        QCOMPARE(item->index, 0);
    }

    void tickerStarts_data()
    {
        QTest::addColumn<int>("advertisements");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("sliding");
        QTest::addColumn<bool>("starts");
        // No content, or only the set-up text, does not start; the set-up text with an
        // advertisement, a real text, or an advertisement alone does; a slide in progress blocks
        // starting.
        QTest::newRow("nothing") << 0 << QStringList() << false << false;
        QTest::newRow("only the set-up text") << 0 << QStringList { TickerSequence::kSetUpText } << false << false;
        QTest::newRow("the set-up text and an advertisement")
            << 1 << QStringList { TickerSequence::kSetUpText } << false << true;
        QTest::newRow("texts") << 0 << QStringList { "附近有5辆空车" } << false << true;
        QTest::newRow("an advertisement") << 1 << QStringList() << false << true;
        QTest::newRow("during a slide") << 1 << QStringList { "附近有5辆空车" } << true << false;
    }

    void tickerStarts()
    {
        QFETCH(int, advertisements);
        QFETCH(QStringList, texts);
        QFETCH(bool, sliding);
        QFETCH(bool, starts);
        TickerSequence ticker;
        // next(1, 1) returns an item and leaves a slide running, which is the blocking condition
        // the "during a slide" row needs.
        if (sliding)
            QVERIFY(ticker.next(1, 1));
        QCOMPARE(ticker.canStart(advertisements, texts), starts);
        // stopped() clears any running slide, so afterwards one advertisement is always enough to
        // start.
        ticker.stopped();
        QVERIFY(ticker.canStart(1, {}));
    }

    void tickerTexts_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QVariant>("texts");
        // textsOf keeps only the string entries of a list and drops numbers and dictionaries; a
        // dictionary or absent value gives no result at all.
        QTest::newRow("texts") << QVariant(QVariantList { "附近有5辆空车", "平均2分钟应答" })
                               << QVariant(QStringList { "附近有5辆空车", "平均2分钟应答" });
        QTest::newRow("empty") << QVariant(QVariantList()) << QVariant(QStringList());
        QTest::newRow("only texts count") << QVariant(QVariantList { 5, "附近有5辆空车", QVariantMap() })
                                          << QVariant(QStringList { "附近有5辆空车" });
        QTest::newRow("a dictionary") << QVariant(QVariantMap()) << QVariant();
        QTest::newRow("absent") << QVariant() << QVariant();
    }

    void tickerTexts()
    {
        QFETCH(QVariant, result);
        QFETCH(QVariant, texts);
        const std::optional<QStringList> read = TickerSequence::textsOf(result);
        // An invalid QVariant in the texts column means textsOf must return nullopt, as opposed to
        // an empty list.
        QCOMPARE(read.has_value(), texts.isValid());
        if (read)
            QCOMPARE(*read, texts.toStringList());
    }

    void advertisementPages_data()
    {
        QTest::addColumn<QVariant>("advurl");
        QTest::addColumn<bool>("opens");
        // Only http or https links with a host open, with the scheme matched regardless of case;
        // other schemes, a missing host, an empty or missing link and a non-string value give no
        // page.
        QTest::newRow("http") << QVariant("http://127.0.0.1:8080/taxi/web/ad/101.htm") << true;
        QTest::newRow("https") << QVariant("HTTPS://example.com/promo?id=3") << true;
        QTest::newRow("javascript") << QVariant("javascript:alert(1)") << false;
        QTest::newRow("file") << QVariant("file:///etc/passwd") << false;
        QTest::newRow("another app") << QVariant("weixin://dl/business") << false;
        QTest::newRow("no host") << QVariant("http:///path") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("a number") << QVariant(42) << false;
    }

    void advertisementPages()
    {
        QFETCH(QVariant, advurl);
        QFETCH(bool, opens);
        QVariantMap advertisement { { "advdesc", "新春特惠" } };
        // The "missing" row leaves out the advurl key entirely, which differs from the
        // empty-string row.
        if (advurl.isValid())
            advertisement.insert("advurl", advurl);
        QCOMPARE(TickerSequence::pageOf(advertisement).has_value(), opens);
    }

    void clientConfiguration()
    {
        TestEnvironment env;
        // With nothing stored, reading returns built-in defaults, and the next check shows that
        // reading them writes nothing under the store key.
        const QVariantMap defaults = ClientConfigStore::getClientConfig(std::nullopt);
        QCOMPARE(defaults.value("penb"), QVariant("1"));
        QCOMPARE(defaults.value("cpenb"), QVariant("0"));
        QCOMPARE(defaults.value("money"), QVariant("5"));
        QCOMPARE(defaults.value("ptitle"), QVariant("小费金额"));
        QVERIFY(!env.defaults().contains(ClientConfigStore::kStoreKey));

        const QVariantMap received { { "penb", "0" }, { "warntip", "高峰期加价更快" } };
        // A received dictionary is returned as given; after a restart, reading without one returns
        // it, so it was stored.
        QCOMPARE(ClientConfigStore::getClientConfig(received), received);
        env.restart();
        QCOMPARE(ClientConfigStore::getClientConfig(std::nullopt), received);
    }

    // Only a dictionary the preferences can hold replaces the configuration held.
    void receivedConfigurations_data()
    {
        // Wraps the string "deep" in depth dictionaries under the key "in"; depth kMaxDepth - 1 is
        // accepted while kMaxDepth and 300 are refused.
        const auto nested = [](int depth) {
            QVariant value = QStringLiteral("deep");
            for (int level = 0; level < depth; ++level)
                value = QVariantMap { { "in", value } };
            return value;
        };
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a dictionary") << QVariant(QVariantMap { { "penb", "0" } }) << true;
        QTest::newRow("an empty dictionary") << QVariant(QVariantMap()) << true;
        QTest::newRow("a list") << QVariant(QVariantList { "penb" }) << false;
        QTest::newRow("a text") << QVariant("penb") << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("as deep as the preferences hold") << nested(PropertyList::kMaxDepth - 1) << true;
        QTest::newRow("one deeper") << nested(PropertyList::kMaxDepth) << false;
        QTest::newRow("300 levels") << nested(300) << false;
    }

    void receivedConfigurations()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, taken);
        QCOMPARE(ClientConfigStore::configurationOf(result).has_value(), taken);
    }

    void cityChanges_data()
    {
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<ClientConfigStore::CityChange>("change");
        using C = ClientConfigStore::CityChange;
        // An empty reported city is ignored even with a current city; no current city gives First;
        // an equal name gives Same and a different one gives Changed.
        QTest::newRow("empty is ignored") << QVariant("北京市") << "" << C::Ignored;
        QTest::newRow("first") << QVariant() << "北京市" << C::First;
        QTest::newRow("same") << QVariant("北京市") << "北京市" << C::Same;
        QTest::newRow("another") << QVariant("北京市") << "杭州市" << C::Changed;
    }

    void cityChanges()
    {
        QFETCH(QVariant, current);
        QFETCH(QString, reported);
        QFETCH(ClientConfigStore::CityChange, change);
        // An invalid current value means no city is known yet and is passed as nullopt.
        const std::optional<QString> city = current.isValid() ? std::optional(current.toString()) : std::nullopt;
        QCOMPARE(ClientConfigStore::cityChange(city, reported), change);
    }
};

QTEST_GUILESS_MAIN(TestHomeState)
#include "tst_homestate.moc"
