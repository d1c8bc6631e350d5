// The conversation screen over a long conversation (messages of every kind: texts short and long, locations,
// voice clips, photos both ways, system messages with buttons) beside a plain QListView of the same texts:
// opening to its first frame (5,000 messages), a scroll by one page with its frame, and a message stored
// at the bottom with one save each and drawn (at 500 and at 5,000 messages, 200 times). Prints each time
// over the plain list's at the end; opening and an insert should stay within three times the plain list,
// a scroll step within one 60 Hz frame (16.7 ms). The screen is phone sized, 320 x 416 points.
#include "app/CnMsgSendCenter.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "bench/LongConversation.h"
#include "bench/TimesReporter.h"
#include "tests/support/TestEnvironment.h"
#include "trip/ChatMainViewController.h"
#include "trip/ChatPicture.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace lantu;

namespace {

// The phone-sized frame used for every screen, list and image here.
const QSize kScreenSize(320, 416);
constexpr int kInserts = 200;

// A store with conversations of 500 and 5,000 messages of every kind, and the plain list's texts.
class Fixture final
{
public:
    // Runs on first use inside a benchmark, after main has built the QApplication. The user id
    // matches the one the conversations are written for. Every photo message points to one 640 x
    // 480 picture saved under the environment's root.
    Fixture()
    {
        m_environment.loginInfo().setUid(QStringLiteral("u1"));
        m_store = std::make_unique<StoreOperations>(m_environment.root() + QStringLiteral("/bench.sqlite"));
        m_sender = std::make_unique<CnMsgSendCenter>();
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        m_conversations = std::make_unique<LongConversation>(
            m_store.get(), ChatPicture::save(picture, m_environment.root(), QStringLiteral("photo"))->path);
        m_small = m_conversations->create(QStringLiteral("o500"), QStringLiteral("u1"), 500);
        m_large = m_conversations->create(QStringLiteral("o5000"), QStringLiteral("u1"), 5000);
        // The plain list's texts are textOf for the first 5,000 indices, the series the large
        // conversation's text messages draw on.
        for (int i = 0; i < 5000; ++i)
            m_texts.append(LongConversation::textOf(i));
    }

    std::shared_ptr<ChatMessage> add(const std::shared_ptr<HistroyList>& row, int i)
    {
        return m_conversations->add(row, i);
    }

    // Builds the screen on the order's conversation and shows its table scrolled to the bottom
    // without animation, so the first render shows the latest messages.
    std::unique_ptr<ChatMainViewController> open(const std::shared_ptr<HistroyList>& row)
    {
        auto screen = std::make_unique<ChatMainViewController>(
            ChatMainViewController::Services { .store = m_store.get(), .sender = m_sender.get() });
        screen->setHistroyListItem(row);
        screen->setOrderId(row->orderid());
        screen->resize(kScreenSize);
        screen->view();
        screen->showChatTable(true, false);
        screen->scrollToBottomAnimated(false);
        return screen;
    }

