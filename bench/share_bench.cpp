// The share tap of a conversation until its sheet is up (the window's picture with the map drawn in and the
// sharing banner over it, then the sheet) beside a bare grab() of the same map view, in one run. Prints the
// tap's time over the grab's at the end; the tap should stay within one 60 Hz frame (16.7 ms).
#include "app/CnMsgSendCenter.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "bench/TimesReporter.h"
#include "foundation/CnHelper.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "trip/ChatMainViewController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace lantu;

namespace {

// A driver's conversation in a window, as the passenger sees it before sharing.
class Fixture final
{
public:
    Fixture()
        : m_window(std::make_unique<Window>())
    {
        m_environment.loginInfo().setUid(QStringLiteral("u1"));
        CnHelper::closeTuitionForKey(ChatMainViewController::kTuitionKey);
        auto* store = new StoreOperations(m_environment.root() + QStringLiteral("/bench.sqlite"), m_window.get());
        auto* sender = new CnMsgSendCenter(m_window.get());
        auto row = store->managedObjectContext()->insertNewObject<HistroyList>();
        row->setOrderid(QStringLiteral("o1"));
        row->setUserid(QStringLiteral("u1"));
        row->setDriverid(QStringLiteral("d1"));
        row->setTaxino(QStringLiteral("京B·T2817"));
        row->setLat(39.9087);
        row->setLng(116.3975);
        store->managedObjectContext()->save();
        m_screen = new ChatMainViewController(ChatMainViewController::Services { .store = store, .sender = sender });
        m_screen->setHistroyListItem(row);
        m_screen->setOrderId(row->orderid());
        m_window->setRootViewController(new NavigationController(m_screen));
        m_window->makeKeyAndVisible();
        QCoreApplication::processEvents();
    }

    ChatMainViewController* screen() const { return m_screen; }

private:
    TestEnvironment m_environment;
    std::unique_ptr<Window> m_window;
    ChatMainViewController* m_screen = nullptr;
};

std::unique_ptr<Fixture> g_fixture;
Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_ShareTap(benchmark::State& state)
{
    ChatMainViewController* screen = fixture().screen();
    for (auto _ : state) {
        screen->chatAdvClick(screen->marrayAdv().value(0).toMap());
        ActionSheet* sheet = screen->shareSheet();
        benchmark::DoNotOptimize(sheet);
        state.PauseTiming();
        if (sheet)
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_MapGrab(benchmark::State& state)
{
    MapView* map = fixture().screen()->mapView();
    for (auto _ : state) {
        const QPixmap picture = map->grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}

// The tap's time over the grab's, after the usual table.
void printRatios(const TimesReporter::Times& times)
{
    const auto tap = times.find("BM_ShareTap");
    const auto grab = times.find("BM_MapGrab");
    if (tap == times.end() || grab == times.end() || tap->second <= 0 || grab->second <= 0)
        return;
    std::printf("\nshare tap to sheet %.3f ms, bare map grab %.3f ms: %.2fx\n", tap->second * 1e3, grab->second * 1e3,
        tap->second / grab->second);
}

} // namespace

BENCHMARK(BM_ShareTap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapGrab)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
