#include "app/AppDelegate.h"
#include "app/UpdateNotice.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnToastView.h"
#include "platform/AppSettings.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "promo/AboutViewController.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeViewController.h"
#include "ride/RideSubsystem.h"
#include "tests/app/AppStandIns.h"
#include "tests/support/WindowClick.h"
#include "tools/localservice/AccountService.h"

#include <QGeoPositionInfo>
#include <QTest>

using namespace lantu;

namespace {

constexpr int kWaitMs = 5000;

AlertView* updateAlertAtStart()
{
    for (AlertView* alert : AlertView::visibleAlerts()) {
        if (alert->tag() == UpdateNotice::kAlertTag)
            return alert;
    }
    return nullptr;
}

QString sharedToastText()
{
    CnToastView* toast = CnToastView::sharedToast();
    return toast && toast->isVisible() ? toast->textLabel()->text() : QString();
}

} // namespace

// The program's start with the ride subsystem: the home screen becomes the root of the home navigation,
// the position it accepts is the one the push heartbeat reads from the application object, and the screens it
// opens take the application's way home.
class TestHomeStartUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updateCheckAtStartAgreesWithTheAboutScreen_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("the service's default") << -1 << false;
        QTest::newRow("the app's own version") << int(AccountService::UpdateAnswer::Same) << false;
        QTest::newRow("newer") << int(AccountService::UpdateAnswer::Newer) << true;
        QTest::newRow("older") << int(AccountService::UpdateAnswer::Older) << true;
    }

    // The start's check, sent once the home screen knows its city, and "检查更新" on the about screen read the
    // same answer of the local test service alike: by default nothing newer, so no alert covers the home
    // screen and the about screen says the app is the latest; a version it offers, both offer.
    void updateCheckAtStartAgreesWithTheAboutScreen()
    {
        QFETCH(int, answer);
        QFETCH(bool, offered);
        AppStandIns standIns;
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(standIns.service.port()));
        ManualScheduler& clock = standIns.service.env().scheduler();
        if (answer >= 0)
            standIns.service.service().account().setUpdateAnswer(AccountService::UpdateAnswer(answer));
        CnHelper::closeGuides();
        RideSubsystem ride;
        AppDelegate delegate(&ride);
        standIns.application.launch(&delegate);
        auto* home = dynamic_cast<HomeViewController*>(delegate.homeViewController());
        QVERIFY(home);
        const auto checks
            = [&standIns] { return standIns.service.service().receivedCommand(ServiceCommand::CheckUpdate).size(); };
        const auto answered = [&standIns] { return standIns.service.engine().requestArray().isEmpty(); };

        // The first fix brings the nearby taxis, then the first zoom, whose pin drop looks the pick-up up and
        // so finds the city.
        home->locationManagerDidUpdateLocations(home->locationManager(),
            { QGeoPositionInfo(QGeoCoordinate(39.9135, 116.4108), QDateTime::currentDateTimeUtc()) });
        clock.advance(HomeViewController::kTaxiRequestMs);
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), kWaitMs);
        clock.advance(
            HomeViewController::kZoomAfterTaxisMs + HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QTRY_COMPARE_WITH_TIMEOUT(checks(), 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(answered(), kWaitMs);
        AlertView* atStart = updateAlertAtStart();
        QCOMPARE(atStart != nullptr, offered);
        const QString offer = atStart ? atStart->title() : QString();
        if (atStart)
            clickInWindow(atStart->buttonAtIndex(UpdateNotice::kCancelButton));
        clock.advance(1000);
        QVERIFY(!updateAlertAtStart());

        home->clickOperateLeft(QStringLiteral("about"));
        clock.advance(1000);
        auto* about = dynamic_cast<AboutViewController*>(delegate.rootNaviViewController()->topViewController());
        QVERIFY(about);
        clickInWindow(about->refreshBtn());
        QTRY_COMPARE_WITH_TIMEOUT(checks(), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(answered(), kWaitMs);
        QCOMPARE(about->updateAlert() != nullptr, offered);
        if (offered)
            QCOMPARE(about->updateAlert()->title(), offer);
        else
            QCOMPARE(sharedToastText(), QStringLiteral("您已经是最新版本啦"));
    }

    void homeScreenIsTheRootAndItsFixesReachTheApplication()
    {
        AppStandIns standIns;
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        CnHelper::closeGuides();
        RideSubsystem ride;
        AppDelegate delegate(&ride);
        standIns.application.launch(&delegate);

        auto* home = dynamic_cast<HomeViewController*>(delegate.homeViewController());
        QVERIFY(home);
        QCOMPARE(delegate.rootNaviViewController()->topViewController(), home);
        QVERIFY(home->isAppeared());
        QCOMPARE(home->mapView()->delegate(), home);

        const QGeoCoordinate wgs84(39.9135, 116.4108);
        home->locationManagerDidUpdateLocations(
            home->locationManager(), { QGeoPositionInfo(wgs84, QDateTime::currentDateTimeUtc()) });
        const QGeoCoordinate onMap = CoordinateConversion::wgs84ToMap(wgs84).value();
        QCOMPARE(delegate.currentLocation().latitude, onMap.latitude());
        QCOMPARE(delegate.currentLocation().longitude, onMap.longitude());

        home->locationManagerDidUpdateLocations(
            home->locationManager(), { QGeoPositionInfo(QGeoCoordinate(0, 0), QDateTime::currentDateTimeUtc()) });
        QCOMPARE(delegate.currentLocation().latitude, onMap.latitude());
        QTRY_VERIFY_WITH_TIMEOUT(standIns.service.engine().requestArray().isEmpty(), 5000);
    }

    // The publishing screen that home opens goes home the application's one way when told its order finished:
    // home on top of the home navigation, under no bar, and what was presented over the navigation dismissed.
    void thePublishingScreenGoesHomeTheApplicationsWay()
    {
        AppStandIns standIns;
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        ManualScheduler& clock = standIns.service.env().scheduler();
        CnHelper::closeGuides();
        RideSubsystem ride;
        AppDelegate delegate(&ride);
        standIns.application.launch(&delegate);
        auto* home = dynamic_cast<HomeViewController*>(delegate.homeViewController());
        QVERIFY(home);
        NavigationController* navigation = delegate.rootNaviViewController();
        auto* publishing = new DestinationViewController(QStringLiteral("王府井大街138号"), 1,
            std::make_shared<QVariantList>(), QStringLiteral("北京"), std::nullopt);
        home->pushViewControllerCustom(publishing);
        navigation->presentViewControllerAnimatedCompletion(new ViewController, false);
        clock.advance(1000);
        QCOMPARE(navigation->topViewController(), publishing);
        QVERIFY(navigation->presentedViewController());
        QVERIFY(!navigation->isNavigationBarHidden());

        static_cast<OrderDelegate*>(publishing)->orderDidFinished();
        clock.advance(1000);
        QCOMPARE(navigation->topViewController(), home);
        QVERIFY(!navigation->presentedViewController());
        QVERIFY(navigation->isNavigationBarHidden());
    }
};

QTEST_MAIN(TestHomeStartUp)
#include "tst_homestartup.moc"
