#include "foundation/ui/WebPageFactory.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace lantu;

namespace {

// A bound, not a wait: the web engine's first start under the sanitizers on a busy machine takes many seconds.
constexpr int kLoadMs = 60000;

// Whether an OpenGL driver of the X server's (Mesa's DRI drivers, software ones included) is mapped into this
// process.
bool openGLDriverMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/dri/");
}

// The colour the X server shows at the middle of the window's native window.
QColor shownAtMiddle(const QWidget& window)
{
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(shot.rect().center());
}

} // namespace

// On an X server with OpenGL (tests/support/on-xvfb.sh), where a widget drawing with OpenGL makes Qt replace the
// native window of a window already shown: the window keeps the native window it was first shown with while
// web pages open in it, the first of the run and the ones after, and shows them there. The pages are drawn in
// software, and no OpenGL driver is loaded for them.
class TestWebPageWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesOpen_data()
    {
        QTest::addColumn<QList<QColor>>("pages");
        QTest::newRow("the run's first page") << QList<QColor> { Qt::red };
        QTest::newRow("pages one after another") << QList<QColor> { Qt::blue, Qt::green };
    }

    void pagesOpen()
    {
        QFETCH(QList<QColor>, pages);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QWidget window;
        window.setFixedSize(320, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WId shownWith = window.winId();
        for (const QColor& colour : pages) {
            std::unique_ptr<WebPage> page = WebPageFactory::create(&window);
            page->widget()->setGeometry(window.rect());
            page->widget()->show();
            page->load(QUrl(QStringLiteral("data:text/html,<body style='background:rgb(%1,%2,%3)'></body>")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue())));
            QTRY_COMPARE_WITH_TIMEOUT(shownAtMiddle(window), colour, kLoadMs);
            QCOMPARE(window.winId(), shownWith);
            QVERIFY(!openGLDriverMapped());
        }
    }
};

QTEST_MAIN(TestWebPageWindow)
#include "tst_webpagewindow.moc"
