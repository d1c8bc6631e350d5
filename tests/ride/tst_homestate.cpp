#include "platform/UserDefaults.h"
#include "ride/ClientConfigStore.h"
#include "ride/NearbyTaxiState.h"
#include "ride/TickerSequence.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace lantu;

Q_DECLARE_METATYPE(ClientConfigStore::CityChange)

namespace {

const QGeoCoordinate kWangfujing(39.9139, 116.4103);

// The items of a ticker in short form: "A1" the first advertisement, "T2" the second text.
QStringList run(TickerSequence& ticker, int advertisements, int texts, int steps)
{
    QStringList shown;
    for (int step = 0; step < steps; ++step) {
        const std::optional<TickerSequence::Item> item = ticker.next(advertisements, texts);
        if (!item) {
            shown.append("-");
            continue;
        }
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
        QVERIFY(!NearbyTaxiState::hasPosition({ 0, 0 }));
        QVERIFY(!NearbyTaxiState::hasPosition({ 39.9, 0.1 }));
        QVERIFY(taxis.isDue(kWangfujing));
        taxis.asked(kWangfujing);
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusInFlight);
        taxis.answered();
        QVERIFY(!taxis.isDue(kWangfujing.atDistanceAndAzimuth(900, 90)));
        QVERIFY(taxis.isDue(kWangfujing.atDistanceAndAzimuth(1001, 90)));
        QVERIFY(!taxis.networkFailure());
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusAnswered);
        taxis.asked(kWangfujing);
        QVERIFY(taxis.networkFailure());
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusIdle);
        QVERIFY(taxis.isDue(kWangfujing));
        taxis.failed();
        QCOMPARE(taxis.status(), NearbyTaxiState::StatusIdle);
    }

    void tickerOrder_data()
    {
        QTest::addColumn<int>("advertisements");
        QTest::addColumn<int>("texts");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("advertisements first, round again")
            << 2 << 2 << QStringList { "A1", "A2", "T1!", "T2", "A1", "A2" };
        QTest::newRow("texts only") << 0 << 2 << QStringList { "T1!", "T2", "T1!" };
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
        QCOMPARE(run(ticker, 1, 3, 4), (QStringList { "A1", "T1!", "T2", "T3" }));
        QCOMPARE(ticker.currentAdvertisement(1), std::nullopt);
        QCOMPARE(run(ticker, 1, 1, 2), (QStringList { "A1", "T1!" }));
        QCOMPARE(run(ticker, 1, 1, 1), QStringList { "A1" });
        QCOMPARE(ticker.currentAdvertisement(1), std::optional(0));
    }

    void clientConfiguration()
    {
        TestEnvironment env;
        const QVariantMap defaults = ClientConfigStore::getClientConfig(std::nullopt);
        QCOMPARE(defaults.value("penb"), QVariant("1"));
        QCOMPARE(defaults.value("cpenb"), QVariant("0"));
        QCOMPARE(defaults.value("money"), QVariant("5"));
        QCOMPARE(defaults.value("ptitle"), QVariant("小费金额"));
        QVERIFY(!env.defaults().contains(ClientConfigStore::kStoreKey));

        const QVariantMap received { { "penb", "0" }, { "warntip", "高峰期加价更快" } };
        QCOMPARE(ClientConfigStore::getClientConfig(received), received);
        env.restart();
        QCOMPARE(ClientConfigStore::getClientConfig(std::nullopt), received);
    }

    void cityChanges_data()
    {
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<ClientConfigStore::CityChange>("change");
        using C = ClientConfigStore::CityChange;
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
        const std::optional<QString> city = current.isValid() ? std::optional(current.toString()) : std::nullopt;
        QCOMPARE(ClientConfigStore::cityChange(city, reported), change);
    }
};

QTEST_GUILESS_MAIN(TestHomeState)
#include "tst_homestate.moc"
