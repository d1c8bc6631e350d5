#include "bench/TimesReporter.h"
#include "foundation/ui/CnTextField.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSearch.h"
#include "platform/map/MapSettings.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Screen.h"
#include "ride/CnSearchView.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalHttpService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>

using namespace lantu;

namespace {

const QString kCity = QStringLiteral("北京市");
const QString kKeyword = QStringLiteral("王府井");
constexpr qint64 kWaitMs = 10000;

// One keystroke in the address search panel until its rows are drawn: the text change, the place search
// against the local test service, the answer's rows and the panel's frame.
void BM_Keystroke_Panel(benchmark::State& state)
{
    CnSearchView panel(Screen::bounds(), true, false, 1);
    panel.setSelCity(kCity);
    panel.setSel_index(-1);
    panel.show();
    for (auto _ : state) {
        panel.ctfKey()->clear();
        NotificationCenter::defaultCenter()->postNotificationName(
            KeyboardNotifications::kTextDidChangeNotification, panel.ctfKey());
        panel.ctfKey()->setText(kKeyword);
        NotificationCenter::defaultCenter()->postNotificationName(
            KeyboardNotifications::kTextDidChangeNotification, panel.ctfKey());
        QElapsedTimer waited;
        waited.start();
        while (panel.marrayLocation().isEmpty() && waited.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QPixmap frame = panel.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        if (panel.marrayLocation().isEmpty())
            state.SkipWithError("no rows from the local test service");
    }
    panel.hideSearch();
}

// The same place search alone: the request and its answer, nothing shown.
void BM_Keystroke_BareSearch(benchmark::State& state)
{
    MapSearch search;
    QObject asker;
    for (auto _ : state) {
        bool done = false;
        search.poiSearchInCity({ .city = kCity, .keyword = kKeyword, .pageIndex = 0 }, &asker,
            { .result = [&done](const PoiSearchResult&) { done = true; },
                .error = [&done](const Error&) { done = true; } });
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Prints the usual table, then the panel's time over the bare search's and the difference against a frame.
void printRatios(const TimesReporter::Times& times)
{
    const auto bare = times.find("BM_Keystroke_BareSearch");
    const auto panel = times.find("BM_Keystroke_Panel");
    if (bare == times.end() || panel == times.end() || bare->second <= 0)
        return;
    const double added = (panel->second - bare->second) * 1e3;
    std::printf("\nkeystroke to drawn rows, search panel / bare place search (ms):\n"
                "  %8.3f / %8.3f = %6.2fx, the panel adds %.3f ms (one 60 Hz frame is 16.7 ms)\n",
        panel->second * 1e3, bare->second * 1e3, panel->second / bare->second, added);
}

} // namespace

BENCHMARK(BM_Keystroke_Panel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Keystroke_BareSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Run by hand: build/bench/search_bench. Offscreen, in a temporary app folder, against a local test service
// of its own on a free port.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment environment;
    LocalHttpService service;
    const quint16 port = service.listen();
    AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
    AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(port));
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
