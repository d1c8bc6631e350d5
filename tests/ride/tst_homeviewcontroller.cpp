#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/BaseViewController.h"
#include "foundation/ui/CnTextField.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/SystemSound.h"
#include "platform/UserDefaults.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "ride/FromLocationTableViewCell.h"
#include "ride/HomeViewController.h"
#include "ride/MagicFromAddr.h"
#include "ride/OwnPositionTracker.h"
#include "ride/PinHelper.h"
#include "tests/ride/HomeFixture.h"

#include <QTest>

#include <cmath>

using namespace lantu;
using namespace lantu::hometest;

class TestHomeViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestModeAtLoad_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("nothing stored") << QVariant() << 1;
        QTest::newRow("0") << QVariant(0) << 1;
        QTest::newRow("text") << QVariant(1) << 1;
        QTest::newRow("voice") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 1;
    }

    void requestModeAtLoad()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        Fixture f;
        if (stored.isValid())
            UserDefaults::standardUserDefaults()->setObjectForKey(stored, HomeViewController::kOrderModeKey);
        HomeViewController* home = f.open();
        QCOMPARE(home->orderMode(), mode);
        QCOMPARE(UserDefaults::standardUserDefaults()->integerForKey(HomeViewController::kOrderModeKey), mode);
        const bool voice = mode == 2;
        QCOMPARE(home->talkBtn()->isVisible(), voice);
        QCOMPARE(home->wordBtn()->isVisible(), voice);
        QCOMPARE(home->voiceBtn()->isVisible(), !voice);
        QCOMPARE(home->ctf_from()->isVisible(), !voice);
        QCOMPARE(home->nextButton()->isVisible(), !voice);
        QVERIFY(home->recoderView()->isHidden());
    }

    void historyRowsFollowTheScreen_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rows");
        QTest::newRow("480 points") << int(Screen::kShortHeight) << 5;
        QTest::newRow("568 points") << int(Screen::kTallHeight) << 7;
    }

    void historyRowsFollowTheScreen()
    {
        QFETCH(int, height);
        QFETCH(int, rows);
        Fixture f;
        Screen::setHeight(height);
        HomeViewController* home = f.open();
        QCOMPARE(home->minHistoryItemNum(), rows);
        QCOMPARE(home->holderView()->geometry().bottom(), height - 1);
    }

    // The stored last position centres the map only when both values lie above 1.
    void mapStartsAtTheStoredPosition_data()
    {
        QTest::addColumn<QGeoCoordinate>("stored");
        QTest::addColumn<bool>("centred");
        QTest::newRow("nothing stored") << QGeoCoordinate() << false;
        QTest::newRow("latitude 1") << QGeoCoordinate(1, 116.4) << false;
        QTest::newRow("longitude 0.5") << QGeoCoordinate(39.9, 0.5) << false;
        QTest::newRow("Beijing") << onMap(kBeijing) << true;
    }

    void mapStartsAtTheStoredPosition()
    {
        QFETCH(QGeoCoordinate, stored);
        QFETCH(bool, centred);
        Fixture f;
        if (stored.isValid())
            f.storePosition(stored);
        HomeViewController* home = f.open();
        f.clock().advance(MapView::kAnimationMs);
        const QGeoCoordinate centre = home->mapView()->centerCoordinate();
        QCOMPARE(centre.distanceTo(stored.isValid() ? stored : QGeoCoordinate(0, 0)) < 1, centred || !stored.isValid());
        QCOMPARE(home->centerCoordinateRegion(), stored.isValid() ? stored : QGeoCoordinate(0, 0));
        if (centred)
            QVERIFY(home->mapView()->zoomLevel() > 10);
    }

    // The first zoom shows the pin and the tooltip and zooms to 15.5; it happens once.
    void zoomRectActsOnce()
    {
        Fixture f;
        HomeViewController* home = f.open();
        QVERIFY(home->pinView()->isHidden());
        QVERIFY(home->headContainer()->isHidden());
        f.zoomFirst();
        QVERIFY(home->pinView()->isVisible());
        QVERIFY(home->imgvPinPoint()->isVisible());
        QVERIFY(home->imgvPinShadow()->isVisible());
        QVERIFY(home->headContainer()->isVisible());
        QCOMPARE(home->mapView()->zoomLevel(), HomeViewController::kFirstZoomLevel);
        QVERIFY(!home->isZoomComplate());
        f.clock().advance(HomeViewController::kZoomCompleteMs);
        QVERIFY(home->isZoomComplate());
        home->mapView()->setZoomLevel(12);
        home->zoomRect();
        QCOMPARE(home->mapView()->zoomLevel(), 12.0);
    }

    // The pick-up is looked up after the first zoom even when the zoom moves nothing (the map is already at
    // its level and centre), when no movement's end would start the lookup.
    void firstZoomAlwaysLooksUpThePickUp_data()
    {
        QTest::addColumn<bool>("alreadyThere");
        QTest::newRow("the zoom moves the map") << false;
        QTest::newRow("the map is already there") << true;
    }

    void firstZoomAlwaysLooksUpThePickUp()
    {
        QFETCH(bool, alreadyThere);
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        f.clock().advance(MapView::kAnimationMs);
        if (alreadyThere)
            home->mapView()->setZoomLevel(HomeViewController::kFirstZoomLevel);
        f.clock().advance(MapView::kAnimationMs);
        home->zoomRect();
        f.clock().advance(MapView::kAnimationMs + HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QVERIFY(home->resolution().lookup() != 0);
        QVERIFY(home->coordinate().distanceTo(home->mapView()->centerCoordinate()) < 1);
    }

    // The map reports a movement's end only to the screen that listens. Another window taking the focus (the
    // keyring's unlock prompt at start, say) leaves this one on show behind it: the pick-up follows the map as
    // before, and the position keeps coming. Hidden or minimised, the window is in the background: the screen
    // stops listening and locating, and once the window is back the pick-up is looked up for the point under
    // the pin whenever the map moved meanwhile, and only then.
    void pickUpFollowsTheMapWhileTheWindowIsOnShow_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("moving");
        for (const char* away : { "another window has the focus", "hidden", "minimised" }) {
            QTest::addRow("the first zoom, %s", away) << away << QStringLiteral("first zoom");
            QTest::addRow("a movement ends, %s", away) << away << QStringLiteral("movement under way");
            QTest::addRow("a movement begins and ends, %s", away) << away << QStringLiteral("movement");
            QTest::addRow("nothing moves, %s", away) << away << QStringLiteral("nothing");
        }
    }

    void pickUpFollowsTheMapWhileTheWindowIsOnShow()
    {
        QFETCH(QString, away);
        QFETCH(QString, moving);
        // Launched once the window is up, the application follows that window's events.
        Fixture f(false);
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        f.application.launch(nullptr);
        f.clock().advance(MapView::kAnimationMs);
        Window* window = f.window.get();
        const bool onShow = away == QStringLiteral("another window has the focus");
        const auto leave = [&] {
            QEvent deactivate(QEvent::WindowDeactivate);
            if (onShow)
                QCoreApplication::sendEvent(window, &deactivate);
            else if (away == QStringLiteral("hidden"))
                window->hide();
            else
                window->setWindowState(Qt::WindowMinimized);
        };
        const auto comeBack = [&] {
            QEvent activate(QEvent::WindowActivate);
            if (onShow)
                QCoreApplication::sendEvent(window, &activate);
            else if (away == QStringLiteral("hidden"))
                window->show();
            else
                window->setWindowState(Qt::WindowNoState);
        };
        const qint64 dropMs = HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs;
        if (moving != QStringLiteral("first zoom")) {
            f.zoomFirst();
            f.clock().advance(MapView::kAnimationMs + dropMs);
        }
        const QGeoCoordinate elsewhere = onMap(north(0.01));
        if (moving == QStringLiteral("movement under way")) {
            home->mapView()->setCenterCoordinate(elsewhere, true);
            f.clock().advance(MapView::kAnimationMs / 2);
            QVERIFY(home->mapView()->isMoving());
        }
        leave();
        const quint64 lookups = home->resolution().lookup();
        QCOMPARE(f.application.isInForeground(), onShow);
        if (moving == QStringLiteral("first zoom"))
            home->zoomRect();
        else if (moving == QStringLiteral("movement"))
            home->mapView()->setCenterCoordinate(elsewhere, true);
        f.clock().advance(MapView::kAnimationMs + dropMs);
        QVERIFY(!home->mapView()->isMoving());
        const bool moved = moving != QStringLiteral("nothing");
        QCOMPARE(home->resolution().lookup() > lookups, onShow && moved);
        if (onShow)
            QVERIFY(home->coordinate().distanceTo(home->mapView()->centerCoordinate()) < 1);
        QCOMPARE(home->mapView()->delegate() == home, onShow);
        QCOMPARE(home->locationManager()->isUpdating(), onShow);
        comeBack();
        f.clock().advance(dropMs);
        QCOMPARE(home->resolution().lookup() > lookups, moved);
        QVERIFY(home->coordinate().distanceTo(home->mapView()->centerCoordinate()) < 1);
        QCOMPARE(home->mapView()->delegate(), home);
        QVERIFY(home->locationManager()->isUpdating());
    }

    // Home coming back on top while another window has the focus (a screen over it closed on its own) takes
    // the map at once: the pick-up does not wait for the focus.
    void backOnTopBehindAnotherWindowTakesTheMap()
    {
        Fixture f(false);
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        f.application.launch(nullptr);
        f.clock().advance(MapView::kAnimationMs);
        f.zoomFirst();
        NavigationController* navigation = home->navigationController();
        navigation->pushViewControllerAnimated(new BaseViewController, false);
        QVERIFY(!home->mapView()->delegate());
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(f.window.get(), &deactivate);
        navigation->popViewControllerAnimated(false);
        QCOMPARE(home->mapView()->delegate(), home);
        const quint64 lookups = home->resolution().lookup();
        home->mapView()->setCenterCoordinate(onMap(north(0.01)), true);
        f.clock().advance(MapView::kAnimationMs + HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QVERIFY(home->resolution().lookup() > lookups);
        QVERIFY(home->coordinate().distanceTo(home->mapView()->centerCoordinate()) < 1);
    }

    // Before the first zoom, showing the screen asks for the taxis, whose answer releases the zoom after 0.5
    // seconds; without a position nothing is asked.
    void firstAppearanceLeadsToTheFirstZoom()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), 5000);
        f.clock().advance(HomeViewController::kZoomAfterTaxisMs - 1);
        QVERIFY(home->pinView()->isHidden());
        f.clock().advance(1);
        QVERIFY(home->pinView()->isVisible());
        QVERIFY(home->mapView()->annotations().contains(home->userAnnotation()));
    }

    void leavingCancelsThePendingCalls()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->setCity(QStringLiteral("北京市"));
        f.zoomFirst();
        home->unRegisterNotifications();
        f.clock().advance(HomeViewController::kQuickCallShowMs);
        QVERIFY(!home->isZoomComplate());
        QVERIFY(!home->qcView()->isShowIng());
    }

    // Leaving between the first zoom's end and the quick-call buttons' show used to lose the buttons for the
    // run; coming back with a city known shows them 2 seconds later.
    void quickCallButtonsComeBackAfterLeaving()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->setCity(QStringLiteral("北京市"));
        f.zoomFirst();
        f.clock().advance(HomeViewController::kZoomCompleteMs);
        QVERIFY(home->isZoomComplate());
        home->viewWillDisappear(false);
        f.clock().advance(HomeViewController::kQuickCallShowMs);
        QVERIFY(!home->qcView()->isShowIng());
        home->viewWillAppear(false);
        home->viewDidAppear(false);
        f.clock().advance(HomeViewController::kQuickCallShowMs - 1);
        QVERIFY(!home->qcView()->isShowIng());
        f.clock().advance(1);
        QVERIFY(home->qcView()->isShowIng());

        home->setCity(QString());
        home->showQuickCallTaxi();
        QVERIFY(home->qcView()->isShowIng());
    }

    void withoutCityNoQuickCallButtons()
    {
        Fixture f;
        HomeViewController* home = f.open();
        f.zoomFirst();
        f.clock().advance(HomeViewController::kQuickCallShowMs);
        QVERIFY(!home->qcView()->isShowIng());
    }

    // Set before the view is loaded, the state is only kept; loading builds the container for it.
    void signedInStateBeforeLoad()
    {
        Fixture f;
        f.service.signIn("1001", "token", 3);
        HomeViewController home;
        home.setIsLoggedIn(true);
        QVERIFY(!home.isViewLoaded());
        QVERIFY(!home.vcLeft());
        home.loadViewIfNeeded();
        QVERIFY(home.vcLeft());
        QVERIFY(home.vcRight());
        QVERIFY(home.viewRoot() == home.viewHomeContent());
    }

    void signedInWithoutUidBuildsNoContainer()
    {
        Fixture f;
        HomeViewController* home = f.open(false);
        home->setIsLoggedIn(true);
        QVERIFY(!home->vcLeft());
        QVERIFY(!home->viewRoot());
    }

    void signingOutDismantlesTheContainer()
    {
        Fixture f;
        storeHistory({ "A" });
        HomeViewController* home = f.open(true);
        home->reloadHistoryTable();
        QVERIFY(home->isHistoryListLoaded());
        home->showLeftMenu();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        home->setIsLoggedIn(false);
        QVERIFY(!home->vcLeft());
        QVERIFY(!home->vcRight());
        QVERIFY(!home->viewRoot());
        QCOMPARE(home->viewHomeContent()->x(), 0);
        QVERIFY(!home->hasTouchEvents());
        QVERIFY(!home->isHistoryListLoaded());
        QVERIFY(home->nextButton()->isEnabled());
    }

    // Each fix: no conversion changes nothing; a fix on the equator only the offsets; a small move only the
    // stored position; a larger one moves the passenger and the map.
    void positionFixes_data()
    {
        QTest::addColumn<QGeoCoordinate>("fix");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("moved");
        QTest::newRow("no conversion") << QGeoCoordinate() << false << false;
        QTest::newRow("on the equator") << QGeoCoordinate(0, 116.4) << false << false;
        QTest::newRow("0.0004 degrees") << north(0.0004) << true << false;
        QTest::newRow("0.0006 degrees") << north(0.0006) << true << true;
    }

    void positionFixes()
    {
        QFETCH(QGeoCoordinate, fix);
        QFETCH(bool, stored);
        QFETCH(bool, moved);
        Fixture f;
        const QGeoCoordinate start = onMap(kBeijing);
        f.storePosition(start);
        HomeViewController* home = f.open();
        f.clock().advance(2000);
        const QGeoCoordinate centre = home->mapView()->centerCoordinate();
        const QGeoCoordinate pickUp = home->coordinate();
        f.fix(fix);
        QCOMPARE(OwnPositionTracker::storedLastPosition(), stored ? onMap(fix) : start);
        QCOMPARE(home->userLocation(), moved ? onMap(fix) : start);
        QCOMPARE(home->coordinate(), moved ? onMap(fix) : pickUp);
        f.clock().advance(MapView::kAnimationMs);
        QCOMPARE(home->mapView()->centerCoordinate().distanceTo(moved ? onMap(fix) : centre) < 0.5, true);
        QCOMPARE(home->userAnnotation()->coordinate(), moved ? onMap(fix) : start);
    }

    // A moving passenger asks for taxis 2 seconds after the last fix that moved the map; a new fix replaces
    // the pending request. Its answer releases the first zoom 0.5 seconds later.
    void oneTaxiRequestPendingAfterMoves()
    {
        Fixture f;
        HomeViewController* home = f.open();
        f.clock().advance(1000);
        QVERIFY(home->pinView()->isHidden());
        f.fix(kBeijing);
        f.clock().advance(1000);
        f.fix(north(0.01));
        f.clock().advance(HomeViewController::kTaxiRequestMs - 1);
        QCOMPARE(home->getDriStatus(), int(NearbyTaxiState::StatusIdle));
        f.clock().advance(1);
        QCOMPARE(home->getDriStatus(), int(NearbyTaxiState::StatusInFlight));
        QTRY_COMPARE_WITH_TIMEOUT(home->getDriStatus(), int(NearbyTaxiState::StatusAnswered), 5000);
        QCOMPARE(f.received(ServiceCommand::GetNearbyDriversBefore), 1);
        QVERIFY(home->pinView()->isHidden());
        f.clock().advance(HomeViewController::kZoomAfterTaxisMs);
        QVERIFY(home->pinView()->isVisible());
    }

    // A new passenger's first good fix reports the position once (command 50005); after a rated ride the
    // first good fix reports the ride's order and driver with the fix's map coordinate (50310).
    void oneShotReportsReachTheService()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open(true);
        home->setNewRegistUser(true);
        f.fix(QGeoCoordinate(0, 0));
        f.fix(north(0.0001));
        QVERIFY(!home->newRegistUser());
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::UploadLocation), 1, 5000);
        const ReceivedRequest upload = f.service.service().receivedCommand(ServiceCommand::UploadLocation).first();
        QCOMPARE(upload.params.value("lat").toDouble(), onMap(kBeijing).latitude());
        QCOMPARE(upload.params.value("lng").toDouble(), onMap(kBeijing).longitude());

        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kCommentFinished, nullptr,
            { { "oid", "7001" }, { "did", "d42" }, { "iscomplete", true }, { "showmsg", "感谢评价" } });
        f.fix(north(0.02));
        f.fix(north(0.03));
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::ReportGpsAfterCommenting), 1, 5000);
        const ReceivedRequest report
            = f.service.service().receivedCommand(ServiceCommand::ReportGpsAfterCommenting).first();
        QCOMPARE(report.params.value("oid").toString(), QString("7001"));
        QCOMPARE(report.params.value("did").toString(), QString("d42"));
        QCOMPARE(report.params.value("lat").toDouble(), onMap(north(0.02)).latitude());
        QTRY_VERIFY_WITH_TIMEOUT(f.service.engine().requestArray().isEmpty(), 5000);
        QCOMPARE(f.received(ServiceCommand::UploadLocation), 1);
        QCOMPARE(f.received(ServiceCommand::ReportGpsAfterCommenting), 1);
    }

    // A ride not completed leaves nothing to report.
    void incompleteRideReportsNothing()
    {
        Fixture f;
        HomeViewController* home = f.open(true);
        home->commentFinished({ { "oid", "7001" }, { "did", "d42" }, { "iscomplete", false } });
        QVERIFY(!home->position().uploadCoodinate2ServerAfterCommenting());
    }

    // Before any fix the passenger has no position: the relocate button neither moves the map to (0, 0) nor
    // makes (0, 0) the pick-up.
    void relocateBeforeAnyFixDoesNothing()
    {
        Fixture f;
        HomeViewController* home = f.open();
        f.clock().advance(MapView::kAnimationMs);
        home->mapView()->setCenterCoordinate(onMap(kBeijing));
        home->btnRelocate()->click();
        f.clock().advance(MapView::kAnimationMs);
        QVERIFY(home->mapView()->centerCoordinate().distanceTo(onMap(kBeijing)) < 1);
        QVERIFY(!home->coordinate().isValid());
        QVERIFY(!f.eventRecorded("LocationBtnPressed"));

        f.fix(kBeijing);
        home->mapView()->setCenterCoordinate(onMap(north(0.05)));
        home->btnRelocate()->click();
        QVERIFY(f.eventRecorded("LocationBtnPressed"));
        QCOMPARE(home->coordinate(), onMap(kBeijing));
        QVERIFY(home->isUpdateLocation());
    }

    // Already centred on the passenger, the relocate button looks the address up itself, unless a lookup is
    // showing already.
    void relocateWhenCentredLooksUpAtOnce()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        f.clock().advance(2000);
        f.names.addMagicAddrWithLatWithLngSetPin(
            "王府井东口", home->userLocation().latitude(), home->userLocation().longitude(), false);
        QCOMPARE(home->startLabel()->text(), HomeViewController::kFetchingText);
        home->gotoMyPlace(nullptr);
        QCOMPARE(home->startLabel()->text(), HomeViewController::kFetchingText);
        home->setStartLabelText(QStringLiteral("东单"));
        home->gotoMyPlace(nullptr);
        QCOMPARE(home->startLabel()->text(), QString("王府井东口"));
        QCOMPARE(home->ctf_from()->text(), QString("王府井东口"));
    }

    void jumpToAnInvalidCoordinateChangesNothing()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->jumpToLocation(onMap(kBeijing));
        home->jumpToLocation(QGeoCoordinate(91, 0));
        QCOMPARE(home->coordinate(), onMap(kBeijing));
    }

    void ownPositionMarkerIsOnTheMapOnce()
    {
        Fixture f;
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        home->addCenterAnnotation();
        home->addCenterAnnotation();
        QCOMPARE(home->mapView()->annotations().count(home->userAnnotation()), 1);
        MapPinView* view = home->mapView()->viewForAnnotation(home->userAnnotation());
        QVERIFY(view);
        QCOMPARE(view->image().bitmap(), Image::named(QStringLiteral("icon_center_point.png")).bitmap());
    }

    // At start-up the screen comes up before the application is active; the marker's view is made again
    // once the screen is the map's delegate.
    void ownPositionMarkerAfterStartUp()
    {
        Fixture f(false);
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open();
        QVERIFY(!home->mapView()->delegate());
        const Image marker = Image::named(QStringLiteral("icon_center_point.png"));
        QVERIFY(home->mapView()->viewForAnnotation(home->userAnnotation())->image().bitmap() != marker.bitmap());
        f.application.launch(nullptr);
        QCOMPARE(home->mapView()->delegate(), home);
        QCOMPARE(home->mapView()->viewForAnnotation(home->userAnnotation())->image().bitmap(), marker.bitmap());
        QVERIFY(home->isLocationStarted());
    }

    // A movement hides the tooltip and fetches; its end lifts and drops the pin and then looks up the new
    // centre; during a drop a further movement's end does nothing.
    void mapMovementLiftsAndDropsThePin()
    {
        Fixture f;
        HomeViewController* home = f.open();
        f.zoomFirst();
        const QPoint pinAt = home->pinView()->pos();
        home->mapView()->setCenterCoordinate(onMap(north(0.002)));
        QVERIFY(home->headContainer()->isVisible() == false);
        f.clock().advance(HomeViewController::kPinLiftMs);
        QCOMPARE(home->pinView()->pos(), pinAt - QPoint(0, 20));
        home->mapView()->setCenterCoordinate(onMap(north(0.004)));
        f.clock().advance(HomeViewController::kPinDropMs);
        QCOMPARE(home->pinView()->pos(), pinAt);
        QVERIFY(home->headContainer()->isVisible());
        QVERIFY(home->centerCoordinateRegion().distanceTo(onMap(north(0.004))) < 1);
        QCOMPARE(home->coordinate(), home->centerCoordinateRegion());
    }

    void noNetworkAtTheDropAsksForASearch()
    {
        Fixture f;
        HomeViewController* home = f.open();
        f.zoomFirst();
        home->ctf_from()->setText(QStringLiteral("东单"));
        f.reachability.reachable = false;
        home->mapView()->setCenterCoordinate(onMap(north(0.002)));
        f.clock().advance(HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QVERIFY(home->ctf_from()->text().isEmpty());
        QCOMPARE(home->ctf_from()->placeholderText(), HomeViewController::kEnterPickUpText);
        QCOMPARE(home->startLabel()->text(), HomeViewController::kSearchPickUpText);
    }

    // A pinch with the pin hidden or falling changes only the flag, and the zoom's own region change then
    // does nothing; otherwise the drop keeps the pick-up point.
    void pinch()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->pinchMapView();
        QVERIFY(home->isPinch());
        f.zoomFirst();
        const QGeoCoordinate pickUp = home->centerCoordinateRegion();
        home->pinchMapView();
        QVERIFY(home->isPinch());
        home->mapView()->setCenterCoordinate(onMap(north(0.002)));
        QVERIFY(!home->isPinch());
        home->pinchMapView();
        home->mapViewRegionDidChangeAnimated(home->mapView(), false);
        f.clock().advance(HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QCOMPARE(home->centerCoordinateRegion(), pickUp);
        QCOMPARE(home->coordinate(), pickUp);
    }

    // The tooltip's parts follow its text, and it stays centred over the pin.
    void tooltipGeometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("labelX");
        QTest::addColumn<bool>("spinning");
        QTest::newRow("fetching") << HomeViewController::kFetchingText << 65 << true;
        QTest::newRow("an address") << QStringLiteral("王府井大街138号") << 47 << false;
        QTest::newRow("a long address") << QStringLiteral("东城区王府井大街与金鱼胡同交叉口东南角北京饭店对面") << 47
                                        << false;
    }

    void tooltipGeometry()
    {
        QFETCH(QString, text);
        QFETCH(int, labelX);
        QFETCH(bool, spinning);
        Fixture f;
        HomeViewController* home = f.open();
        home->setStartLabelText(
            text == HomeViewController::kFetchingText ? HomeViewController::kFetchingAddressText : text);
        QCOMPARE(home->startLabel()->text(), text);
        f.clock().advance(HomeViewController::kTooltipResizeMs);
        PanButtonView* tooltip = home->headContainer();
        QWidget* arrow = View::viewWithTag(tooltip, HomeViewController::kArrowTag);
        auto* spinner
            = qobject_cast<ActivityIndicatorView*>(View::viewWithTag(tooltip, HomeViewController::kSpinnerTag));
        QCOMPARE(home->startLabel()->x(), labelX);
        QVERIFY(home->startLabel()->width() <= 245);
        QCOMPARE(arrow->x(), labelX + home->startLabel()->width() + 5);
        QCOMPARE(tooltip->width(), arrow->x() + 7 + 12);
        QCOMPARE(spinner->isAnimating(), spinning);
        QVERIFY(std::abs(tooltip->geometry().center().x() - 160) <= 1);
        QCOMPARE(tooltip->y(), home->pinView()->y() - 44);
        QCOMPARE(home->imgvToolTipLeft()->width() + home->imgvToolTipRigth()->width(), tooltip->width());
        QVERIFY(std::abs(home->imgvToolTipRigth()->width() - (tooltip->width() - 11) / 2.0) <= 1);
    }

    // A press ending on the tooltip records one event; a cancelled one only restores the background.
    void tooltipPresses()
    {
        Fixture f;
        HomeViewController* home = f.open();
        const Image normal = home->imgvToolTipLeft()->image();
        home->startPanOnButton();
        QVERIFY(home->imgvToolTipLeft()->image().bitmap() != normal.bitmap());
        home->canclePanOnButton();
        QCOMPARE(home->imgvToolTipLeft()->image().bitmap(), normal.bitmap());
        QVERIFY(!f.eventRecorded("AddrLabelPressed"));
        home->startPanOnButton();
        home->endPanOnButton();
        QCOMPARE(home->imgvToolTipLeft()->image().bitmap(), normal.bitmap());
        QCOMPARE(f.analytics.calls().count("event AddrLabelPressed"), 1);
    }

    // The list is padded to the screen's rows and shown last entry on top; a second reload keeps it.
    void reloadHistoryTable_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("none") << 0 << QStringList { "", "", "", "", PickUpHistoryList::kNoHistoryText };
        QTest::newRow("2") << 2 << QStringList { "", "", "", "Place 2", "Place 1" };
        QTest::newRow("9") << 9
                           << QStringList { "Place 9", "Place 8", "Place 7", "Place 6", "Place 5", "Place 4", "Place 3",
                                  "Place 2", "Place 1" };
    }

    void reloadHistoryTable()
    {
        QFETCH(int, stored);
        QFETCH(QStringList, rows);
        Fixture f;
        storeHistory(numbered(stored));
        HomeViewController* home = f.open(true);
        home->reloadHistoryTable();
        QCOMPARE(f.rowTexts(), rows);
        for (int row = 0; row < rows.size(); ++row) {
            auto* cell = static_cast<FromLocationTableViewCell*>(home->historyTable()->cellForRowAtIndexPath(row));
            const bool inert = PickUpHistoryList::isInert({ { "addr", rows.at(row) } });
            QCOMPARE(cell->imgv_check()->isHidden(), inert);
            QCOMPARE(cell->dele_pin() != nullptr, !inert);
            QCOMPARE(cell->height(), 35);
        }
        storeHistory(numbered(stored + 1));
        home->reloadHistoryTable();
        QCOMPARE(f.rowTexts(), rows);
    }

    // The keyboard lifts the bar 8 points less than its height and opens the list above it; its going
    // puts both back. Another field's keyboard is none of the screen's business.
    void keyboardLiftsTheField()
    {
        Fixture f;
        storeHistory(numbered(3));
        HomeViewController* home = f.open(true);
        const QRect bar = home->holderView()->geometry();
        f.keyboard(KeyboardNotifications::kWillShowNotification);
        QVERIFY(home->historyTable()->isVisible());
        QCOMPARE(home->holderView()->y(), bar.y() - 216 + 8);
        QCOMPARE(home->historyTable()->geometry().bottom() + 1, home->holderView()->y() + 5);
        QCOMPARE(home->historyTable()->numberOfRows(), 5);
        f.keyboard(KeyboardNotifications::kWillHideNotification);
        QCOMPARE(home->holderView()->geometry(), bar);
        QVERIFY(home->historyTable()->isHidden());

        NotificationCenter::defaultCenter()->postNotificationName(KeyboardNotifications::kWillShowNotification, nullptr,
            { { KeyboardNotifications::kFrameEndKey, QRect(0, 264, 320, 216) } });
        QVERIFY(home->historyTable()->isHidden());
    }

    // The keyboard stand-in at work: a tap into the field brings the list, Return takes it away again.
    void tappingTheFieldOpensTheHistory()
    {
        Fixture f;
        storeHistory(numbered(2));
        HomeViewController* home = f.open(true);
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QVERIFY(!home->ctf_from()->hasFocus());
        for (QWidget* control : { static_cast<QWidget*>(home->ctf_from()), static_cast<QWidget*>(home->nextButton()),
                 static_cast<QWidget*>(home->voiceBtn()) }) {
            const QPoint centre = control->mapTo(f.window.get(), control->rect().center());
            QCOMPARE(f.window->childAt(centre), control);
        }
        QTest::mouseClick(home->ctf_from(), Qt::LeftButton);
        QVERIFY(home->ctf_from()->hasFocus());
        QVERIFY(f.eventRecorded("FromEdited"));
        f.clock().advance(KeyboardNotifications::kSlideMs);
        QVERIFY(home->historyTable()->isVisible());
        QTest::keyClick(home->ctf_from(), Qt::Key_Return);
        QVERIFY(!home->ctf_from()->hasFocus());
        f.clock().advance(KeyboardNotifications::kSlideMs);
        QVERIFY(home->historyTable()->isHidden());
    }

    // A long address ends with an ellipsis before the edit icon over the field's right end. A click on the
    // icon in the window edits the whole text; once editing ends with a text too long for the icon, the icon
    // goes and the ellipsis moves to the field's own edge.
    void longAddressEndsBeforeTheEditIcon()
    {
        Fixture f;
        HomeViewController* home = f.open(true);
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        home->setStartLabelText(QStringLiteral("北京市东城区王府井大街138号新东安广场东侧入口"));
        CnTextField* field = home->ctf_from();
        QWidget* edit = home->editContainer();
        const auto* icon = edit->findChild<ImageView*>();
        QVERIFY(icon && !edit->isHidden());
        const qreal textLeft = field->x() + field->textRectForBounds(QRectF(field->rect())).left();
        QVERIFY(field->showsEllipsis());
        QVERIFY(textLeft + field->shownTextWidth() < edit->x() + icon->x());

        clickInWindow(edit);
        QVERIFY(field->hasFocus());
        QVERIFY(!field->showsEllipsis());
        QTest::keyClick(f.window->windowHandle(), Qt::Key_Return);
        QVERIFY(!field->hasFocus());
        QVERIFY(edit->isHidden());
        QVERIFY(field->showsEllipsis());
        QCOMPARE(field->trailingOverlayWidth(), 0.0);
    }

    // A chosen place becomes the pick-up; the drop its jump brings looks nothing up.
    void choosingAHistoryRow()
    {
        Fixture f;
        storeHistory(numbered(2));
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open(true);
        f.zoomFirst();
        f.clock().advance(2000);
        home->reloadHistoryTable();
        home->tableViewDidSelectRowAtIndexPath(home->historyTable(), 4);
        QCOMPARE(home->ctf_from()->text(), QString("Place 1"));
        QCOMPARE(home->startLabel()->text(), QString("Place 1"));
        QCOMPARE(home->isQueryLocation(), 0);
        QVERIFY(!home->isUpdateLocation());
        QCOMPARE(home->chooseFromDic()->value("addr").toString(), QString("Place 1"));
        QCOMPARE(home->coordinate(), QGeoCoordinate(39.9, 116.4));
        f.clock().advance(MapView::kAnimationMs + HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QCOMPARE(home->ctf_from()->text(), QString("Place 1"));
        QVERIFY(home->isUpdateLocation());
        QCOMPARE(home->isQueryLocation(), 1);
        QVERIFY(home->chooseFromDic());

        home->tableViewDidSelectRowAtIndexPath(home->historyTable(), 0);
        QVERIFY(!home->chooseFromDic());
    }

    // A place already at the map's centre brings no movement: the passenger's next drag is looked up, not
    // kept under the chosen text.
    void choosingTheRowAtTheCentre()
    {
        Fixture f;
        storeHistory(numbered(2));
        f.storePosition(QGeoCoordinate(39.9, 116.4));
        HomeViewController* home = f.open(true);
        f.zoomFirst();
        home->reloadHistoryTable();
        home->tableViewDidSelectRowAtIndexPath(home->historyTable(), 4);
        QCOMPARE(home->ctf_from()->text(), QString("Place 1"));
        QCOMPARE(home->isQueryLocation(), 1);
        QVERIFY(home->chooseFromDic());
        home->mapView()->setCenterCoordinate(QGeoCoordinate(39.905, 116.4));
        f.clock().advance(HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
        QVERIFY(home->ctf_from()->text().isEmpty());
        QVERIFY(!home->chooseFromDic());
        QVERIFY(home->coordinate().distanceTo(QGeoCoordinate(39.905, 116.4)) < 1);
    }

    // Pinning the entry at index 4 of 7 moves it to index 0: row 2 goes, row 6 comes; the store keeps only
    // real entries. With ten places pinned a further pin moves nothing.
    void pinningMovesTheRow()
    {
        Fixture f;
        storeHistory(numbered(7));
        HomeViewController* home = f.open(true);
        home->reloadHistoryTable();
        auto* cell = static_cast<FromLocationTableViewCell*>(home->historyTable()->cellForRowAtIndexPath(2));
        QCOMPARE(cell->lb_text()->text(), QString("Place 5"));
        cell->pinButton()->click();
        QCOMPARE(f.rowTexts().last(), QString("Place 5"));
        QCOMPARE(home->historyList().first().toMap().value("pin").toInt(), 1);
        QCOMPARE(PinHelper::getMutableFromArray().size(), 7);
        QCOMPARE(PinHelper::getMutableFromArray().first().toMap().value("addr").toString(), QString("Place 5"));
    }

    void pinningWithTenPinnedMovesNothing()
    {
        Fixture f;
        storeHistory(numbered(10, true) + QStringList { "Extra" });
        HomeViewController* home = f.open(true);
        home->reloadHistoryTable();
        auto* extra = static_cast<FromLocationTableViewCell*>(home->historyTable()->cellForRowAtIndexPath(0));
        QCOMPARE(extra->lb_text()->text(), QString("Extra"));
        extra->pinButton()->click();
        auto* again = static_cast<FromLocationTableViewCell*>(home->historyTable()->cellForRowAtIndexPath(0));
        QCOMPARE(again->lb_text()->text(), QString("Extra"));
        QVERIFY(!again->is_pin());
        QCOMPARE(
            again->imgv_check()->image().bitmap(), Image::named(FromLocationTableViewCell::kPinNormalImage).bitmap());
        QCOMPARE(PinHelper::getMutableFromArray().size(), 11);
    }

    // Filler rows never reach the store or the upload: pinning the only place of a padded list.
    void fillersStayOutOfTheStore()
    {
        Fixture f;
        storeHistory(numbered(1));
        HomeViewController* home = f.open(true);
        home->reloadHistoryTable();
        static_cast<FromLocationTableViewCell*>(home->historyTable()->cellForRowAtIndexPath(4))->pinButton()->click();
        QCOMPARE(PinHelper::getMutableFromArray().size(), 1);
        QCOMPARE(home->historyList().size(), 5);
    }

    void typingMarksThePickUpAsTyped()
    {
        Fixture f;
        HomeViewController* home = f.open();
        home->viewDidAppear(false);
        QVERIFY(home->isUpdateLocation());
        NotificationCenter::defaultCenter()->postNotificationName(
            KeyboardNotifications::kTextDidChangeNotification, home->holderView());
        QVERIFY(home->isUpdateLocation());
        NotificationCenter::defaultCenter()->postNotificationName(
            KeyboardNotifications::kTextDidChangeNotification, home->ctf_from());
        QVERIFY(!home->isUpdateLocation());
    }
};

QTEST_MAIN(TestHomeViewController)
#include "tst_homeviewcontroller.moc"
