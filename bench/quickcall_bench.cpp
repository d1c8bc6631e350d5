/*
 * Times a passenger's quick call on the home screen: a click on the quick-call view's button 0
 * until a screen is presented over the home screen's navigation, beside the bare 30001 publication
 * through the network engine, both against a local test service. main signs in, sets up the home
 * screen offscreen with a start address and map position, and only then runs the benchmarks, which
 * reach the service and home screen through two globals it sets. The reporter then prints the
 * tap's time over the bare round trip's.
 */
#include "bench/TimesReporter.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnTextField.h"
#include "platform/AppSettings.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/HomeViewController.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiView.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/RecordingAsker.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace lantu;

namespace {

LocalServiceFixture* g_service = nullptr;
HomeViewController* g_home = nullptr;

// Pumps events in 5 ms slices until done holds or 10 s pass; the last check tells a late success
// from a timeout.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A tap on the home button of a passenger past the count-down, until the waiting screen is presented.
void BM_QuickCall_TapToWaiting(benchmark::State& state)
{
    for (auto _ : state) {
        g_home->qcView()->button(0)->click();
        if (!waitFor([] { return g_home->navigationController()->presentedViewController() != nullptr; })) {
            state.SkipWithError("no waiting screen");
            return;
        }
        // Left out of the timing: the waiting screen is dismissed and the test clock moved on by
        // 2000, as main does before the first tap, so every tap starts from the same home screen.
        state.PauseTiming();
        g_home->navigationController()->dismissViewControllerAnimatedCompletion(false);
        g_service->env().scheduler().advance(2000);
        state.ResumeTiming();
    }
}

// The bare publication: command 30001 out and its reply back through the service client.
void BM_QuickCall_Bare30001(benchmark::State& state)
{
    const QVariantMap record = CnLoginInfo::instance()->orderInfo();
    for (auto _ : state) {
        RecordingAsker asker;
        CnNetworkEngine::sharedInstance()->publishOrderDelegate(record, &asker);
        // One reply within 10 s counts as the round trip; without it the benchmark stops with an
        // error.
        if (!asker.waitForCalls(1, 10000)) {
            state.SkipWithError("no reply");
            return;
        }
    }
}

void printRatios(const TimesReporter::Times& times)
{
    const auto bare = times.find("BM_QuickCall_Bare30001");
    const auto tap = times.find("BM_QuickCall_TapToWaiting");
    // Skips the ratio when either result is missing or the bare time is zero, which would divide
    // by zero.
    if (bare == times.end() || tap == times.end() || bare->second <= 0)
        return;
    std::printf("\nquick call, tap to waiting screen / bare 30001 round trip (ms):\n  %8.3f / %8.3f = %6.1fx\n",
        tap->second * 1e3, bare->second * 1e3, tap->second / bare->second);
}

} // namespace

BENCHMARK(BM_QuickCall_TapToWaiting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickCall_Bare30001)->Unit(benchmark::kMillisecond)->UseRealTime();

// Run by hand: build/bench/quickcall_bench. Offscreen, against the local test service on a free port.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LocalServiceFixture service;
    g_service = &service;
    AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
    Application application;
    Application::setSharedApplication(&application);
    application.launch(nullptr);
    service.signIn("1001", "token-1001", 3);
    // Three calls for user 1001 put the passenger past the count-down that the tap benchmark
    // expects.
    for (int i = 0; i < 3; ++i)
        PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
    PinHelper::saveLocationSelIndex(
        QVariantMap { { "name", "国贸" }, { "address", "朝阳区" }, { "lat", 39.9087 }, { "lng", 116.4605 } }, 0);
    Window window;
    g_home = new HomeViewController;
    auto* navigation = new NavigationController(g_home);
    window.setRootViewController(navigation);
    g_home->setIsLoggedIn(true);
    window.makeKeyAndVisible();
    g_home->jumpToLocation(CoordinateConversion::wgs84ToMap(QGeoCoordinate(39.9135, 116.4108)).value());
    g_home->ctf_from()->setText(QStringLiteral("王府井大街138号"));
    service.env().scheduler().advance(2000);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Cleared before the local application object is destroyed, so the shared pointer is not left
    // pointing at it.
    Application::setSharedApplication(nullptr);
    return 0;
}
