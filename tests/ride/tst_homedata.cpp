#include "foundation/AdvManager.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "promo/AdViewController.h"
#include "ride/ClientConfigStore.h"
#include "ride/HomeViewController.h"
#include "tests/ride/HomeFixture.h"
#include "tools/localservice/ScriptedReply.h"

#include <QTest>

using namespace lantu;
using namespace lantu::hometest;

namespace {

constexpr int kWaitMs = 5000;

// The ticker line on show (at the strip's top) and whether its "详情" mark shows with it.
QString tickerLine(HomeViewController* home)
{
    for (Label* label : { home->infoLabel1(), home->infoLabel2() }) {
        if (label->y() == 0)
            return label->text();
    }
    return QString();
}

bool detailShown(HomeViewController* home)
{
    const bool first = home->infoLabel1()->y() == 0;
    Label* detail = first ? home->infoDetailLabel1() : home->infoDetailLabel2();
    return !detail->isHidden() && detail->y() == 0;
}

// The taxi markers the map shows within its bounds.
int taxisInView(HomeViewController* home)
{
    MapView* map = home->mapView();
    const QRectF bounds(QPointF(), QSizeF(map->size()));
    int count = 0;
    for (MapPinView* view : map->annotationViews()) {
        const MapAnnotation* annotation = view->annotation();
        if (annotation != home->userAnnotation() && !view->isHidden()
            && bounds.contains(map->convertCoordinateToPoint(annotation->coordinate())))
            ++count;
    }
    return count;
}

QVariantMap advertisement(int id, const QString& text, const QVariant& interval, const QString& url)
{
    return { { "advid", id }, { "advdesc", text }, { "interval", interval }, { "advurl", url } };
}

ScriptedReply advertisementsReply(const QVariantList& ads)
{
    return ScriptedReply::code(ServiceCommand::GetAdHome, 0, QString(), QVariantMap { { "advinfo", ads } });
}

ScriptedReply textsReply(const QVariantList& texts)
{
    return ScriptedReply::code(ServiceCommand::GetInfoTextBeforePub, 0, QString(), texts);
}

} // namespace

