/*
 * Implements the home-screen fixture. The constructor points the map search at the local test
 * service and installs the fixture's own analytics, sound, network, names, adverts and application
 * as the shared instances. The destructor first destroys the window and then removes those
 * instances in reverse order. open() builds the window, the navigation stack and the home
 * controller. openWithQuickCalls() chains open(), the first zoom, clock advances and network
 * toggling in a fixed order. The other helpers drive the shared manual clock, feed location fixes
 * and keyboard notifications straight to the controller, and read back counts, events and history
 * rows.
 */
#include "tests/ride/HomeFixture.h"

#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "ride/FromLocationTableViewCell.h"
#include "ride/OwnPositionTracker.h"
#include "ride/PinHelper.h"

#include <QGeoPositionInfo>
#include <QTest>
#include <QWindow>

namespace lantu::hometest {

const QGeoCoordinate kBeijing(39.9135, 116.4108);

// Changes only the latitude; north(0.01) gives (39.9235, 116.4108).
QGeoCoordinate north(double degrees)
{
    return QGeoCoordinate(kBeijing.latitude() + degrees, kBeijing.longitude());
}

QGeoCoordinate onMap(const QGeoCoordinate& wgs84)
{
    return CoordinateConversion::wgs84ToMap(wgs84).value();
}

void storeHistory(const QStringList& texts)
{
    QVariantList list;
    for (int i = 0; i < texts.size(); ++i) {
        QString text = texts.at(i);
        // A trailing '*' is removed from the stored text and sets pin to 1, so "Home*" is stored
        // as "Home" with pin 1.
        const bool pinned = text.endsWith(QLatin1Char('*'));
        if (pinned)
            text.chop(1);
        // Each entry gets a latitude 0.01 further north by its index, so the third is at 39.92,
        // and no two entries share a position.
        list.append(
            QVariantMap { { "addr", text }, { "lat", 39.9 + i / 100.0 }, { "lng", 116.4 }, { "pin", pinned ? 1 : 0 } });
    }
    PinHelper::setFromAddr2(list);
}

QStringList numbered(int count, bool pinned)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("Place %1%2").arg(i).arg(pinned ? "*" : ""));
    return texts;
}

Fixture::Fixture(bool active)
{
    // With no position source, the only locations the screen receives are the ones fix() passes
    // in.
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(service.port()));
    AdvManager::setSharedInstance(&adverts);
    Application::setSharedApplication(&application);
    Analytics::setInstance(&analytics);
    SystemSound::setInstance(&sound);
    Reachability::setInstance(&reachability);
    MagicFromAddr::setDefaultInstance(&names);
    if (active)
        application.launch(nullptr);
}

Fixture::~Fixture()
{
    // The window, and with it the home screen, goes first, before any shared instance it was built
    // against is cleared.
    window.reset();
    MagicFromAddr::setDefaultInstance(nullptr);
    Reachability::setInstance(nullptr);
    SystemSound::setInstance(nullptr);
    Analytics::setInstance(nullptr);
    Application::setSharedApplication(nullptr);
    AdvManager::setSharedInstance(nullptr);
    // Resets the screen height a test may have changed, so the next test starts at the short
    // height.
    Screen::setHeight(Screen::kShortHeight);
}

void Fixture::storePosition(const QGeoCoordinate& position)
{
    UserDefaults::standardUserDefaults()->setObjectForKey(position.latitude(), OwnPositionTracker::kLastLatKey);
    UserDefaults::standardUserDefaults()->setObjectForKey(position.longitude(), OwnPositionTracker::kLastLonKey);
}

HomeViewController* Fixture::open(bool signedIn)
{
    // Signs in as user "1001", the same id openWithQuickCalls later gives to setWarnQuickCallTaxi.
    if (signedIn)
        service.signIn("1001", "token-1001", 3);
    window = std::make_unique<Window>();
    home = new HomeViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setIsLoggedIn(signedIn);
    window->makeKeyAndVisible();
    return home;
}

HomeViewController* Fixture::openWithQuickCalls()
{
    // The network reads as unreachable until the pick-up text is typed, so the zoom and the jump
    // start no address lookup that could overwrite it.
    reachability.reachable = false;
    storePosition(onMap(kBeijing));
    open(true);
    home->setCity(QStringLiteral("北京市"));
    zoomFirst();
    home->jumpToLocation(onMap(kBeijing));
    // Goes 2000 ms past the quick-call delay, so the buttons have fully risen.
    clock().advance(HomeViewController::kQuickCallShowMs + 2000);
    home->ctf_from()->setText(QStringLiteral("王府井大街"));
    reachability.reachable = true;
    // Records the quick-call warning for user "1001" kWarnQuickCallTimes times, once per loop
    // pass.
    for (int confirmed = 0; confirmed < PinHelper::kWarnQuickCallTimes; ++confirmed)
        PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
    return home;
}

void Fixture::zoomFirst()
{
    home->zoomRect();
    // Runs the pin's lift and then its drop back to back, so the pin has landed when this returns.
    clock().advance(HomeViewController::kPinLiftMs + HomeViewController::kPinDropMs);
}

void Fixture::fix(const QGeoCoordinate& wgs84)
{
    // Stamped with the current UTC time and passed as a one-element list directly to the
    // controller's location callback.
    const QGeoPositionInfo info(wgs84, QDateTime::currentDateTimeUtc());
    home->locationManagerDidUpdateLocations(home->locationManager(), { info });
}

int Fixture::received(ServiceCommand cmd)
{
    return int(service.service().receivedCommand(cmd).size());
}

bool Fixture::eventRecorded(const QString& name) const
{
    // Analytics records each event as "event " followed by its name.
    return analytics.calls().contains(QStringLiteral("event ") + name);
}

QStringList Fixture::rowTexts() const
{
    QStringList texts;
    TableView* table = home->historyTable();
    for (int row = 0; row < table->numberOfRows(); ++row)
        texts.append(static_cast<FromLocationTableViewCell*>(table->cellForRowAtIndexPath(row))->lb_text()->text());
    return texts;
}

void Fixture::keyboard(const QString& name)
{
    // Posted with the pick-up field as the sender: a 320 by 216 keyboard whose top is at y 264,
    // with a 0.25 s animation. The clock then advances through kSlideMs.
    NotificationCenter::defaultCenter()->postNotificationName(name, home->ctf_from(),
        { { KeyboardNotifications::kFrameEndKey, QRect(0, 264, 320, 216) },
            { KeyboardNotifications::kAnimationDurationKey, 0.25 } });
    clock().advance(KeyboardNotifications::kSlideMs);
}

} // namespace lantu::hometest