    std::shared_ptr<HistroyList> small() const { return m_small; }
    std::shared_ptr<HistroyList> large() const { return m_large; }
    const QStringList& texts() const { return m_texts; }
    void save() { m_store->managedObjectContext()->save(); }

private:
    TestEnvironment m_environment;
    std::unique_ptr<StoreOperations> m_store;
    std::unique_ptr<CnMsgSendCenter> m_sender;
    std::unique_ptr<LongConversation> m_conversations;
    std::shared_ptr<HistroyList> m_small;
    std::shared_ptr<HistroyList> m_large;
    QStringList m_texts;
};

// Built lazily and reset at the end of main, before the QApplication there is destroyed. The
// messages the insert benchmarks add stay in its store.
std::unique_ptr<Fixture> g_fixture;
Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

QImage frame()
{
    return QImage(kScreenSize, QImage::Format_ARGB32_Premultiplied);
}

std::unique_ptr<QListView> plainList(QStringListModel* model)
{
    auto list = std::make_unique<QListView>();
    // Word wrap and per-pixel scrolling let rows grow with their text and make a page scroll move
    // by pixels; the list opens at the bottom like the screen.
    list->setWordWrap(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setModel(model);
    list->resize(kScreenSize);
    list->scrollToBottom();
    return list;
}

void BM_Open_Chat(benchmark::State& state)
{
    QImage image = frame();
    // The screen is built, rendered and destroyed inside each iteration, so all three count.
    // DoNotOptimize keeps the rendered pixels from being treated as unused.
    for (auto _ : state) {
        auto screen = fixture().open(fixture().large());
        screen->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Open_Plain(benchmark::State& state)
{
    QImage image = frame();
    for (auto _ : state) {
        QStringListModel model(fixture().texts());
        auto list = plainList(&model);
        list->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void scrollPages(benchmark::State& state, QAbstractScrollArea* area, QWidget* drawn)
{
    QImage image = frame();
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        // Steps one viewport height and wraps to the top past the end. With a viewport of 400 and
        // a maximum of 1,000, the values go 400, 800, then back to 0.
        const int next = bar->value() + area->viewport()->height();
        bar->setValue(next > bar->maximum() ? 0 : next);
        drawn->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ScrollPage_Chat(benchmark::State& state)
{
    auto screen = fixture().open(fixture().large());
    // The whole screen is rendered, not only its table.
    scrollPages(state, screen->chatTable(), screen.get());
}

void BM_ScrollPage_Plain(benchmark::State& state)
{
    QStringListModel model(fixture().texts());
    auto list = plainList(&model);
    scrollPages(state, list.get(), list.get());
}

void insertAtBottom(benchmark::State& state, const std::shared_ptr<HistroyList>& row)
{
    auto screen = fixture().open(row);
    QImage image = frame();
    int i = 0;
    for (auto _ : state) {
        // Indices 0, 8, 16 and so on are all of kind 0, so each insert is the short text of type
        // 1. Its sort date follows every stored message, putting it at the bottom.
        fixture().add(row, i++ * 8);
        // Saves once per message, so the save is part of each insert's time.
        fixture().save();
        screen->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Insert500_Chat(benchmark::State& state)
{
    insertAtBottom(state, fixture().small());
}

void BM_Insert5000_Chat(benchmark::State& state)
{
    insertAtBottom(state, fixture().large());
}

void insertPlain(benchmark::State& state, int count)
{
    QStringListModel model(fixture().texts().mid(0, count));
    auto list = plainList(&model);
    QImage image = frame();
    int i = 0;
    for (auto _ : state) {
        const int row = model.rowCount();
        // An empty row is appended, then given its text; scrolling to the bottom keeps the new row
        // in the rendered frame.
        model.insertRow(row);
        model.setData(model.index(row), LongConversation::textOf(i++));
        list->scrollToBottom();
        list->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Insert500_Plain(benchmark::State& state)
{
    insertPlain(state, 500);
}

void BM_Insert5000_Plain(benchmark::State& state)
{
    insertPlain(state, 5000);
}

// Prints the usual table, then each of the screen's times over the plain list's.
void printRatios(const TimesReporter::Times& times)
{
    std::printf("\nconversation screen / plain QListView of the same texts (ms each):\n");
    for (const auto& [name, seconds] : times) {
        // Pairs by name: BM_Open_Chat is cut at _Chat to BM_Open and matched with BM_Open_Plain. A
        // name without a plain partner, or with a plain time of zero or less, is skipped.
        const auto at = name.find("_Chat");
        if (at == std::string::npos)
            continue;
        const auto plain = times.find(name.substr(0, at) + "_Plain");
        if (plain == times.end() || plain->second <= 0)
            continue;
        // The label is the part between BM_ and _Chat, so Open for BM_Open_Chat. One 60 Hz frame
        // is 1000 / 60, about 16.7 ms.
        std::printf("  %-12s %8.3f  plain %8.3f  %6.2fx  %s one 60 Hz frame\n", name.substr(3, at - 3).c_str(),
            seconds * 1e3, plain->second * 1e3, seconds / plain->second,
            seconds * 1e3 <= 1000.0 / 60 ? "within" : "over");
    }
}

} // namespace

// Wall time rather than CPU time, so waits such as the store's disk writes count.
BENCHMARK(BM_Open_Chat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollPage_Chat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollPage_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed 200 iterations, so each insert benchmark adds exactly that many messages and the
// conversations stay near 500 and 5,000.
BENCHMARK(BM_Insert500_Chat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kInserts);
BENCHMARK(BM_Insert500_Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kInserts);
BENCHMARK(BM_Insert5000_Chat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kInserts);
BENCHMARK(BM_Insert5000_Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kInserts);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the benchmark library's own options from the command line.
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Destroys the fixture's store, sender and environment while the QApplication still exists; a
    // global is otherwise destroyed only after main returns.
    g_fixture.reset();
    benchmark::Shutdown();
    return 0;
}
