#include "app/AppDelegate.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Json.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/AlertView.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "ride/RideSubsystem.h"
#include "ride/WaitViewController.h"
#include "ride/WaitingScreenRestorer.h"
#include "tests/app/AppStandIns.h"
#include "tests/support/EventWait.h"
#include "tests/support/WindowClick.h"
#include "tools/localservice/ScriptedDriver.h"
#include "tools/localservice/ScriptedReply.h"
#include "trip/ChatMainViewController.h"
#include "trip/TripSubsystem.h"

#include <QApplication>
#include <QTest>

using namespace lantu;

namespace {

const QString kUid = QStringLiteral("1001");
const QString kOrder = QStringLiteral("7001");

// The program as it runs: the application object with the ride and trip subsystems and the waiting screen's
// return after a relaunch, signed in against the local test service and its driver, on the manual clock.
struct Fixture : AppStandIns
{
    RideSubsystem ride;
    TripSubsystem trip;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<WaitingScreenRestorer> restorer;
    ScriptedDriver driver { service.service(), pushServer };

    Fixture()
    {
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        AppSettings::setOverride(MapSettings::kTilesKey,
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(service.port()));
    }
    ~Fixture()
    {
        if (delegate)
            delegate->storeOperations()->setWaitingScreenPresenter(nullptr);
        restorer.reset();
        delegate.reset();
    }

    ManualScheduler& clock() { return service.env().scheduler(); }
    StoreOperations* store() const { return delegate->storeOperations(); }
    int pushed(PushCommand cmd) const
    {
        int count = 0;
        for (const QByteArray& message : pushServer.receivedMessages())
            count += pushCommandOf(Json::parseObject(message).value_or(QVariantMap())) == cmd;
        return count;
    }
    int received(ServiceCommand cmd) { return int(service.service().receivedCommand(cmd).size()); }
    // Lets presentations, pushes and delayed calls of a second run.
    void settle() { clock().advance(1000); }

    // Signed in and past the guide, the push session authenticated.
    bool launchSignedIn()
    {
        CnHelper::closeGuides();
        CnLoginInfo& account = service.env().loginInfo();
        account.load();
        service.signInAndKeep(kUid, QStringLiteral("token-1001"), 3);
        delegate = std::make_unique<AppDelegate>(&ride);
        delegate->setTripServices(&trip);
        restorer = std::make_unique<WaitingScreenRestorer>(*delegate);
        store()->setWaitingScreenPresenter(restorer.get());
        application.launch(delegate.get());
        return waitUntil([this] { return pushServer.hasClient() && pushed(PushCommand::Authenticate) == 1; });
    }

    // The waiting screen of a published order presented over the home navigation, as the home screen does.
    WaitViewController* open(int pollingSeconds = 0)
    {
        auto* wait = new WaitViewController(kOrder);
        wait->setOrderId(kOrder);
        wait->setPollingDuration(pollingSeconds);
        delegate->rootNaviViewController()->presentViewControllerAnimatedCompletion(
            new NavigationController(wait), true);
        settle();
        return wait;
    }

    // The waiting screen presented over the home navigation, or nothing.
    WaitViewController* presentedWaitingScreen() const
    {
        auto* navigation
            = qobject_cast<NavigationController*>(delegate->rootNaviViewController()->presentedViewController());
        return navigation ? qobject_cast<WaitViewController*>(navigation->viewControllers().value(0)) : nullptr;
    }

    QList<ChatMainViewController*> conversations() const
    {
        QList<ChatMainViewController*> chats;
        for (QWidget* top : QApplication::topLevelWidgets())
            chats += top->findChildren<ChatMainViewController*>();
        return chats;
    }

    std::shared_ptr<HistroyList> row() { return store()->histroyItemForOrderId(kOrder); }

    // "取消打车", then its confirmation's "取消打车".
    void confirmCancel(WaitViewController* wait)
    {
        clickInWindow(wait->cancelButton());
        QVERIFY(wait->activeAlert());
        QCOMPARE(wait->activeAlert()->buttonTitleAtIndex(1), QStringLiteral("取消打车"));
        clickInWindow(wait->activeAlert()->buttonAtIndex(1));
    }

