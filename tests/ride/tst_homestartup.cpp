#include "app/AppDelegate.h"
#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/LocalNotifications.h"
#include "platform/MessengerClient.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/RideSubsystem.h"
#include "tests/support/LocalServiceFixture.h"
#include "tools/localservice/LocalPushServer.h"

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
        LocalServiceFixture service;
        LocalPushServer pushServer;
        pushServer.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(pushServer.port()));
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        QVSockCenter socket;
        IdleTimer idle;
        LocalNotifications notifications;
        SystemSound sound;
        RemoteNotifications remote;
        ShareKit share;
        MessengerClient messenger;
        Analytics analytics;
        AdvManager adverts;
        Application application;
        QVSockCenter::setSharedInstance(&socket);
        IdleTimer::setInstance(&idle);
        LocalNotifications::setInstance(&notifications);
        SystemSound::setInstance(&sound);
        RemoteNotifications::setInstance(&remote);
        ShareKit::setInstance(&share);
        MessengerClient::setInstance(&messenger);
        Analytics::setInstance(&analytics);
        AdvManager::setSharedInstance(&adverts);
        Application::setSharedApplication(&application);
        CnHelper::closeGuides();
        {
            RideSubsystem ride;
            AppDelegate delegate(&ride);
            application.launch(&delegate);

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
            QTRY_VERIFY_WITH_TIMEOUT(service.engine().requestArray().isEmpty(), 5000);
        }
        Application::setSharedApplication(nullptr);
        AdvManager::setSharedInstance(nullptr);
        Analytics::setInstance(nullptr);
        MessengerClient::setInstance(nullptr);
        ShareKit::setInstance(nullptr);
        RemoteNotifications::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
        LocalNotifications::setInstance(nullptr);
        IdleTimer::setInstance(nullptr);
        QVSockCenter::setSharedInstance(nullptr);
    }
};

QTEST_MAIN(TestHomeStartUp)
#include "tst_homestartup.moc"
