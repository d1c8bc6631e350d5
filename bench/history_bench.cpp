// The history over 2,000 stored orders of every status beside a plain QListView of the same rows from the
// same fetch (one text line each, 63 high): open (query and the first screen painted offscreen), scroll to
// the end a screen at a time, show again, and the slowest scroll step. After the home screen's texts are
// drawn, the first open of each is printed once; then the two alternate in rounds until the ratios settle
// (see AlternatingRuns): opens alone, and opens followed by the scroll and the showing again.

#include "app/StoreOperations.h"
#include "app/store/FetchedResultsController.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "bench/AlternatingRuns.h"
#include "platform/views/Font.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "trip/HistoryViewController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lantu;

namespace {

constexpr int kOrders = 2000;
constexpr int kRowHeight = 63;

struct Figures
{
    double openMs = 0;
    double scrollMs = 0;
    double slowestStepMs = 0;
    double againMs = 0;
};

void paint(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
}

double elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void scroll(QListView* list, Figures& figures)
{
    QScrollBar* bar = list->verticalScrollBar();
    QElapsedTimer total;
    total.start();
    while (bar->value() < bar->maximum()) {
        QElapsedTimer step;
        step.start();
        bar->setValue(std::min(bar->maximum(), bar->value() + list->viewport()->height()));
        paint(list);
        figures.slowestStepMs = std::max(figures.slowestStepMs, elapsedMs(step));
    }
    figures.scrollMs = elapsedMs(total);
}

// The home screen's texts in the app's two faces, which it has drawn long before the history can open.
void drawHomeTexts()
{
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(Font::systemFontOfSize(15));
    painter.drawText(QPointF(0, 16), QStringLiteral("国贸桥东"));
    painter.setFont(Font::boldSystemFontOfSize(15));
    painter.drawText(QPointF(0, 36), QStringLiteral("下一步"));
}

void fill(LocalStore* store, double now)
{
    for (int i = 0; i < kOrders; ++i) {
        auto row = store->insertNewObject<HistroyList>();
        row->setOrderid(QString::number(800000 + i));
        row->setUserid(QStringLiteral("u1"));
        const int kind = i % 4;
        if (kind != 1)
            row->setDriverid(QStringLiteral("d%1").arg(i));
        row->setDrivername(QStringLiteral("王师傅"));
        row->setTaxino(QStringLiteral("京B·T%1").arg(i));
        row->setFrom(QStringLiteral("国贸桥东"));
        row->setTo(QStringLiteral("首都机场T3航站楼"));
        row->setIsdated(kind < 3);
        row->setStime(now + (i % 8 < 4 ? 3600 : -3600));
        row->setComment(i % 17);
        row->setUnread(i % 5);
        row->setLastmodifydate(i);
    }
    store->save();
}

// Whether a round stops after the open or goes on to scroll to the end and show the list again.
enum class Steps { Open, All };

Figures history(Window& window, StoreOperations* store, Steps steps)
{
    Figures figures;
    auto* root = new HistoryViewController({ .store = store,
        .userId = [] { return QStringLiteral("u1"); },
        .onDriverComing = {},
        .getOrderStatusByHttp = {},
        .makeConversation = {} });
    auto navigation = std::make_unique<NavigationController>(new BaseViewController);
    window.setRootViewController(navigation.get());
    QElapsedTimer timer;
    timer.start();
    navigation->pushViewControllerAnimated(root, false);
    paint(root->view());
    figures.openMs = elapsedMs(timer);
    if (steps == Steps::All) {
        scroll(root->tableView(), figures);
        timer.restart();
        root->viewWillAppear(false);
        paint(root->view());
        figures.againMs = elapsedMs(timer);
    }
    // The screens go before the next round, so its open starts, as the app's does, with no history shown.
    window.setRootViewController(nullptr);
    navigation.reset();
    // What the closed screens left to delete later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return figures;
}

Figures plain(LocalStore* context, Steps steps)
{
    Figures figures;
    QListView list;
    list.resize(320, 416);
    list.setUniformItemSizes(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QStringListModel model;
    const auto showList = [&] {
        // Everything read at once, as a plain list does.
        FetchedResultsController controller(context, HistroyList::historyRequest(QStringLiteral("u1")).batchSize(0));
        controller.performFetch();
        QStringList texts;
        for (const auto& object : controller.fetchedObjects()) {
            const auto row = std::static_pointer_cast<HistroyList>(object);
            texts.append(row->drivername() + QLatin1Char(' ') + row->taxino());
        }
        model.setStringList(texts);
        list.setModel(&model);
        list.setGridSize(QSize(320, kRowHeight));
        paint(&list);
    };
    QElapsedTimer timer;
    timer.start();
    showList();
    figures.openMs = elapsedMs(timer);
    if (steps == Steps::All) {
        scroll(&list, figures);
        timer.restart();
        showList();
        figures.againMs = elapsedMs(timer);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment environment;
    environment.loginInfo().setUid(QStringLiteral("u1"));
    Window window;
    auto* store = new StoreOperations(environment.root() + QStringLiteral("/history.sqlite"), &window);
    fill(store->managedObjectContext(), environment.scheduler().nowSeconds());
    window.makeKeyAndVisible();
    // The home screen's texts first, so neither side pays the process's first use of the fonts and glyph
    // caches, which in the app the home screen has paid long before the history opens.
    drawHomeTexts();
    LocalStore* context = store->managedObjectContext();
    // The first open of each, once: it also fills what later opens find in caches (the history's images, the
    // list's layout), so it cannot be repeated. The plain list's is its second, as before.
    plain(context, Steps::Open);
    const double firstHistory = history(window, store, Steps::Open).openMs;
    const double firstPlain = plain(context, Steps::Open).openMs;
    std::printf("%d orders; first open: history %.2f ms, plain list %.2f ms\n", kOrders, firstHistory, firstPlain);
    // The opens alone, many rounds of them, each pair close together in time; then whole rounds for the rest.
    AlternatingRuns("history opened again", { { "open" } },
        { { "history", [&] { return std::vector { history(window, store, Steps::Open).openMs / 1e3 }; } },
            { "plain list", [&] { return std::vector { plain(context, Steps::Open).openMs / 1e3 }; } } },
        { .warmUpRounds = 2, .minRounds = 15, .precision = 0.02, .budgetSeconds = 30 })
        .run();
    const auto rest = [](const Figures& figures) {
        return std::vector { figures.scrollMs / 1e3, figures.slowestStepMs / 1e3, figures.againMs / 1e3 };
    };
    AlternatingRuns("history scrolled to the end and shown again",
        { { "scroll to the end" }, { "slowest scroll step", false }, { "show again" } },
        { { "history", [&] { return rest(history(window, store, Steps::All)); } },
            { "plain list", [&] { return rest(plain(context, Steps::All)); } } },
        // Drawn through Qt's thread pool, whose threads meet whatever else the machine runs: held to 5%.
        { .warmUpRounds = 0, .minRounds = 15, .precision = 0.05, .budgetSeconds = 60 })
        .run();
    return 0;
}