    AlertView* alertWithButton(const QString& title) const
    {
        for (AlertView* alert : AlertView::visibleAlerts()) {
            for (int i = 0; i < alert->numberOfButtons(); ++i) {
                if (alert->buttonTitleAtIndex(i) == title)
                    return alert;
            }
        }
        return nullptr;
    }
};

// The text of the queued toast the passenger sees now: faded in, in a view that shows.
QString toastShown()
{
    const QList<CnToastView*> toasts = CnToastView::queuedToasts();
    const CnToastView* toast = toasts.value(0);
    return toast && toast->isVisible() && View::alpha(toast) == 1.0 ? toast->textLabel()->text() : QString();
}

QString alertShown()
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts();
    return alerts.isEmpty() ? QString() : alerts.first()->title();
}

// A drag with the left button across the widget, in steps, sent to its window.
void dragInWindow(const QWidget* widget, const QPoint& from, const QPoint& to)
{
    const QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    constexpr int kSteps = 10;
    QTest::mousePress(window, Qt::LeftButton, {}, widget->mapTo(top, from));
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(window, widget->mapTo(top, from + (to - from) * step / kSteps));
    QTest::mouseRelease(window, Qt::LeftButton, {}, widget->mapTo(top, to));
}

Button* leftBarButton(ViewController* screen)
{
    BarButtonItem* item = screen->navigationItem()->leftBarButtonItem();
    return item && item->customView() ? item->customView()->findChild<Button*>() : nullptr;
}

} // namespace

