/*
 * Tests that a recognizer watching one view reports taps, by mouse or by touch, only after the
 * widget under the finger has handled them and the scheduler has turned once. Each case builds a
 * fresh Stage and environment, sends a press, any moves and a release to the window, turns the
 * manual scheduler and compares the recorded events. A tap gives the widget hit and its location
 * in the view's coordinates. Drags, points outside the view and points on a widget laid over it
 * give nothing, and a recognizer destroyed before the turn reports nothing.
 */
#include "foundation/ui/PassThroughTapRecognizer.h"
#include "tests/support/TestEnvironment.h"

#include <QPushButton>
#include <QTest>

using namespace lantu;

// Lets a list of points serve as a column of test data.
Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

// A window of 200 × 200 points: the watched view from 20 to 150 points down with a button in its top left
// corner, a view of the window laid over the view's lower right corner, and the window's own strips above
// and below. The tap hides the button, as a drop-down closing under the finger would.
struct Stage
{
    Stage()
    {
        window.resize(200, 200);
        view = new QWidget(&window);
        view->setObjectName(QStringLiteral("view"));
        // The view spans window y 20 to 150, so a window point maps into it by taking 20 from y:
        // (150, 50) becomes (150, 30).
        view->setGeometry(0, 20, 200, 130);
        button = new QPushButton(view);
        button->setObjectName(QStringLiteral("button"));
        // In window coordinates the button covers x 10 to 90 and y 30 to 60, so (50, 45) lands on
        // it and is (50, 25) in the view.
        button->setGeometry(10, 10, 80, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { events.append(QStringLiteral("click")); });
        // Covers window x and y from 100 to 200. Made after the view, it lies on top of it, so
        // (150, 120) hits this widget rather than the view.
        auto* over = new QWidget(&window);
        over->setGeometry(100, 100, 100, 100);
        window.show();
    }

    QWidget window;
    QWidget* view = nullptr;
    QPushButton* button = nullptr;
    QStringList events;
};

} // namespace

class TestPassThroughTapRecognizer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    // One for all cases, registered with the window system, which never deletes it.
    std::unique_ptr<QPointingDevice> m_touchScreen;

private Q_SLOTS:
    void initTestCase() { m_touchScreen.reset(QTest::createTouchDevice()); }
    // Each case gets its own environment, on whose manual scheduler the recognizer's waiting
    // reports run.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // The path is the press, the moves and the release, in the window.
    void tapsAnywhereInTheViewAfterTheirTarget_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QStringList>("events");
        for (const bool touch : { false, true }) {
            const char* how = touch ? "touch" : "mouse";
            QTest::addRow("%s on the view", how)
                << touch << QList<QPoint> { { 150, 50 }, { 150, 50 } } << QStringList { "tap on view at 150,30" };
            QTest::addRow("%s on its button", how) << touch << QList<QPoint> { { 50, 45 }, { 50, 45 } }
                                                   << QStringList { "click", "tap on button at 50,25" };
            // Moving from (150, 50) to (156, 58) is 10 points and still taps at the press point,
            // while the 20-point drag below taps nothing.
            QTest::addRow("%s slipping 10 points", how)
                << touch << QList<QPoint> { { 150, 50 }, { 156, 58 }, { 156, 58 } }
                << QStringList { "tap on view at 150,30" };
            QTest::addRow("%s dragging", how)
                << touch << QList<QPoint> { { 150, 30 }, { 150, 50 }, { 150, 30 } } << QStringList();
            QTest::addRow("%s on a view laid over it", how)
                << touch << QList<QPoint> { { 150, 120 }, { 150, 120 } } << QStringList();
            QTest::addRow("%s above it", how) << touch << QList<QPoint> { { 50, 10 }, { 50, 10 } } << QStringList();
            QTest::addRow("%s below it", how) << touch << QList<QPoint> { { 50, 180 }, { 50, 180 } } << QStringList();
        }
    }
    void tapsAnywhereInTheViewAfterTheirTarget()
    {
        QFETCH(bool, touch);
        QFETCH(QList<QPoint>, path);
        QFETCH(QStringList, events);
        Stage stage;
        PassThroughTapRecognizer tap(stage.view, [&stage](PassThroughTapRecognizer* recognizer) {
            const QPoint at = recognizer->location().toPoint();
            stage.events.append(QStringLiteral("tap on %1 at %2,%3")
                                    .arg(recognizer->tappedWidget()->objectName())
                                    .arg(at.x())
                                    .arg(at.y()));
            stage.button->hide();
        });
        QWindow* window = stage.window.windowHandle();
        // The first point presses, the last releases and any between move, so a two-point path is
        // a press and a release at the same place.
        for (qsizetype i = 0; i < path.size(); ++i) {
            const QPoint point = path.at(i);
            if (touch && i == 0)
                QTest::touchEvent(window, m_touchScreen.get()).press(0, point, window);
            else if (touch && i == path.size() - 1)
                QTest::touchEvent(window, m_touchScreen.get()).release(0, point, window);
            else if (touch)
                QTest::touchEvent(window, m_touchScreen.get()).move(0, point, window);
            else if (i == 0)
                QTest::mousePress(window, Qt::LeftButton, {}, point);
            else if (i == path.size() - 1)
                QTest::mouseRelease(window, Qt::LeftButton, {}, point);
            else
                QTest::mouseMove(window, point);
        }
        // Taps are reported only on this turn, which is why the button's click comes before the
        // tap in the expected events.
        m_env->scheduler().advance(0);
        QCOMPARE(stage.events, events);
    }

    void aTapWaitingGoesWithTheRecognizer()
    {
        Stage stage;
        auto tap = std::make_unique<PassThroughTapRecognizer>(
            stage.view, [&stage](PassThroughTapRecognizer*) { stage.events.append(QStringLiteral("tap")); });
        QTest::mouseClick(stage.window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 50));
        // Destroying the recognizer between the click and the turn drops the tap it had waiting,
        // so the callback never runs.
        tap.reset();
        m_env->scheduler().advance(0);
        QVERIFY(stage.events.isEmpty());
    }
};

QTEST_MAIN(TestPassThroughTapRecognizer)
#include "tst_passthroughtaprecognizer.moc"
