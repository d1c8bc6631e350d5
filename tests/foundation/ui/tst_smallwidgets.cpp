/*
 * Checks four small widgets by driving them as a passenger would and reading back their state,
 * their call-backs and their painted pixels. The widgets are a text field's margins, ellipsis and
 * stretched background, a cover that goes away at a tap, a progress ring that runs down on the
 * test scheduler's clock, and a press area that follows a finger within tolerances. Recorder
 * delegates log each call-back in call order, and Finger sends presses, moves and releases as
 * mouse or touch events. rendered and firstTextColumn paint a widget into an image so the tests
 * can look for ink. Each case gets a fresh TestEnvironment, whose scheduler the ring cases advance
 * by hand.
 */
#include "foundation/ui/CircularProgressView.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CoverView.h"
#include "foundation/ui/PanButtonView.h"
#include "platform/views/View.h"
#include "tests/support/TestEnvironment.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace lantu;

// Lets the ring and press-area data tables carry lists of points as columns that QFETCH can read.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

// Counts the taps the cover reports; the cover tests compare this count with 0 or 1.
class CoverRecorder final : public CoverViewDelegate
{
public:
    void touchCoverView() override { ++taps; }
    int taps = 0;
};

// Keeps the ring's progress as read at each update, so a test can count the steps taken and check
// the last value reached.
class RingRecorder final : public CircularProgressDelegate
{
public:
    explicit RingRecorder(CircularProgressView* ring)
        : m_ring(ring)
    {
    }
    // Reads progress from the ring at call time, so each entry is the value the ring holds when it
    // reports.
    void didUpdateProgressView() override { progresses.append(m_ring->progress()); }
    QList<float> progresses;

private:
    CircularProgressView* m_ring;
};

// Logs start, end and cancel call-backs by name in call order; the constructor's flag is what the
// area hears when it asks whether start is wanted.
class PressRecorder final : public PanButtonViewDelegate
{
public:
    explicit PressRecorder(bool takesStart)
        : m_takesStart(takesStart)
    {
    }
    bool respondsToStartPanOnButton() const override { return m_takesStart; }
    void startPanOnButton() override { events.append(QStringLiteral("start")); }
    void endPanOnButton() override { events.append(QStringLiteral("end")); }
    void canclePanOnButton() override { events.append(QStringLiteral("cancel")); }
    QStringList events;

private:
    bool m_takesStart;
};

// A view that counts the presses reaching it.
class PressCountingView final : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Drives one finger over a widget either as a mouse or, given the test's touch screen, as a touch screen;
// positions are in the widget's parent's coordinates, as the phone code reasons about presses. Touches go
// through the window system, so the widget's window must be shown, and land on whole points.
class Finger final
{
public:
    Finger(QWidget* widget, QPointingDevice* touchScreen)
        : m_widget(widget)
        , m_device(touchScreen)
    {
    }

    void press(const QPointF& point)
    {
        if (m_device)
            QTest::touchEvent(m_widget->window(), m_device).press(0, local(point).toPoint(), m_widget);
        else
            sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, point);
    }
    void move(const QPointF& point)
    {
        if (m_device)
            QTest::touchEvent(m_widget->window(), m_device).move(0, local(point).toPoint(), m_widget);
        else
            sendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, point);
    }
    void release(const QPointF& point)
    {
        if (m_device)
            QTest::touchEvent(m_widget->window(), m_device).release(0, local(point).toPoint(), m_widget);
        else
            sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, point);
    }

private:
    // A widget without a parent takes the point as it is.
    QPointF local(const QPointF& inParent) const
    {
        return m_widget->parentWidget() ? m_widget->mapFromParent(inParent) : inParent;
    }

    // The event goes straight to the widget, so no window needs to be shown for the mouse route;
    // buttons is the state after the event, which is why a press holds the left button and a
    // release holds none.
    void sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPointF& inParent)
    {
        const QPointF position = local(inParent);
        QMouseEvent event(type, position, m_widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_widget, &event);
    }

    QWidget* m_widget;
    QPointingDevice* m_device;
};