// The home screen's data from the service: the taxis on its map, the ticker's texts and advertisements, and
// the city's configuration, each through the local test service.
class TestHomeData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A known position asks for the taxis and the ticker's texts at once; the taxis of the answer are on the
    // map beside the own-position marker, and the texts move in the ticker.
    void taxisAndTextsAroundThePassenger()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        const ReceivedRequest asked
            = f.service.service().receivedCommand(ServiceCommand::GetNearbyDriversBefore).first();
        QCOMPARE(asked.params.value("lat").toDouble(), onMap(kBeijing).latitude());
        QVERIFY(home->driversLocationList().size() >= 4);
        const QList<MapAnnotation*> onTheMap = home->mapView()->annotations();
        QVERIFY(onTheMap.contains(home->userAnnotation()));
        QCOMPARE(onTheMap.size(), home->driversLocationList().size() + 1);
        for (const QGeoCoordinate& taxi : home->driversLocationList())
            QVERIFY(taxi.distanceTo(onMap(kBeijing)) < 1500);

        QTRY_COMPARE_WITH_TIMEOUT(home->marrDriverInfo().size(), 2, kWaitMs);
        f.clock().advance(TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), home->marrDriverInfo().first());
        QVERIFY(!detailShown(home));
    }

    // The taxis, and with them the ticker's texts, are asked for again only once the passenger is more than
    // 1000 metres from where they were last asked for; until then the map keeps the last answer's taxis.
    // After a far move every taxi of the new answer shows on the map around the passenger.
    void taxisFollowOnlyAFarMove_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("asked");
        QTest::newRow("900 m") << 900.0 << 1;
        QTest::newRow("1100 m") << 1100.0 << 2;
    }

    void taxisFollowOnlyAFarMove()
    {
        QFETCH(double, metres);
        QFETCH(int, asked);
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        const QList<QGeoCoordinate> first = home->driversLocationList();
        QCOMPARE(taxisInView(home), first.size());
        f.fix(kBeijing.atDistanceAndAzimuth(metres, 0));
        f.clock().advance(HomeViewController::kTaxiRequestMs);
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        f.clock().advance(HomeViewController::kZoomAfterTaxisMs);
        QCOMPARE(f.received(ServiceCommand::GetNearbyDriversBefore), asked);
        QCOMPARE(f.received(ServiceCommand::GetInfoTextBeforePub), asked);
        QCOMPARE(home->driversLocationList() == first, asked == 1);
        if (asked == 2)
            QCOMPARE(taxisInView(home), home->driversLocationList().size());
    }

    // Shown again (a screen pushed over it goes, a ride ends), the home screen asks for the taxis and the
    // ticker's texts around the passenger: after a walk too short to ask on its own, the map's taxis stand
    // around the passenger again, as many as the ticker counts.
    void showingAgainAsksForTheTaxisThere()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        f.clock().advance(HomeViewController::kZoomAfterTaxisMs + HomeViewController::kZoomCompleteMs + 1000);
        const QList<QGeoCoordinate> first = home->driversLocationList();
        const QGeoCoordinate walked = kBeijing.atDistanceAndAzimuth(900, 0);
        f.fix(walked);
        f.clock().advance(HomeViewController::kTaxiRequestMs);
        QCOMPARE(f.received(ServiceCommand::GetNearbyDriversBefore), 1);

        NavigationController* navigation = home->navigationController();
        navigation->pushViewControllerAnimated(new BaseViewController, false);
        f.clock().advance(1000);
        navigation->popViewControllerAnimated(false);
        f.clock().advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::GetNearbyDriversBefore), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        QCOMPARE(f.received(ServiceCommand::GetInfoTextBeforePub), 2);
        const QList<QGeoCoordinate> taxis = home->driversLocationList();
        QVERIFY(!taxis.isEmpty() && taxis != first);
        for (const QGeoCoordinate& taxi : taxis)
            QVERIFY(taxi.distanceTo(onMap(walked)) < 1500);
        f.clock().advance(1000);
        QCOMPARE(taxisInView(home), taxis.size());
        QTRY_VERIFY_WITH_TIMEOUT(
            home->marrDriverInfo().contains(QStringLiteral("您附近有%1辆空车").arg(taxis.size())), kWaitMs);
    }

    // The passenger walks while another screen covers home (a ride), when home's own position fixes stop. Shown
    // again, home asks at once at the position it kept; the first fix after that tells where the passenger
    // is now. When it moves the pin, the taxis and the ticker's texts are asked for at the pin however short
    // the walk, and the map shows them around it; when it does not, the first answer stands. A later fix
    // asks only from 1000 metres on.
    void aWalkUnderAnotherScreen_data()
    {
        QTest::addColumn<double>("walked");
        QTest::addColumn<int>("askedAtThePin");
        QTest::newRow("400 m") << 400.0 << 3;
        QTest::newRow("20 m") << 20.0 << 2;
    }

    void aWalkUnderAnotherScreen()
    {
        QFETCH(double, walked);
        QFETCH(int, askedAtThePin);
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        f.clock().advance(HomeViewController::kZoomAfterTaxisMs + HomeViewController::kZoomCompleteMs + 1000);

        NavigationController* navigation = home->navigationController();
        navigation->pushViewControllerAnimated(new BaseViewController, false);
        f.clock().advance(1000);
        navigation->popViewControllerAnimated(false);
        f.clock().advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        QCOMPARE(f.received(ServiceCommand::GetNearbyDriversBefore), 2);
        const QGeoCoordinate here = kBeijing.atDistanceAndAzimuth(walked, 0);
        f.fix(here);
        f.clock().advance(HomeViewController::kTaxiRequestMs + 1000);
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::GetNearbyDriversBefore), askedAtThePin, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        QCOMPARE(f.received(ServiceCommand::GetInfoTextBeforePub), askedAtThePin);
        const QGeoCoordinate pin = home->mapView()->centerCoordinate();
        QVERIFY(pin.distanceTo(onMap(here)) < 60);
        const ReceivedRequest asked
            = f.service.service().receivedCommand(ServiceCommand::GetNearbyDriversBefore).constLast();
        QVERIFY(
            QGeoCoordinate(asked.params.value("lat").toDouble(), asked.params.value("lng").toDouble()).distanceTo(pin)
            < 60);
        const QList<QGeoCoordinate> taxis = home->driversLocationList();
        QCOMPARE(taxisInView(home), taxis.size());
        QTRY_VERIFY_WITH_TIMEOUT(
            home->marrDriverInfo().contains(QStringLiteral("您附近有%1辆空车").arg(taxis.size())), kWaitMs);

        f.fix(here.atDistanceAndAzimuth(900, 0));
        f.clock().advance(HomeViewController::kTaxiRequestMs + 1000);
        QCOMPARE(f.received(ServiceCommand::GetNearbyDriversBefore), askedAtThePin);
    }

    // Shown again, home asks for the taxis at the position it kept and, once a fix moves the pin, at the pin.
    // When the answer for the kept position comes last, it is left out: the map and the ticker keep the taxis
    // around the pin.
    void aLateAnswerForAnEarlierPlaceIsLeftOut()
    {
        auto asked = std::make_shared<int>(0);
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        f.clock().advance(HomeViewController::kZoomAfterTaxisMs + HomeViewController::kZoomCompleteMs + 1000);
        // Two taxis beside each place asked about; the answer for the kept position waits until released.
        f.service.service().setReplyMaker(
            ServiceCommand::GetNearbyDriversBefore, [asked](const ReceivedRequest& request) {
                const QGeoCoordinate at(request.params.value("lat").toDouble(), request.params.value("lng").toDouble());
                QVariantList taxis;
                for (const double azimuth : { 90.0, 270.0 }) {
                    const QGeoCoordinate taxi = at.atDistanceAndAzimuth(200, azimuth);
                    taxis.append(QVariantMap { { "lat", taxi.latitude() }, { "lng", taxi.longitude() } });
                }
                ScriptedReply reply = ScriptedReply::code(
                    ServiceCommand::GetNearbyDriversBefore, 0, QString(), QVariantMap { { "dripos", taxis } });
                reply.hold = ++*asked == 1;
                return reply;
            });

        NavigationController* navigation = home->navigationController();
        navigation->pushViewControllerAnimated(new BaseViewController, false);
        f.clock().advance(1000);
        navigation->popViewControllerAnimated(false);
        f.clock().advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 1, kWaitMs);
        const QGeoCoordinate here = kBeijing.atDistanceAndAzimuth(400, 0);
        f.fix(here);
        f.clock().advance(HomeViewController::kTaxiRequestMs + 1000);
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        QCOMPARE(*asked, 2);
        const QList<QGeoCoordinate> atThePin = home->driversLocationList();
        QCOMPARE(atThePin.size(), 2);
        for (const QGeoCoordinate& taxi : atThePin)
            QVERIFY(taxi.distanceTo(onMap(here)) < 300);

        f.service.service().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(f.service.engine().requestArray().isEmpty(), kWaitMs);
        f.clock().advance(1000);
        QCOMPARE(home->driversLocationList(), atThePin);
        QCOMPARE(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered));
        QCOMPARE(taxisInView(home), 2);
    }

    // Without a position (the first launch, nothing stored) nothing is asked.
    void noPositionAsksNothing()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->getNearbyDrivers();
        QCOMPARE(home->getDriStatus(), int(NearbyTaxiState::StatusIdle));
        QVERIFY(f.service.engine().requestArray().isEmpty());
    }

    // An answer without taxis clears the markers of the last one; the own-position marker stays.
    void anEmptyAnswerClearsTheTaxis()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        QVERIFY(home->mapView()->annotations().size() > 1);
        f.service.service().setReply(ServiceCommand::GetNearbyDriversBefore,
            ScriptedReply::code(ServiceCommand::GetNearbyDriversBefore, 0, QString(),
                QVariantMap { { "dripos", QVariantList { QVariantMap { { "lat", "x" }, { "lng", 116.4 } } } } }));
        home->getNearbyDrivers();
        QCOMPARE(home->getDriStatus(), int(NearbyTaxiState::StatusInFlight));
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        QCOMPARE(home->mapView()->annotations(), QList<MapAnnotation*> { home->userAnnotation() });
    }

    // Two advertisements (5 and 3 seconds) and the set-up text: each advertisement with its "详情" mark and
    // the strip taking taps, the text across the strip without; the counter hears each advertisement's end.
    void theTickerCycles()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->getClientConfigAndAd(QStringLiteral("北京市"));
        QCOMPARE(home->city(), QString("北京市"));
        QTRY_COMPARE_WITH_TIMEOUT(home->marrAd().size(), 2, kWaitMs);
        QCOMPARE(f.received(ServiceCommand::ClientConfig), 1);
        const QStringList ads { home->marrAd().at(0).toMap().value("advdesc").toString(),
            home->marrAd().at(1).toMap().value("advdesc").toString() };

        f.clock().advance(TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), ads.at(0));
        QVERIFY(detailShown(home));
        QVERIFY(!home->btnHolder()->testAttribute(Qt::WA_TransparentForMouseEvents));
        f.clock().advance(5000 - 1);
        QCOMPARE(tickerLine(home), ads.at(0));
        f.clock().advance(1 + TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), ads.at(1));
        const std::optional<AdvItem> first = f.adverts.advItem(AdvManager::AdvSlotHomeTopBar, 101);
        QVERIFY(first);
        QCOMPARE(first->showCount, quint32(1));
        QVERIFY(first->showTime >= 5);
        f.clock().advance(3000 + TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), TickerSequence::kSetUpText);
        QVERIFY(!detailShown(home));
        QVERIFY(home->btnHolder()->testAttribute(Qt::WA_TransparentForMouseEvents));
        f.clock().advance(TickerSequence::kTextMs + TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), ads.at(0));

        // The same city again asks for nothing.
        home->getClientConfigAndAd(QStringLiteral("北京市"));
        home->getClientConfigAndAd(QString());
        QTRY_VERIFY_WITH_TIMEOUT(f.service.engine().requestArray().isEmpty(), kWaitMs);
        QCOMPARE(f.received(ServiceCommand::ClientConfig), 1);
        QCOMPARE(f.received(ServiceCommand::GetAdHome), 1);
    }

    // Texts emptied while the ticker runs, then new texts: they move again.
    void anEmptyListDoesNotFreezeTheTicker()
    {
        Fixture f;
        HomeViewController* home = f.open();
        f.service.service().setReply(
            ServiceCommand::GetInfoTextBeforePub, textsReply({ "附近有5辆空车", "平均2分钟应答" }));
        home->getDriverInfoInText();
        QTRY_COMPARE_WITH_TIMEOUT(home->marrDriverInfo().size(), 2, kWaitMs);
        f.clock().advance(TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), QString("附近有5辆空车"));

        f.service.service().setReply(ServiceCommand::GetInfoTextBeforePub, textsReply({}));
        home->getDriverInfoInText();
        QTRY_VERIFY_WITH_TIMEOUT(home->marrDriverInfo().isEmpty(), kWaitMs);
        f.clock().advance(TickerSequence::kTextMs + TickerSequence::kSlideMs);
        QVERIFY(!home->ticker().isScollerAd());

        f.service.service().setReply(ServiceCommand::GetInfoTextBeforePub, textsReply({ "附近有3辆空车" }));
        home->getDriverInfoInText();
        QTRY_COMPARE_WITH_TIMEOUT(home->marrDriverInfo().size(), 1, kWaitMs);
        f.clock().advance(TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), QString("附近有3辆空车"));
    }

    // A failed text request: a network-class reply code and a refusal both leave the one line "no taxis".
    void failedTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("network class") << 500;
        QTest::newRow("refused") << 3000;
    }

    void failedTexts()
    {
        QFETCH(int, code);
        Fixture f;
        HomeViewController* home = f.open();
        f.service.service().setReply(ServiceCommand::GetInfoTextBeforePub,
            ScriptedReply::code(ServiceCommand::GetInfoTextBeforePub, code, QStringLiteral("失败")));
        home->getDriverInfoInText();
        QTRY_COMPARE_WITH_TIMEOUT(home->marrDriverInfo(), QStringList { HomeViewController::kNoTaxisText }, kWaitMs);
        f.clock().advance(TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), HomeViewController::kNoTaxisText);
    }

    // A tap while an advertisement shows opens its page and counts a click, only for a web address.
    void tappingAnAdvertisement_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://127.0.0.1:1/taxi/web/ad/7.htm" << true;
        QTest::newRow("https") << "https://example.com/ad?id=7" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
    }

    void tappingAnAdvertisement()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        Fixture f;
        HomeViewController* home = f.open();
        f.service.service().setReply(
            ServiceCommand::GetAdHome, advertisementsReply({ advertisement(7, "新春特惠", "x", url) }));
        home->getClientConfigAndAd(QStringLiteral("北京市"));
        QTRY_COMPARE_WITH_TIMEOUT(home->marrAd().size(), 1, kWaitMs);
        f.clock().advance(TickerSequence::kSlideMs);
        QCOMPARE(tickerLine(home), QString("新春特惠"));
        home->btnHolder()->click();
        auto* page = qobject_cast<AdViewController*>(home->navigationController()->topViewController());
        QCOMPARE(page != nullptr, opens);
        const std::optional<AdvItem> counted = f.adverts.advItem(AdvManager::AdvSlotHomeTopBar, 7);
        QCOMPARE(counted ? counted->linkCount : 0u, opens ? 1u : 0u);
        if (page) {
            QCOMPARE(page->titleString(), QString("新春特惠"));
            QCOMPARE(page->url(), QUrl(url));
        }
        // An interval that is no number keeps the advertisement 4 seconds.
        if (!opens) {
            f.clock().advance(TickerSequence::kDefaultIntervalMs + TickerSequence::kSlideMs);
            QCOMPARE(tickerLine(home), TickerSequence::kSetUpText);
        }
    }

    // A configuration that is no dictionary leaves the stored one in place.
    void aConfigurationThatIsNoDictionary()
    {
        Fixture f;
        const QVariantMap stored { { "penb", "0" }, { "money", "10" } };
        ClientConfigStore::getClientConfig(stored);
        HomeViewController* home = f.open();
        f.service.service().setReply(ServiceCommand::ClientConfig,
            ScriptedReply::code(ServiceCommand::ClientConfig, 0, QString(), QVariantList { "penb" }));
        home->getClientConfigAndAd(QStringLiteral("北京市"));
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::ClientConfig), 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.service.engine().requestArray().isEmpty(), kWaitMs);
        QCOMPARE(UserDefaults::standardUserDefaults()->objectForKey(ClientConfigStore::kStoreKey).toMap(), stored);
    }
};

QTEST_MAIN(TestHomeData)
#include "tst_homedata.moc"