// The waiting screen in the running app: its return after a relaunch, what the current active order is when
// it ends, that nothing of it runs after it ended, and a cancel crossing the driver's acceptance.
class TestWaitViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    // The order kept in the launch keys with its row comes back on its own waiting screen a second after the
    // look-up the push channel's first authentication runs, given its row; showing it drops the keys.
    void keptOrderReopensItsWaitingScreen()
    {
        Fixture f;
        QVERIFY(f.launchSignedIn());
        // What an earlier run left: the waiting order's row and its launch key.
        QVERIFY(f.store()->addNewHistroyItemPassengerId(kOrder, kUid));
        UserDefaults::standardUserDefaults()->setObjectForKey(kOrder, StoreOperations::kOrderIdForLaunch);
        f.store()->checkUnHandledOrder();
        f.clock().advance(999);
        QVERIFY(!f.presentedWaitingScreen());

        f.clock().advance(1);
        f.settle();
        WaitViewController* wait = f.presentedWaitingScreen();
        QVERIFY(wait);
        QCOMPARE(wait->orderId(), kOrder);
        QCOMPARE(wait->histroyListItem()->orderid(), kOrder);
        QCOMPARE(wait->pollingDuration(), 0);
        QVERIFY(wait->isAppeared());
        QCOMPARE(f.store()->currentActiveOrderId(), kOrder);
        QVERIFY(!UserDefaults::standardUserDefaults()->contains(StoreOperations::kOrderIdForLaunch));
    }

    // However the screen ends, its polling, nearby-driver queries and ticker stop with it, and the current
    // active order names what shows next: nothing, or the conversation's order.
    void nothingRunsAfterTheScreenEnded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("activeOrder");
        QTest::newRow("cancelled") << "cancel" << QString();
        QTest::newRow("handed over") << "accept" << kOrder;
        QTest::newRow("signed out") << "logout" << QString();
        QTest::newRow("closed by the service") << "expire" << QString();
    }
    void nothingRunsAfterTheScreenEnded()
    {
        QFETCH(QString, ending);
        QFETCH(QString, activeOrder);
        Fixture f;
        QVERIFY(f.launchSignedIn());
        QPointer<WaitViewController> wait = f.open(10);
        QCOMPARE(f.store()->currentActiveOrderId(), kOrder);
        for (int second = 0; second < 15; ++second)
            f.settle();
        QVERIFY(waitUntil([&] { return f.received(ServiceCommand::GetOrderInfo) >= 2; }));
        QVERIFY(f.received(ServiceCommand::GetNearbyDrivers) >= 1);

        if (ending == "cancel") {
            f.confirmCancel(wait);
            QVERIFY(waitUntil([&] { return f.service.service().waiting().isCancelled(kOrder); }));
            QVERIFY(waitUntil([&] { return !wait || wait->waitingOrder()->terminated(); }));
        } else if (ending == "accept") {
            f.driver.accept(kOrder);
            QVERIFY(waitUntil([&] { return f.conversations().size() == 1; }));
        } else if (ending == "logout") {
            f.delegate->logOut();
        } else {
            f.driver.closeOrder(kOrder);
            QVERIFY(waitUntil([&] { return f.pushed(PushCommand::Acknowledge) >= 1; }));
        }
        f.settle();
        f.settle();
        QVERIFY(waitUntil([&] { return f.service.engine().requestArray().isEmpty(); }));
        QCOMPARE(f.store()->currentActiveOrderId(), activeOrder);
        if (ending == "logout")
            QCOMPARE(UserDefaults::standardUserDefaults()->stringForKey(StoreOperations::kOrderIdForLaunch), kOrder);

        const int polls = f.received(ServiceCommand::GetOrderInfo);
        const int nearby = f.received(ServiceCommand::GetNearbyDrivers);
        for (int minute = 0; minute < 5; ++minute)
            f.clock().advance(60000);
        QVERIFY(waitUntil([&] { return f.service.engine().requestArray().isEmpty(); }));
        QCOMPARE(f.received(ServiceCommand::GetOrderInfo), polls);
        QCOMPARE(f.received(ServiceCommand::GetNearbyDrivers), nearby);
    }

    // Whatever the answer to a confirmed cancel, the passenger sees it. Cancelled: the screen closes, and once
    // the order is ten minutes old the home screen offers to publish it again. Taken: the conversation opens;
    // or, while the acceptance has not reached the screen (a refusal without it, or one the application files
    // without announcing it, as when it holds the order id as taken already), the screen says so, offers
    // "完成" and takes the tip and the cancel away. Refused otherwise: the screen closes, the row stays. A
    // network failure says so and leaves the order waiting, the cancel open to another try.
    void cancelOutcomeIsShown_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("rowKept");
        QTest::addColumn<bool>("conversation");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("alert");
        const QString taken = QStringLiteral("取消失败，已有司机应答");
        QTest::newRow("cancelled") << "" << true << false << false << QString() << QString();
        QTest::newRow("cancelled ten minutes on") << "old" << true << false << false << QString() << "暂时没有司机接单";
        QTest::newRow("taken, refused with the acceptance")
            << "taken" << false << true << true << QString() << QString();
        QTest::newRow("taken, refused without it") << "bare" << false << true << false << taken << QString();
        QTest::newRow("taken, the id already taken") << "known" << false << true << false << taken << QString();
        QTest::newRow("refused, 3002") << "3002" << true << true << false << QString() << QString();
        QTest::newRow("network failure, HTTP 503")
            << "503" << false << true << false << "网络异常，请检查" << QString();
    }
    void cancelOutcomeIsShown()
    {
        QFETCH(QString, setUp);
        QFETCH(bool, closes);
        QFETCH(bool, rowKept);
        QFETCH(bool, conversation);
        QFETCH(QString, toast);
        QFETCH(QString, alert);
        Fixture f;
        QVERIFY(f.launchSignedIn());
        if (setUp == "known") {
            // An order of an earlier run under the same id, long taken.
            const auto earlier = f.store()->addNewHistroyItemPassengerId(kOrder, kUid);
            earlier->setValue(HistroyList::Driverid, QStringLiteral("8000"));
            f.store()->managedObjectContext()->save();
        }
        QPointer<WaitViewController> wait = f.open();
        if (setUp == "old")
            wait->histroyListItem()->setOrderdate(Scheduler::instance()->nowSeconds() - 600);
        if (setUp == "taken" || setUp == "bare" || setUp == "known")
            f.driver.recordAcceptance(kOrder);
        if (setUp == "bare") {
            f.driver.runCommand("refusal bare");
            f.driver.setAnswerDelayMs(60000);
        }
        if (setUp == "3002") {
            f.service.service().setReply(ServiceCommand::CancelOrder,
                ScriptedReply::code(ServiceCommand::CancelOrder, 3002, QStringLiteral("refused")));
        }
        if (setUp == "503")
            f.service.service().setReply(ServiceCommand::CancelOrder, ScriptedReply::raw({}, "text/plain", 503));
        f.confirmCancel(wait);
        QVERIFY(waitUntil([&] { return !ProgressHud::HUDForView(wait); }));
        f.clock().advance(CnToastView::kFadeInMs + 100);

        QCOMPARE(toastShown(), toast);
        QCOMPARE(alertShown(), alert);
        QCOMPARE(!f.presentedWaitingScreen(), closes);
        QCOMPARE(bool(f.row()), rowKept);
        QCOMPARE(f.conversations().size() == 1 && f.conversations().first()->isVisible(), conversation);
        if (closes || conversation)
            return;
        const bool refusedForADriver = toast == QStringLiteral("取消失败，已有司机应答");
        Button* done = leftBarButton(wait);
        QCOMPARE(done && done->isVisible() && done->title(Button::State::Normal) == QStringLiteral("完成"),
            refusedForADriver);
        QCOMPARE(wait->setPriceButton()->isEnabled(), !refusedForADriver);
        clickInWindow(wait->cancelButton());
        QCOMPARE(bool(wait->activeAlert()), !refusedForADriver);
    }

    // A cancel crossing the acceptance ends in one conversation, whichever reaches the app first, and the
    // row keeps its driver. A refusal without the acceptance leaves "完成"; the screen closes on it with the
    // row kept, and the acceptance that follows still leads to the conversation.
    void cancelCrossingTheAcceptance_data()
    {
        QTest::addColumn<QString>("race");
        QTest::addColumn<bool>("bare");
        QTest::newRow("push before the refusal") << "push" << false;
        QTest::newRow("refusal before the push") << "refusal" << false;
        QTest::newRow("refusal without result, then 完成") << "refusal" << true;
    }
    void cancelCrossingTheAcceptance()
    {
        QFETCH(QString, race);
        QFETCH(bool, bare);
        Fixture f;
        QVERIFY(f.launchSignedIn());
        f.driver.runCommand("race " + race);
        if (bare) {
            f.driver.runCommand("refusal bare");
            f.driver.setAnswerDelayMs(5000);
        }
        QPointer<WaitViewController> wait = f.open();
        f.confirmCancel(wait);
        QVERIFY(waitUntil([&] { return f.received(ServiceCommand::CancelOrder) == 1; }));
        if (bare) {
            QVERIFY(waitUntil([&] { return leftBarButton(wait) != nullptr; }));
            QVERIFY(waitUntil([&] { return f.received(ServiceCommand::GetOrderInfo) == 1; }));
            QVERIFY(f.conversations().isEmpty());
            Button* done = leftBarButton(wait);
            QCOMPARE(done->title(Button::State::Normal), QStringLiteral("完成"));
            clickInWindow(done);
            f.settle();
            QVERIFY(!f.presentedWaitingScreen());
            QVERIFY(f.row());
        } else {
            // The first of the two to arrive hands over.
            QVERIFY(waitUntil([&] { return f.conversations().size() == 1; }));
        }
        f.clock().advance(WaitingService::kRaceGapMs);
        f.settle();
        if (bare) {
            QVERIFY(waitUntil([&] { return f.alertWithButton(QStringLiteral("去看看")); }));
            f.clock().advance(5000);
            QVERIFY(waitUntil([&] { return f.service.engine().requestArray().isEmpty(); }));
            clickInWindow(f.alertWithButton(QStringLiteral("去看看"))->buttonAtIndex(1));
            f.settle();
        }
        QVERIFY(waitUntil([&] { return f.conversations().size() == 1; }));
        f.settle();
        QCOMPARE(f.conversations().size(), 1);
        QVERIFY(f.conversations().first()->isAppeared());
        QCOMPARE(f.conversations().first()->orderId(), kOrder);
        QVERIFY(f.row());
        QCOMPARE(f.row()->driverid(), f.driver.driver().did);
        QCOMPARE(f.store()->currentActiveOrderId(), kOrder);
    }

    // An acceptance pushed while the kept order was about to come back is parked, taken back by its waiting
    // screen as it loads and handed over a second later, without polling; when the screen closed within that
    // second it still reaches the application, which files the driver and offers the conversation.
    void parkedAcceptanceIsHandedBack_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("screen up") << false;
        QTest::newRow("screen closed at 0.5 s") << true;
    }
    void parkedAcceptanceIsHandedBack()
    {
        QFETCH(bool, closeFirst);
        Fixture f;
        QVERIFY(f.launchSignedIn());
        QVERIFY(f.store()->addNewHistroyItemPassengerId(kOrder, kUid));
        UserDefaults::standardUserDefaults()->setObjectForKey(kOrder, StoreOperations::kOrderIdForLaunch);
        f.store()->checkUnHandledOrder();
        f.driver.accept(kOrder);
        QVERIFY(waitUntil([&] { return f.pushed(PushCommand::Acknowledge) >= 1; }));
        QVERIFY(f.row()->driverid().isEmpty());

        f.clock().advance(1000);
        QVERIFY(f.presentedWaitingScreen());
        f.clock().advance(500);
        if (closeFirst) {
            f.delegate->rootNaviViewController()->dismissViewControllerAnimatedCompletion(false);
            QVERIFY(!f.presentedWaitingScreen());
        }
        f.clock().advance(499);
        QVERIFY(f.row()->driverid().isEmpty());
        f.clock().advance(1);
        QCOMPARE(f.row()->driverid(), f.driver.driver().did);
        f.settle();
        QCOMPARE(f.conversations().size(), closeFirst ? 0 : 1);
        QCOMPARE(f.received(ServiceCommand::GetOrderInfo), 0);
        if (closeFirst)
            QVERIFY(f.alertWithButton(QStringLiteral("去看看")));
    }

    // Nothing but the map lies between the ticker and what stands below it: the bottom bar until the tip
    // panel rises (between 11 and 59 seconds), the panel after; where the configuration offers no tip
    // ("penb" 0) the panel never rises and the map keeps reaching the bar. The locate button keeps to the
    // map's lower corner in every state.
    void mapReachesWhatStandsBelowIt_data()
    {
        QTest::addColumn<QString>("penb");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("raised");
        QTest::newRow("before the rise") << "1" << 8 << false;
        QTest::newRow("after the rise") << "1" << 20 << true;
        QTest::newRow("no tip offered") << "0" << 20 << false;
    }
    void mapReachesWhatStandsBelowIt()
    {
        QFETCH(QString, penb);
        QFETCH(int, seconds);
        QFETCH(bool, raised);
        Fixture f;
        const QVariantMap config { { QStringLiteral("penb"), penb }, { QStringLiteral("money"), QStringLiteral("5") } };
        f.service.service().setReply(
            ServiceCommand::ClientConfig, ScriptedReply::code(ServiceCommand::ClientConfig, 0, QString(), config));
        QVERIFY(f.launchSignedIn());
        f.delegate->setClientConfig(config);
        WaitViewController* wait = f.open();
        for (int second = 1; second < seconds; ++second)
            f.settle();
        QCOMPARE(wait->panelRaised(), raised);
        MapView* map = wait->mapView();
        const QWidget* bar = wait->cancelButton()->parentWidget();
        const int below = raised ? wait->holderView()->y() : bar->y();
        QCOMPARE(map->geometry().bottom() + 1, below);
        for (const int x : { 10, map->width() / 2, map->width() - 10 }) {
            const QWidget* hit = map->parentWidget()->childAt(QPoint(x, below - 3));
            QVERIFY2(hit == map || map->isAncestorOf(hit), qPrintable(QString::number(x)));
        }
        QVERIFY(map->geometry().contains(wait->locateButton()->geometry()));
    }

    // A drag that leaves the pick-up just inside the map's top or bottom edge hides nothing: the locate button
    // stays away. The rising tip panel then shrinks the map around its centre, past the pick-up, and the
    // locate button shows, and brings the pick-up back.
    void theLocateButtonShowsWhenTheRiseHidesThePickUp_data()
    {
        QTest::addColumn<int>("edge");
        QTest::newRow("near the top") << 8;
        QTest::newRow("near the bottom") << -8;
    }
    void theLocateButtonShowsWhenTheRiseHidesThePickUp()
    {
        QFETCH(int, edge);
        Fixture f;
        QVERIFY(f.launchSignedIn());
        WaitViewController* wait = f.open();
        MapView* map = wait->mapView();
        const QGeoCoordinate pickUp = map->centerCoordinate();
        const QPoint middle(map->width() / 2, map->height() / 2);
        dragInWindow(map, middle, QPoint(middle.x(), edge > 0 ? edge : map->height() + edge));
        f.settle();
        const QRectF mapArea(QPointF(), QSizeF(map->size()));
        QVERIFY(mapArea.contains(map->convertCoordinateToPoint(pickUp)));
        QVERIFY(!wait->panelRaised());
        QVERIFY(!wait->locateButton()->isVisible());

        for (int second = 0; second < 60 && !wait->panelRaised(); ++second)
            f.settle();
        f.settle();
        QVERIFY(wait->panelRaised());
        QVERIFY(!QRectF(QPointF(), QSizeF(map->size())).contains(map->convertCoordinateToPoint(pickUp)));
        QVERIFY(wait->locateButton()->isVisible());
        clickInWindow(wait->locateButton());
        f.settle();
        QVERIFY(map->centerCoordinate().distanceTo(pickUp) < 1);
        QVERIFY(!wait->locateButton()->isVisible());
    }

    // The map ends where the risen tip panel begins. With the panel up and the locate button showing (a drag
    // took the pick-up point off the map), a click anywhere along the "+N元" button raises the tip and
    // leaves the map where the drag put it; the locate button still brings the map back.
    void tipButtonIsClearOfTheLocateButton_data()
    {
        QTest::addColumn<double>("across");
        QTest::newRow("centre") << 0.5;
        QTest::newRow("right end") << 0.9;
    }
    void tipButtonIsClearOfTheLocateButton()
    {
        QFETCH(double, across);
        Fixture f;
        QVERIFY(f.launchSignedIn());
        WaitViewController* wait = f.open();
        MapView* map = wait->mapView();
        const QGeoCoordinate pickUp = map->centerCoordinate();
        const int middle = map->height() / 2;
        dragInWindow(map, QPoint(map->width() - 20, middle), QPoint(20, middle));
        f.settle();
        const QGeoCoordinate dragged = map->centerCoordinate();
        QVERIFY(dragged.distanceTo(pickUp) > 100);
        for (int second = 0; second < 16; ++second)
            f.settle();
        QVERIFY(wait->panelRaised());
        QCOMPARE(map->geometry().bottom() + 1, wait->holderView()->y());
        QVERIFY(wait->locateButton()->isVisible());

        Button* tip = wait->setPriceButton();
        clickInWindow(tip, QPoint(qRound(tip->width() * across), tip->height() / 2));
        QVERIFY(waitUntil([&] { return f.received(ServiceCommand::SetPrice) == 1; }));
        QVERIFY(waitUntil([&] { return !ProgressHud::HUDForView(wait); }));
        f.settle();
        QVERIFY(map->centerCoordinate().distanceTo(dragged) < 1);

        clickInWindow(wait->locateButton());
        f.settle();
        QVERIFY(map->centerCoordinate().distanceTo(pickUp) < 1);
        QCOMPARE(f.received(ServiceCommand::SetPrice), 1);
    }
};

QTEST_MAIN(TestWaitViewController)
#include "tst_waitviewcontroller.moc"