// Filling with transparency first means any pixel left at zero alpha was not painted by the widget
// or its children.
QImage rendered(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The first column where the field's picture with the text differs from its picture without, or -1.
int firstTextColumn(CnTextField& field, const QString& text)
{
    // Clearing gives the reference picture; both pictures have the field's size, so only the
    // text's pixels can differ.
    field.clear();
    const QImage empty = rendered(&field);
    field.setText(text);
    const QImage written = rendered(&field);
    // Columns are the outer loop, so the result is the leftmost changed column rather than the
    // first changed pixel in row order.
    for (int x = 0; x < empty.width(); ++x) {
        for (int y = 0; y < empty.height(); ++y) {
            if (empty.pixel(x, y) != written.pixel(x, y))
                return x;
        }
    }
    return -1;
}

} // namespace

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so each case starts with its own scheduler and
    // nothing pending.
    std::unique_ptr<TestEnvironment> m_env;
    // One for all cases, registered with the window system, which never deletes it.
    std::unique_ptr<QPointingDevice> m_touchScreen;

    // Finger reads a null device as "use the mouse".
    QPointingDevice* touchScreenIf(bool touch) const { return touch ? m_touchScreen.get() : nullptr; }

private Q_SLOTS:
    // The device is made once per run, because the window system keeps it.
    void initTestCase() { m_touchScreen.reset(QTest::createTouchDevice()); }
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void textFieldKeepsItsTextInsideTheMargins_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QList<qreal>>("margins"); // left, right, top, bottom; empty for the defaults
        QTest::addColumn<QRectF>("expected");
        // The default margins are 6 on the left and right and 5 at the top and bottom, so 200 by
        // 40 bounds give 200 − 12 = 188 by 40 − 10 = 30, starting at (6, 5).
        QTest::newRow("defaults") << QRectF(0, 0, 200, 40) << QList<qreal>() << QRectF(6, 5, 188, 30);
        // Margins are measured from the bounds' own corner: at (10, 20) the result moves to (16,
        // 25) with the same size.
        QTest::newRow("offset bounds") << QRectF(10, 20, 200, 40) << QList<qreal>() << QRectF(16, 25, 188, 30);
        // Left 30 and right 10 leave 160 of 200; top 2 and bottom 4 leave 34 of 40.
        QTest::newRow("own margins") << QRectF(0, 0, 200, 40) << QList<qreal> { 30, 10, 2, 4 }
                                     << QRectF(30, 2, 160, 34);
        // Margins of 1 give (1, 1, 198, 38), so the field keeps no larger inset of its own under
        // the given one.
        QTest::newRow("margins thinner than the line edit's own")
            << QRectF(0, 0, 200, 40) << QList<qreal> { 1, 1, 1, 1 } << QRectF(1, 1, 198, 38);
    }

    void textFieldKeepsItsTextInsideTheMargins()
    {
        QFETCH(QRectF, bounds);
        QFETCH(QList<qreal>, margins);
        QFETCH(QRectF, expected);
        const QRect frame(0, 0, 200, 40);
        // An empty margins column picks the constructor with the default look; otherwise the four
        // values fill the look's margins in column order.
        std::unique_ptr<CnTextField> field = margins.isEmpty()
            ? std::make_unique<CnTextField>(frame)
            : std::make_unique<CnTextField>(frame,
                CnTextField::Look {
                    .dleft = margins[0], .dright = margins[1], .dtop = margins[2], .dbuttom = margins[3] });
        // The text, placeholder and editing rectangles agree for every row.
        QCOMPARE(field->textRectForBounds(bounds), expected);
        QCOMPARE(field->placeholderRectForBounds(bounds), expected);
        QCOMPARE(field->editingRectForBounds(bounds), expected);
        // The first glyph's ink starts at the text rectangle's left plus the glyph's own left bearing.
        const QString text = QStringLiteral("Hello");
        // The field's own rect is used as bounds, so the left edge is the margin itself: 6 for the
        // defaults, 30 with own margins, 1 with thin ones.
        const qreal inkLeft = field->textRectForBounds(QRectF(field->rect())).left()
            + QFontMetricsF(field->font()).leftBearing(text.front());
        const int column = firstTextColumn(*field, text);
        // One pixel of slack allows for rounding between the fractional ink position and whole
        // columns.
        QVERIFY2(
            qAbs(column - inkLeft) < 1, qPrintable(QStringLiteral("ink from %1, not %2").arg(column).arg(inkLeft)));
    }

    // Not being edited, a text too wide for the rectangle, or running under a view laid over its right end,
    // ends with an ellipsis before them; a text that fits shows as it is.
    void textFieldEndsALongTextWithAnEllipsis_data()
    {
        QTest::addColumn<qreal>("overlay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ellipsis");
        const QString longText = QString(30, QLatin1Char('W'));
        QTest::newRow("fits") << qreal(0) << QStringLiteral("Hello") << false;
        QTest::newRow("too wide") << qreal(0) << longText << true;
        QTest::newRow("fits beside the overlay") << qreal(40) << QStringLiteral("Hello") << false;
        QTest::newRow("runs under the overlay") << qreal(40) << longText << true;
    }

    void textFieldEndsALongTextWithAnEllipsis()
    {
        QFETCH(qreal, overlay);
        QFETCH(QString, text);
        QFETCH(bool, ellipsis);
        // A left margin of 10 and a right margin of 0 leave 190 of the 200 for text before the
        // overlay is taken off.
        CnTextField field(QRect(0, 0, 200, 40), { .dleft = 10, .dright = 0, .dtop = 5, .dbuttom = 5 });
        // With no background image only the text carries alpha, so every non-transparent pixel
        // found below is ink.
        field.setBackground(Image());
        field.setTrailingOverlayWidth(overlay);
        field.setText(text);
        QCOMPARE(field.showsEllipsis(), ellipsis);
        // With the 40-point overlay the shown width is 190 − 40 = 150.
        QCOMPARE(field.shownTextWidth(), 190 - overlay);
        const QImage picture = rendered(&field);
        int firstInk = -1;
        int lastInk = -1;
        // Records the first and last columns holding any ink.
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                if (qAlpha(picture.pixel(x, y)) != 0) {
                    firstInk = firstInk < 0 ? x : firstInk;
                    lastInk = x;
                }
            }
        }
        // Ink begins within 2 of the left margin of 10, which leaves room for the first glyph's
        // bearing.
        QVERIFY(qAbs(firstInk - 10) <= 2);
        // A text cut off at the edge would ink the last column.
        QVERIFY2(lastInk < 199 - overlay, qPrintable(QStringLiteral("ink up to %1").arg(lastInk)));
    }

    void textFieldDrawsTheStretchedInputBox()
    {
        // Made without a frame, this field must end with the same background and text margins as
        // one given a frame.
        CnTextField fromLayout;
        CnTextField field(QRect(10, 20, 200, 40));
        CnTextField custom(QRect(0, 0, 200, 40),
            { .bgImg = QStringLiteral("web_view_btn_normal"), .dleft = 1, .dright = 1, .dtop = 1, .dbuttom = 1 });
        QCOMPARE(field.geometry(), QRect(10, 20, 200, 40));
        QCOMPARE(field.font().pixelSize(), 15);
        QVERIFY(!field.hasFrame());
        // Whatever the image or the text margins, each background stretches with caps of 10 on
        // every side; the custom field's margins of 1 do not change its caps.
        for (const CnTextField* each : { &fromLayout, &field, &custom }) {
            QVERIFY(each->background().isResizable());
            QCOMPARE(each->background().capInsets(), QMarginsF(10, 10, 10, 10));
        }
        QCOMPARE(fromLayout.background().bitmap(), Image::named("input_box").bitmap());
        QCOMPARE(field.background().bitmap(), Image::named("input_box").bitmap());
        QCOMPARE(custom.background().bitmap(), Image::named("web_view_btn_normal").bitmap());
        QCOMPARE(fromLayout.textMargins(), field.textMargins());
        // The box shows through: the corner is its border, the middle its white face.
        const QImage picture = rendered(&field);
        // Point (100, 38) lies 2 above the bottom of the 40-high field, inside the border cap;
        // (100, 30) lies in the stretched white middle.
        QVERIFY(qAlpha(picture.pixel(100, 38)) > 0);
        QCOMPARE(QColor(picture.pixel(100, 30)), QColor(Qt::white));
    }

    void coverGoesAtTheFirstTap_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<bool>("withDelegate");
        QTest::newRow("mouse, delegate") << false << true;
        QTest::newRow("touch, delegate") << true << true;
        QTest::newRow("mouse, no delegate") << false << false;
    }

    void coverGoesAtTheFirstTap()
    {
        QFETCH(bool, touch);
        QFETCH(bool, withDelegate);
        QWidget window;
        window.resize(320, 480);
        // QPointer because the cover may delete itself while the tap is delivered.
        QPointer<CoverView> cover = new CoverView(QRect(0, 0, 320, 480), &window);
        window.show();
        // Touch events go through the window system, so the window must be exposed before the
        // finger lands.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CoverRecorder recorder;
        if (withDelegate)
            cover->setDelegate(&recorder);

        Finger finger(cover, touchScreenIf(touch));
        finger.press({ 100, 100 });
        // A move of 5 and 4 points still ends as a tap.
        finger.move({ 105, 104 });
        // The cover stays in place until the release.
        QCOMPARE(cover->parentWidget(), &window);
        finger.release({ 106, 104 });
        // Without a delegate nothing is counted, but the cover still goes, as the checks below
        // show.
        QCOMPARE(recorder.taps, withDelegate ? 1 : 0);
        // A touch's delivery runs the event loop, which may already have deleted the cover.
        QVERIFY(cover.isNull() || (cover->parentWidget() == nullptr && cover->delegate() == nullptr));
        // Flushing deferred deletions runs the deletion the release queued, after which the
        // pointer is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(cover.isNull());
    }

    void coverIgnoresADragAndShadesItsWholeHeight()
    {
        QWidget window;
        // No wait for exposure: Finger is given no device, so it sends mouse events straight to
        // the cover.
        CoverView* cover = new CoverView(QRect(0, 0, 320, 480), &window);
        window.show();
        CoverRecorder recorder;
        cover->setDelegate(&recorder);
        QCOMPARE(cover->shade()->geometry(), QRect(0, 0, 320, 480));
        // The shade fills the cover at alpha 0.75 and follows a resize to 568 high.
        QCOMPARE(View::alpha(cover->shade()), 0.75);
        cover->resize(320, 568);
        QCOMPARE(cover->shade()->geometry(), QRect(0, 0, 320, 568));

        Finger finger(cover, nullptr);
        // A drag of 60 points down, then a release 1 point from the press, is not a tap and leaves
        // the cover in place.
        finger.press({ 100, 100 });
        finger.move({ 100, 160 });
        finger.release({ 100, 101 });
        QCOMPARE(recorder.taps, 0);
        QCOMPARE(cover->parentWidget(), &window);
        // A picture on the cover passes its taps on.
        auto* hint = new QWidget(cover);
        hint->setGeometry(50, 50, 100, 100);
        // A plain QWidget ignores presses, so this click passes on to the cover beneath and counts
        // as its one tap.
        QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(recorder.taps, 1);
    }

    void ringRunsOutAfterItsDuration()
    {
        // A 60 by 60 ring in red, stroke width 4, with a duration of 10.
        CircularProgressView ring(QRect(0, 0, 60, 60), Qt::red, 4, 10);
        RingRecorder recorder(&ring);
        ring.setDelegate(&recorder);
        ring.play();
        // play reports its first step at once, before the scheduler moves.
        QCOMPARE(recorder.progresses.size(), 1);
        QVERIFY(std::abs(ring.progress() - 0.003f) < 1e-6f);
        QVERIFY(ring.isPlaying());

        // 332 further steps give 333 updates; at 0.003 a step that is 0.999, still short of 1.
        m_env->scheduler().advance(332 * CircularProgressView::kStepMs);
        QCOMPARE(recorder.progresses.size(), 333);
        QVERIFY(ring.progress() < 1);
        QVERIFY(ring.isPlaying());

        // The 334th step reaches 1.002, so the ring stops and leaves no timer pending.
        m_env->scheduler().advance(CircularProgressView::kStepMs);
        QCOMPARE(recorder.progresses.size(), 334);
        QVERIFY(recorder.progresses.last() >= 1);
        // The upper bound keeps the ring from running past its last step.
        QVERIFY(ring.progress() < 1.01f);
        QVERIFY(!ring.isPlaying());
        QCOMPARE(m_env->scheduler().pendingCount(), 0);

        // Once stopped, a second of clock time brings no further updates.
        m_env->scheduler().advance(1000);
        QCOMPARE(recorder.progresses.size(), 334);
        QVERIFY(ring.progress() >= 1);

        // Played again, it starts from the beginning.
        ring.play();
        QVERIFY(std::abs(ring.progress() - 0.003f) < 1e-6f);
    }

    void ringPausesAndKeepsOneTimer()
    {
        CircularProgressView ring(QRect(0, 0, 60, 60), Qt::red, 4, 10);
        RingRecorder recorder(&ring);
        ring.setDelegate(&recorder);
        ring.play();
        // One update from play plus 10 steps gives 11.
        m_env->scheduler().advance(10 * CircularProgressView::kStepMs);
        QCOMPARE(recorder.progresses.size(), 11);

        // Playing while already playing neither reports a step nor starts a second timer.
        ring.play();
        QCOMPARE(recorder.progresses.size(), 11);
        QCOMPARE(m_env->scheduler().pendingCount(), 1);
        m_env->scheduler().advance(10 * CircularProgressView::kStepMs);
        QCOMPARE(recorder.progresses.size(), 21);

        // pause resets progress to 0 and stops the ring; a later play restarts at the first step's
        // 0.003.
        ring.pause();
        QCOMPARE(ring.progress(), 0.0f);
        QVERIFY(!ring.isPlaying());
        m_env->scheduler().advance(1000);
        QCOMPARE(recorder.progresses.size(), 21);
        ring.play();
        QVERIFY(std::abs(ring.progress() - 0.003f) < 1e-6f);
    }

    void ringStopsWhenTheDelegateDeletesIt()
    {
        // Made on the heap because its delegate deletes it from inside a call-back.
        auto* ring = new CircularProgressView(QRect(0, 0, 60, 60), Qt::red, 4, 0.3f);
        struct Deleter final : CircularProgressDelegate
        {
            CircularProgressView* ring;
            int steps = 0;
            void didUpdateProgressView() override
            {
                // Deleting the ring in its own update must end the run: no fourth call-back and no
                // pending timer.
                if (++steps == 3)
                    delete ring;
            }
        } deleter;
        deleter.ring = ring;
        ring->setDelegate(&deleter);
        ring->play();
        // A whole second would run many more steps if the ring kept going.
        m_env->scheduler().advance(1000);
        QCOMPARE(deleter.steps, 3);
        QCOMPARE(m_env->scheduler().pendingCount(), 0);
    }

    void ringDrawsWhatIsLeft_data()
    {
        QTest::addColumn<float>("progress");
        QTest::addColumn<QList<QPointF>>("drawn");
        QTest::addColumn<QList<QPointF>>("empty");
        // A 100-point ring of width 10: the stroke runs along radius 45 around (50, 50).
        const QPointF top(50, 5), right(95, 50), bottom(50, 95), left(5, 50);
        // An offset of 45·√½ ≈ 31.8 on both axes puts the point on the ring halfway between top
        // and right.
        const QPointF topRight(50 + 45 * M_SQRT1_2, 50 - 45 * M_SQRT1_2);
        const QPointF bottomRight(50 + 45 * M_SQRT1_2, 50 + 45 * M_SQRT1_2);
        // At 0 the ring draws nothing, as it does once run out at 1.002.
        QTest::newRow("not started") << 0.0f << QList<QPointF>() << QList<QPointF> { top, left, bottom, right };
        // The gone part grows from the top clockwise: the first step leaves the top-right drawn, a
        // quarter takes it in, and three quarters take in all but the top-left; the centre is
        // never painted.
        QTest::newRow("first step") << 0.003f << QList<QPointF> { left, bottom, right, topRight }
                                    << QList<QPointF> { QPointF(50, 50) };
        QTest::newRow("a quarter gone") << 0.25f << QList<QPointF> { left, bottom, bottomRight }
                                        << QList<QPointF> { topRight, QPointF(50, 50) };
        QTest::newRow("three quarters gone")
            << 0.75f << QList<QPointF> { QPointF(50 - 45 * M_SQRT1_2, 50 - 45 * M_SQRT1_2) }
            << QList<QPointF> { topRight, bottom, bottomRight };
        QTest::newRow("run out") << 1.002f << QList<QPointF>() << QList<QPointF> { top, left, bottom, right };
    }

    void ringDrawsWhatIsLeft()
    {
        QFETCH(float, progress);
        QFETCH(QList<QPointF>, drawn);
        QFETCH(QList<QPointF>, empty);
        // A stroke width of 10 centres the stroke on radius 45 of the 100-point ring.
        CircularProgressView ring(QRect(0, 0, 100, 100), Qt::red, 10, 10);
        ring.setProgress(progress);
        const QImage picture = rendered(&ring);
        // Drawn points must be exactly red and empty points fully transparent; a failure names the
        // point's x.
        for (const QPointF& point : drawn)
            QVERIFY2(QColor(picture.pixel(point.toPoint())) == QColor(Qt::red), qPrintable(QString::number(point.x())));
        for (const QPointF& point : empty)
            QVERIFY2(qAlpha(picture.pixel(point.toPoint())) == 0, qPrintable(QString::number(point.x())));
    }

    void pressAreaFollowsTheFinger_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<bool>("takesStart");
        QTest::addColumn<QList<QPointF>>("path"); // press, moves..., release; parent coordinates
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("selectedBeforeLift");
        // The area is (100, 100, 100, 40) with the tooltip's tolerances: 60 sideways, 0 up and down.
        const QList<QPointF> sideLift { { 190, 120 }, { 215, 120 }, { 240, 120 }, { 240, 120 } };
        // Here the finger goes to x 251, 61 from the press at 190; the side lift's 240 is 50 from
        // it.
        const QList<QPointF> tooFarSideways { { 190, 120 }, { 251, 120 }, { 251, 120 } };
        // A move of one point down to y 140, the area's bottom edge, with a vertical tolerance of
        // 0.
        const QList<QPointF> verticalExit { { 150, 139 }, { 150, 140 }, { 150, 140 } };
        // Fractional points can only be sent by mouse, because touches land on whole points.
        const QList<QPointF> belowOnePoint { { 150, 139.5 }, { 150, 140.2 }, { 150, 140.2 } };
        // The finger goes to y 150, 10 below the area, then lifts at y 130 inside it.
        const QList<QPointF> backInside { { 150, 120 }, { 150, 150 }, { 150, 130 }, { 150, 130 } };
        const QList<QPointF> inside { { 150, 120 }, { 180, 110 }, { 120, 135 } };
        // The same rows run once by mouse and once by touch.
        for (const bool touch : { false, true }) {
            const char* how = touch ? "touch" : "mouse";
            QTest::addRow("%s: side lift ends", how)
                << touch << true << sideLift << QStringList { "start", "end" } << true;
            QTest::addRow("%s: too far sideways cancels", how)
                << touch << true << tooFarSideways << QStringList { "start", "cancel", "cancel" } << false;
            QTest::addRow("%s: vertical exit cancels", how)
                << touch << true << verticalExit << QStringList { "start", "cancel", "cancel" } << false;
            QTest::addRow("%s: back inside ends after the cancel", how)
                << touch << true << backInside << QStringList { "start", "cancel", "end" } << false;
            if (!touch) {
                QTest::addRow("%s: less than a point outside is no movement", how)
                    << touch << true << belowOnePoint << QStringList { "start", "end" } << true;
            }
            // When the delegate declines the start, the area is not selected and only end is
            // reported.
            QTest::addRow("%s: no start call-back", how) << touch << false << inside << QStringList { "end" } << false;
        }
    }

    void pressAreaFollowsTheFinger()
    {
        QFETCH(bool, touch);
        QFETCH(bool, takesStart);
        QFETCH(QList<QPointF>, path);
        QFETCH(QStringList, events);
        QFETCH(bool, selectedBeforeLift);
        QWidget superview;
        superview.resize(320, 480);
        // Made without a frame, the area starts with a sideways tolerance of 0, unlike the frame
        // constructor's 40.
        auto* area = new PanButtonView(&superview);
        area->setGeometry(100, 100, 100, 40);
        superview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&superview));
        QCOMPARE(area->maxMoveX(), 0.0f);
        area->setMaxMoveX(60);
        PressRecorder recorder(takesStart);
        area->setDelegate(&recorder);
        // No row expects a clicked signal from the area.
        QSignalSpy clicks(area, &QAbstractButton::clicked);

        Finger finger(area, touchScreenIf(touch));
        // downPoint records the press in parent coordinates, the same coordinates as the path.
        finger.press(path.first());
        QCOMPARE(area->isSelected(), takesStart);
        QCOMPARE(area->downPoint(), path.first());
        // The moves are the points between the first and the last.
        for (qsizetype i = 1; i + 1 < path.size(); ++i)
            finger.move(path[i]);
        QCOMPARE(area->isSelected(), selectedBeforeLift);
        finger.release(path.last());
        QCOMPARE(recorder.events, events);
        // After the release the area is neither selected nor down, whatever the path.
        QVERIFY(!area->isSelected());
        QVERIFY(!area->isDown());
        QCOMPARE(clicks.count(), 0);
    }

    // Switched off, the area reports no press and the view beneath hears it.
    void disabledPressAreaPassesPressesOn()
    {
        PressCountingView superview;
        superview.resize(320, 480);
        auto* area = new PanButtonView(QRect(100, 100, 100, 40), &superview);
        PressRecorder recorder(true);
        area->setDelegate(&recorder);
        superview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&superview));
        area->setEnabled(false);
        // Clicking through the window handle lets the window system pick the widget under the
        // point, rather than aiming at the area directly.
        QTest::mouseClick(superview.windowHandle(), Qt::LeftButton, {}, QPoint(150, 120));
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(superview.presses, 1);
        area->setEnabled(true);
        QTest::mouseClick(superview.windowHandle(), Qt::LeftButton, {}, QPoint(150, 120));
        QCOMPARE(recorder.events, QStringList({ "start", "end" }));
        // Enabled, the area takes the press itself and the superview's count stays at 1.
        QCOMPARE(superview.presses, 1);
    }

    void pressAreaMadeInCodeHasTolerancesOf40()
    {
        QWidget superview;
        PanButtonView area(QRect(100, 100, 100, 40), &superview);
        // The frame constructor sets both tolerances to 40.
        QCOMPARE(area.maxMoveX(), 40.0f);
        QCOMPARE(area.maxMoveY(), 40.0f);
        QVERIFY(!area.isSelected());
        PressRecorder recorder(true);
        area.setDelegate(&recorder);
        Finger finger(&area, nullptr);
        finger.press({ 150, 130 });
        // The finger goes 40 below the press, 30 below the area's bottom, which cancels; the
        // release then adds nothing.
        finger.move({ 150, 170 });
        finger.release({ 150, 171 });
        QCOMPARE(recorder.events, QStringList({ "start", "cancel" }));
    }
};

// QTEST_MAIN makes the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
