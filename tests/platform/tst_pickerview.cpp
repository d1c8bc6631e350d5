/*
 * Drives a PickerView through a three-wheel delegate with 2, 24 and 6 rows, using code selection,
 * synthetic drags, taps, mouse-wheel notches and reloads. settle() advances the test environment's
 * scheduler by kSettleMs, so motion ends without real time passing. The delegate records each
 * selection callback as a (row, component) pair. The cases expect callbacks only for user input,
 * once the wheel has come to rest, and none for rows chosen from code.
 */
#include "platform/views/PickerView.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace lantu;

namespace {

// Each entry of rows is one component's row count, in component order. selected keeps the
// callbacks in the order they came.
class Wheels final : public QObject, public PickerViewDelegate
{
public:
    QList<int> rows { 2, 24, 6 };
    QList<QPair<int, int>> selected;

    int numberOfComponentsInPickerView(PickerView*) override { return int(rows.size()); }
    int pickerViewNumberOfRowsInComponent(PickerView*, int component) override { return rows.at(component); }
    void pickerViewDidSelectRowInComponent(PickerView*, int row, int component) override
    {
        selected.append({ row, component });
    }
};

void send(QWidget* widget, QEvent::Type type, const QPointF& at)
{
    // Press and moves carry the left button as held; the release carries no held button, since it
    // has just been let go.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void notch(QWidget* widget, const QPointF& at, int angle)
{
    // The angle goes in the vertical angle delta; in these cases -120 moves the selection one row
    // further down the list.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

void drag(QWidget* widget, const QPointF& from, qreal dy)
{
    send(widget, QEvent::MouseButtonPress, from);
    // Four moves split dy into quarters, so dy of -40 moves by -10, -20, -30 and -40 before the
    // release.
    for (int step = 1; step <= 4; ++step)
        send(widget, QEvent::MouseMove, from + QPointF(0, dy * step / 4));
    send(widget, QEvent::MouseButtonRelease, from + QPointF(0, dy));
}

} // namespace

class TestPickerView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Wheels> m_wheels;
    std::unique_ptr<PickerView> m_picker;

    QPointF middleOf(int component) const { return QRectF(m_picker->rectForComponent(component)).center(); }

    void settle() { m_env->scheduler().advance(PickerView::kSettleMs); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_wheels = std::make_unique<Wheels>();
        m_picker = std::make_unique<PickerView>();
        m_picker->resize(320, 216);
        m_picker->setDelegate(m_wheels.get());
    }

    // Resets run in reverse order of creation: the picker holds a raw pointer to the delegate, so
    // it goes first.
    void cleanup()
    {
        m_picker.reset();
        m_wheels.reset();
        m_env.reset();
    }

    void rowsChosenFromCodeTellNobody()
    {
        QCOMPARE(m_picker->numberOfComponents(), 3);
        QCOMPARE(m_picker->selectedRowInComponent(1), 0);
        m_picker->selectRowInComponentAnimated(10, 1, false);
        QCOMPARE(m_picker->selectedRowInComponent(1), 10);
        // Row 99 is past the last of component 2's six rows, so the selection stops at row 5.
        m_picker->selectRowInComponentAnimated(99, 2, true);
        settle();
        QCOMPARE(m_picker->selectedRowInComponent(2), 5);
        QVERIFY(m_wheels->selected.isEmpty());
        // A component the picker does not have reads as -1.
        QCOMPARE(m_picker->selectedRowInComponent(7), -1);
    }

    void turningAWheel_data()
    {
        QTest::addColumn<int>("component");
        QTest::addColumn<qreal>("dy");
        QTest::addColumn<int>("row");
        QTest::newRow("two rows up") << 1 << -2.0 * PickerView::kRowHeight << 2;
        // A drag of 1.6 rows still comes to rest on row 2.
        QTest::newRow("a little less than two rows") << 1 << -1.6 * PickerView::kRowHeight << 2;
        QTest::newRow("past the last row") << 2 << -20.0 * PickerView::kRowHeight << 5;
        QTest::newRow("past the first row") << 0 << 3.0 * PickerView::kRowHeight << 0;
    }

    void turningAWheel()
    {
        QFETCH(int, component);
        QFETCH(qreal, dy);
        QFETCH(int, row);
        drag(m_picker.get(), middleOf(component), dy);
        QVERIFY(m_wheels->selected.isEmpty());
        settle();
        QCOMPARE(m_picker->selectedRowInComponent(component), row);
        QCOMPARE(m_wheels->selected, (QList<QPair<int, int>> { { row, component } }));
    }

    void tapsAndTheMouseWheel()
    {
        m_picker->selectRowInComponentAnimated(5, 1, false);
        // One row height below the middle is the row after the selected one, so the tap selects 5
        // + 1 = 6.
        const QPointF below = middleOf(1) + QPointF(0, PickerView::kRowHeight);
        send(m_picker.get(), QEvent::MouseButtonPress, below);
        send(m_picker.get(), QEvent::MouseButtonRelease, below);
        settle();
        QCOMPARE(m_picker->selectedRowInComponent(1), 6);

        notch(m_picker.get(), middleOf(1), -120);
        settle();
        QCOMPARE(m_picker->selectedRowInComponent(1), 7);
        QCOMPARE(m_wheels->selected, (QList<QPair<int, int>> { { 6, 1 }, { 7, 1 } }));
    }

    // A wheel on its way has the row it comes to rest on selected: what is read during the move is where it
    // rests, and a second notch of the mouse wheel goes on from there.
    void aWheelOnItsWayHasItsRowSelected()
    {
        // An animated selection reads as its target at once, and choosing it from code makes no
        // callback.
        m_picker->selectRowInComponentAnimated(5, 1, true);
        QCOMPARE(m_picker->selectedRowInComponent(1), 5);
        settle();
        notch(m_picker.get(), middleOf(1), -120);
        notch(m_picker.get(), middleOf(1), -120);
        // Each notch goes on from the row the wheel is heading to, so two notches from 5 read 7
        // before it settles; only the resting row is reported, once.
        QCOMPARE(m_picker->selectedRowInComponent(1), 7);
        settle();
        QCOMPARE(m_picker->selectedRowInComponent(1), 7);
        QCOMPARE(m_wheels->selected, (QList<QPair<int, int>> { { 7, 1 } }));
    }

    void reloadingKeepsWhatStillFits()
    {
        m_picker->selectRowInComponentAnimated(20, 1, false);
        m_picker->selectRowInComponentAnimated(4, 2, false);
        // Component 2 disappears; component 1's row 20 no longer fits in 12 rows and drops to the
        // last, 11.
        m_wheels->rows = { 2, 12 };
        m_picker->reloadAllComponents();
        QCOMPARE(m_picker->numberOfComponents(), 2);
        QCOMPARE(m_picker->selectedRowInComponent(1), 11);
        // A component with no rows has no selection, and dragging it reports nothing.
        m_wheels->rows = { 0, 12 };
        m_picker->reloadComponent(0);
        QCOMPARE(m_picker->selectedRowInComponent(0), -1);
        drag(m_picker.get(), middleOf(0), -PickerView::kRowHeight);
        settle();
        QVERIFY(m_wheels->selected.isEmpty());
    }

    void aGoneDelegateHearsNothing()
    {
        drag(m_picker.get(), middleOf(1), -PickerView::kRowHeight);
        // The delegate is destroyed mid-motion; the picker still rests on row 1 and can still
        // paint itself.
        m_wheels.reset();
        settle();
        QCOMPARE(m_picker->selectedRowInComponent(1), 1);
        QVERIFY(!m_picker->grab().isNull());
    }
};

QTEST_MAIN(TestPickerView)
#include "tst_pickerview.moc"
