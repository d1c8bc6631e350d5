// The history over 2,000 stored orders of every status beside a plain QListView of the same rows from the
// same fetch (one text line each, 63 high): open (query and the first screen painted offscreen), scroll to
// the end a screen at a time, show again. Prints both, their ratio and the slowest scroll step. Both are
// timed after one untimed pass of the plain list and of the home screen's texts.

#include "app/StoreOperations.h"
#include "app/store/FetchedResultsController.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "platform/views/Font.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "trip/HistoryViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>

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

Figures history(Window& window, StoreOperations* store)
{
    Figures figures;
    auto* root = new HistoryViewController({ .store = store,
        .userId = [] { return QStringLiteral("u1"); },
        .onDriverComing = {},
        .getOrderStatusByHttp = {},
        .makeConversation = {} });
    auto* navigation = new NavigationController(new BaseViewController);
    window.setRootViewController(navigation);
    QElapsedTimer timer;
    timer.start();
    navigation->pushViewControllerAnimated(root, false);
    paint(root->view());
    figures.openMs = elapsedMs(timer);
    scroll(root->tableView(), figures);
    timer.restart();
    root->viewWillAppear(false);
    paint(root->view());
    figures.againMs = elapsedMs(timer);
    return figures;
}

Figures plain(LocalStore* context)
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
    scroll(&list, figures);
    timer.restart();
    showList();
    figures.againMs = elapsedMs(timer);
    return figures;
}

void print(const char* name, double history, double plain)
{
    std::printf("%-22s history %8.2f ms   plain %8.2f ms   ratio %5.2f\n", name, history, plain,
        plain > 0 ? history / plain : 0.0);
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
    // An untimed pass first, so neither side pays the process's first use of the fonts and glyph caches,
    // which in the app the home screen has paid long before the history opens.
    drawHomeTexts();
    plain(store->managedObjectContext());
    const Figures ours = history(window, store);
    const Figures theirs = plain(store->managedObjectContext());
    std::printf("%d orders\n", kOrders);
    print("open", ours.openMs, theirs.openMs);
    print("scroll to the end", ours.scrollMs, theirs.scrollMs);
    print("slowest scroll step", ours.slowestStepMs, theirs.slowestStepMs);
    print("show again", ours.againMs, theirs.againMs);
    return 0;
}
