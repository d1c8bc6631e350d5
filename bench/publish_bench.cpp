#include "bench/TimesReporter.h"
#include "platform/views/Screen.h"
#include "ride/DestinationMemory.h"
#include "ride/DestinationViewController.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <memory>

using namespace lantu;

namespace {

const QString kCity = QStringLiteral("北京市");
constexpr int kCachedDestinations = 500;

// The publishing screen made, set up and drawn once, its city's 500 popular destinations read from the
// cache: what the passenger waits for after the home screen's next step.
void BM_FirstFrame_Publishing(benchmark::State& state)
{
    const QSize size(Screen::bounds().width(), Screen::bounds().height() - 64);
    for (auto _ : state) {
        auto screen = std::make_unique<DestinationViewController>(
            QStringLiteral("王府井大街138号"), 1, std::make_shared<QVariantList>(), kCity, std::nullopt);
        screen->setContextSource([] {
            return DestinationViewController::AppContext { QVariantMap {
                { "penb", "1" }, { "cpenb", "1" }, { "warntip", "高峰时段加小费更容易打到车" } } };
        });
        screen->resize(size);
        screen->view();
        const QPixmap frame = screen->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        if (screen->destList().size() != kCachedDestinations)
            state.SkipWithError("the cached destinations were not read");
    }
}

// A plain widget of the same size, made and drawn once.
void BM_FirstFrame_Plain(benchmark::State& state)
{
    const QSize size(Screen::bounds().width(), Screen::bounds().height() - 64);
    for (auto _ : state) {
        auto widget = std::make_unique<QWidget>();
        widget->setStyleSheet(QStringLiteral("background: white;"));
        widget->resize(size);
        const QPixmap frame = widget->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

// Prints the usual table, then the screen's first frame over the plain widget's.
void printRatios(const TimesReporter::Times& times)
{
    const auto plain = times.find("BM_FirstFrame_Plain");
    const auto screen = times.find("BM_FirstFrame_Publishing");
    if (plain == times.end() || screen == times.end() || plain->second <= 0)
        return;
    std::printf("\nfirst frame, publishing screen with %d cached destinations / plain widget (ms):\n"
                "  %8.3f / %8.3f = %6.1fx\n",
        kCachedDestinations, screen->second * 1e3, plain->second * 1e3, screen->second / plain->second);
}

} // namespace

BENCHMARK(BM_FirstFrame_Publishing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFrame_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();

// Run by hand: build/bench/publish_bench. Offscreen, in a temporary app folder of its own; the service is
// not reachable, so the popular destinations come from the cache alone.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment environment;
    QVariantList destinations;
    for (int i = 1; i <= kCachedDestinations; ++i)
        destinations.append(QStringLiteral("热门目的地 %1号").arg(i));
    DestinationMemory::writeCache(kCity, destinations);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
