/*
 * Screenshots of the signed-in home screen in six states of voice ordering: voice mode, recording,
 * recorded, playing back, text mode with the switch to voice, and a city without voice. voiceShot
 * builds each one in order. openHome points map tiles at a local service, seeds the last position,
 * order mode, user and a history pick-up, installs scripted audio devices and an Application, and
 * shows the home screen. act then drives the state on the test clock, and waitForTiles lets tiles
 * arrive before the shared application is cleared.
 */
#include "foundation/CityConfigHelper.h"
#include "platform/AppSettings.h"
#include "platform/UserDefaults.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Application.h"
#include "platform/views/MapTileLoader.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/OwnPositionTracker.h"
#include "ride/PinHelper.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToneSweep.h"
#include "tools/localservice/LocalHttpService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace lantu;

namespace {

// The passenger stands on Wangfujing, in the local test service's city.
const QGeoCoordinate kWangfujing(39.9135, 116.4108);

// Each value names one shot; openHome reads it to choose the order mode, and act switches on it.
enum class State { VoiceMode, Recording, Recorded, Playing, TextWithSwitch, CityWithoutVoice };

// A microphone that hears a spoken-like tone and a loudspeaker, both scripted: the gallery has no sound card.
ScriptedAudioDevices& devices()
{
    // The devices are built once, but the input tone is set again on every call, so each shot
    // hands its microphone the same sweep.
    static ScriptedAudioDevices scripted;
    scripted.setInputPcm(toneSweep(8000 * 12, 300.0, 3400.0, 0.6));
    return scripted;
}

// The signed-in home screen with its map tiles from the test service and a pick-up chosen from the history.
std::unique_ptr<Window> openHome(TestEnvironment& environment, State state, HomeViewController*& home)
{
    auto window = std::make_unique<Window>();
    const quint16 port = (new LocalHttpService(window.get()))->listen();
    AppSettings::setOverride(
        MapSettings::kTilesKey, QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
    // The location source is set to none, so the position the screen has is the one seeded below.
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    // The stored position is in map coordinates, converted from WGS-84. value() takes the
    // conversion of this point to succeed.
    const QGeoCoordinate onMap = CoordinateConversion::wgs84ToMap(kWangfujing).value();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(onMap.latitude(), OwnPositionTracker::kLastLatKey);
    defaults->setObjectForKey(onMap.longitude(), OwnPositionTracker::kLastLonKey);
    const bool voice = state != State::TextWithSwitch && state != State::CityWithoutVoice;
    // The voice states store order mode 2; the text-with-switch and no-voice states store 1.
    defaults->setObjectForKey(voice ? 2 : 1, HomeViewController::kOrderModeKey);
    environment.loginInfo().setUid(QStringLiteral("1001"));
    PinHelper::setFromAddr2(QVariantList { QVariantMap {
        { "addr", QStringLiteral("王府井大街138号") }, { "lat", 39.9135 }, { "lng", 116.4108 }, { "pin", 0 } } });
    AudioDevices::setInstance(&devices());
    auto* application = new Application;
    application->setParent(window.get());
    Application::setSharedApplication(application);
    application->launch(nullptr);
    // The tile loader is shared only while the home screen is built and shown, then cleared. The
    // window still owns it as its child.
    MapTileLoader::setSharedInstance(new MapTileLoader(window.get()));
    home = new HomeViewController;
    auto* navigation = new NavigationController(home);
    navigation->setNavigationBarHiddenAnimated(true, false);
    window->setRootViewController(navigation);
    home->setIsLoggedIn(true);
    window->makeKeyAndVisible();
    MapTileLoader::setSharedInstance(nullptr);
    return window;
}

void waitForTiles(MapView* map)
{
    QElapsedTimer waited;
    waited.start();
    // Gives up after 20 s of real time, so a shot whose tiles never finish still returns.
    while (map->isLoadingTiles() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Holds the talk button: 1.3 s, the ring part run, the level meter up; or 3.3 s and let go.
void record(HomeViewController* home, ManualScheduler& clock, bool release)
{
    home->reloadHistoryTable();
    // Selects the row at minHistoryItemNum() - 1 as the pick-up before the talk button is touched.
    home->tableViewDidSelectRowAtIndexPath(home->historyTable(), home->minHistoryItemNum() - 1);
    clock.advance(1000);
    home->talkTouchDown();
    // With release false, 1300 ms leaves the button held. With release true, 3300 ms pass and
    // talkTouchUp ends the recording.
    clock.advance(release ? 3300 : 1300);
    if (release)
        home->talkTouchUp();
}

void act(State state, HomeViewController* home, ManualScheduler& clock)
{
    switch (state) {
    case State::VoiceMode:
        break;
    case State::Recording:
        record(home, clock, false);
        break;
    case State::Recorded:
        record(home, clock, true);
        break;
    case State::Playing:
        record(home, clock, true);
        // Playback uses the recording just made; 500 ms of test clock puts it under way.
        home->playBtnPressed();
        clock.advance(500);
        break;
    case State::TextWithSwitch:
        // The glow of the switch to voice at its brightest.
        home->wordButtonPressed();
        clock.advance(700);
        break;
    case State::CityWithoutVoice:
        // The city config lists a single city with voice ordering false before the voice view is
        // shown.
        CityConfigHelper::setCityConfigArray(QVariantList { QVariantMap {
            { CityConfigHelper::kCityName, QStringLiteral("北京") }, { CityConfigHelper::kVoiceOrder, false } } });
        home->showVoiceView(QStringLiteral("北京市"));
        clock.advance(300);
        break;
    }
}

ScreenShot::Make voiceShot(State state)
{
    return [state](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        Screen::setHeight(Screen::kShortHeight);
        HomeViewController* home = nullptr;
        std::unique_ptr<Window> window = openHome(environment, state, home);
        ManualScheduler& clock = environment.scheduler();
        // Three simulated seconds let the home screen's start-up timers run before the state is
        // acted out.
        clock.advance(3000);
        act(state, home, clock);
        waitForTiles(home->mapView());
        // Cleared before returning so no shared pointer outlives this shot. The window is its
        // parent and still owns it.
        Application::setSharedApplication(nullptr);
        return window;
    };
}

const ScreenShot voiceMode("home_voice_mode", voiceShot(State::VoiceMode));
const ScreenShot recording("home_voice_recording", voiceShot(State::Recording));
const ScreenShot recorded("home_voice_recorded", voiceShot(State::Recorded));
const ScreenShot playing("home_voice_playing", voiceShot(State::Playing));
const ScreenShot textWithSwitch("home_text_mode_switch", voiceShot(State::TextWithSwitch));
const ScreenShot cityWithoutVoice("home_city_without_voice", voiceShot(State::CityWithoutVoice));

} // namespace
