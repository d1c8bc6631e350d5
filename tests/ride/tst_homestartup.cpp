#include "app/AppDelegate.h"
#include "foundation/CnHelper.h"
#include "platform/AppSettings.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/RideSubsystem.h"
#include "tests/app/AppStandIns.h"

#include <QGeoPositionInfo>
#include <QTest>

using namespace lantu;

// The program's start with the ride subsystem: the home screen becomes the root of the home navigation,
// and the position it accepts is the one the push heartbeat reads from the application object.
class TestHomeStartUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
};

QTEST_MAIN(TestHomeStartUp)
#include "tst_homestartup.moc"
