#include "bench/PageTaps.h"

#include <QApplication>
#include <QPointer>
#include <QWebEngineView>

using namespace lantu;

// The baseline of the web page benchmark: the least a Qt Widgets program does to show a web page in a window
// of lantu's size. At each tap a new QWebEngineView fills the window and loads the page, as lantu opens each
// page in a new screen; leaving the page deletes its view. Run by build/bench/webpage_bench with the page's
// address, the settling time in milliseconds and the number of pages.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QUrl page(arguments[1]);
    QWidget window;
    window.resize(320, 480);
    window.show();
    QPointer<QWebEngineView> view;
    PageTaps taps(&window, arguments[3].toInt(), arguments[2].toInt(),
        { .prepare = [](const std::function<void()>& tapNow) { tapNow(); },
            .tap =
                [&] {
                    view = new QWebEngineView(&window);
                    view->setGeometry(window.rect());
                    view->show();
                    view->load(page);
                },
            .area = [&] { return view ? view->geometry() : QRect(); },
            .leave = [&] { delete view.data(); } });
    taps.start();
    return QApplication::exec();
}
