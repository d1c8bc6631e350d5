// The waiting screen in the running app (the application object launched with the ride and trip subsystems):
// opening it (its order's row, the map, 20 driver pins from a nearby-driver answer and the ticker's first
// text) to its first frame, beside an empty base screen presented the same way; and the hand-over, from the
// application's onDriverComing: with the acceptance to the conversation on top with its first frame, beside
// pushing an empty base screen on the waiting screen's navigation. Prints each time over its baseline's at
// the end; opening should stay within three times the empty screen. The window is phone sized.
#include "app/AppDelegate.h"
#include "bench/TimesReporter.h"
#include "foundation/CnHelper.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/RideSubsystem.h"
#include "ride/WaitViewController.h"
#include "tests/app/AppStandIns.h"
#include "tools/localservice/ScriptedDriver.h"
#include "trip/TripSubsystem.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace lantu;

namespace {

constexpr int kDriverPins = 20;

// The launched app against the local test service, signed in as passenger 1001.
struct App : AppStandIns
{
    RideSubsystem ride;
    TripSubsystem trip;
    std::unique_ptr<AppDelegate> delegate;
    int nextOrder = 800000;

    App()
    {
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        AppSettings::setOverride(MapSettings::kTilesKey,
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(service.port()));
        CnHelper::closeGuides();
        service.signIn(QStringLiteral("1001"), QStringLiteral("token-1001"), 3);
        delegate = std::make_unique<AppDelegate>(&ride);
        delegate->setTripServices(&trip);
        application.launch(delegate.get());
        settle();
    }
    ~App() { delegate.reset(); }

    void settle()
    {
        service.env().scheduler().advance(1000);
        QCoreApplication::processEvents();
    }
    NavigationController* home() const { return delegate->rootNaviViewController(); }
    QString newOrder() { return QString::number(nextOrder++); }
    void present(ViewController* screen)
    {
        home()->presentViewControllerAnimatedCompletion(new NavigationController(screen), false);
    }
    void dismiss()
    {
        home()->dismissViewControllerAnimatedCompletion(false);
        settle();
    }
};

std::unique_ptr<App> g_app;
App& app()
{
    return *g_app;
}

QImage frame()
{
    return QImage(app().delegate->window()->size(), QImage::Format_ARGB32_Premultiplied);
}

// A nearby-driver answer of 20 positions on a small circle around the pick-up point.
QVariantMap nearbyAnswer()
{
    QVariantList positions;
    for (int i = 0; i < kDriverPins; ++i) {
        const double angle = 2 * M_PI * i / kDriverPins;
        positions.append(QVariantMap { { QStringLiteral("lat"), 39.9087 + 0.006 * std::sin(angle) },
            { QStringLiteral("lng"), 116.3975 + 0.006 * std::cos(angle) } });
    }
    return { { QStringLiteral("cmd"), commandNumber(ServiceCommand::GetNearbyDrivers) }, { QStringLiteral("code"), 0 },
        { QStringLiteral("result"),
            QVariantMap { { QStringLiteral("dripos"), positions }, { QStringLiteral("dripn"), kDriverPins } } } };
}

WaitViewController* openWaiting()
{
    const QString orderId = app().newOrder();
    auto* wait = new WaitViewController(orderId);
    wait->setOrderId(orderId);
    app().present(wait);
    wait->cnNetworkEngineDataReceivedTag(nullptr, nearbyAnswer(), nullptr);
    return wait;
}

void BM_Open_Waiting(benchmark::State& state)
{
    QImage image = frame();
    for (auto _ : state) {
        WaitViewController* wait = openWaiting();
        app().delegate->window()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        if (wait->driverPins() != kDriverPins || wait->tickerText().isEmpty()) {
            state.SkipWithError("the screen did not show its pins and ticker");
            return;
        }
        state.PauseTiming();
        app().dismiss();
        state.ResumeTiming();
    }
}

void BM_Open_Empty(benchmark::State& state)
{
    QImage image = frame();
    for (auto _ : state) {
        app().present(new BaseViewController);
        app().delegate->window()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        app().dismiss();
        state.ResumeTiming();
    }
}

void BM_HandOver_Waiting(benchmark::State& state)
{
    QImage image = frame();
    for (auto _ : state) {
        state.PauseTiming();
        WaitViewController* wait = openWaiting();
        const QVariantMap acceptance = ScriptedDriver::acceptanceResult(wait->orderId(), ScriptedDriver::Driver());
        state.ResumeTiming();
        app().delegate->onDriverComing(acceptance);
        app().delegate->window()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        if (wait->navigationController()->topViewController() == wait) {
            state.SkipWithError("no conversation on top");
            return;
        }
        state.PauseTiming();
        app().dismiss();
        state.ResumeTiming();
    }
}

void BM_HandOver_Empty(benchmark::State& state)
{
    QImage image = frame();
    for (auto _ : state) {
        state.PauseTiming();
        WaitViewController* wait = openWaiting();
        state.ResumeTiming();
        wait->navigationController()->pushViewControllerAnimated(new BaseViewController, false);
        app().delegate->window()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        app().dismiss();
        state.ResumeTiming();
    }
}

// Prints the usual table, then each of the waiting screen's times over its baseline's.
void printRatios(const TimesReporter::Times& times)
{
    std::printf("\nwaiting screen / empty base screen done alike (ms each):\n");
    for (const auto& [name, seconds] : times) {
        const auto at = name.find("_Waiting");
        if (at == std::string::npos)
            continue;
        const auto empty = times.find(name.substr(0, at) + "_Empty");
        if (empty == times.end() || empty->second <= 0)
            continue;
        std::printf("  %-9s %8.3f  empty %8.3f  %6.2fx\n", name.substr(3, at - 3).c_str(), seconds * 1e3,
            empty->second * 1e3, seconds / empty->second);
    }
}

} // namespace

BENCHMARK(BM_Open_Waiting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Empty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOver_Waiting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOver_Empty)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_app = std::make_unique<App>();
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_app.reset();
    return 0;
}
