/*
 * Tests the platform view helpers against a manual clock. init installs a fresh ManualScheduler as
 * the Scheduler instance and cleanup removes it, so animations, layer transitions and HUD fades
 * move only when a test calls advance. The tests cover how cap insets keep image edges when drawn
 * larger, how an Animation handle ends its run, when a Layer reports its transitions over, how
 * ProgressHud shows and hides, View tags and alpha, and where a Button's presses, image and badge
 * go.
 */
#include "platform/ManualScheduler.h"
#include "platform/Scheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Layer.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/View.h"

#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace lantu;

namespace {

// Counts the events of one kind that reach the object it watches.
class EventCounter final : public QObject
{
public:
    // The counter is not owned: the int must outlive every object this filter is installed on.
    EventCounter(QEvent::Type type, int* count)
        : m_type(type)
        , m_count(count)
    {
    }

protected:
    // The watched object is ignored, so one counter totals the events of its type across every
    // object it is installed on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // Returning false lets each event go on to its target, so counting never changes what the
        // widgets see.
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private:
    // Owned here while the Scheduler holds only its raw pointer; a new one per test means no test
    // inherits another's time or pending runs.
    std::unique_ptr<ManualScheduler> m_clock;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualScheduler>();
        // Installed before the test body, so every run a test starts is timed by this clock and
        // advances only when the test calls advance.
        Scheduler::setInstance(m_clock.get());
    }

    void cleanup()
    {
        // Objects queued with deleteLater are destroyed while the clock is still installed, before
        // the scheduler is cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the reset so the Scheduler never points at a freed clock.
        Scheduler::setInstance(nullptr);
        m_clock.reset();
    }

    void resizableImageKeepsItsCaps()
    {
        // A 10 x 10 picture: red 2-point caps on the left and top, blue elsewhere.
        QImage source(10, 10, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::blue);
        QPainter painter(&source);
        // Each cap is 2 points thick, matching the insets of 2 on every side below; the right and
        // bottom edges stay blue.
        painter.fillRect(0, 0, 2, 10, Qt::red);
        painter.fillRect(0, 0, 10, 2, Qt::red);
        painter.end();
        const Image image = Image(source).resizableImageWithCapInsets(Image::edgeInsets(2, 2, 2, 2));

        QImage canvas(40, 30, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter target(&canvas);
        image.drawInRect(&target, QRectF(0, 0, 40, 30));
        target.end();
        // Drawn at 40 x 30, the caps keep their 2-point thickness: x 1 and y 1 are red, x 2 and y
        // 2 already blue, and the far corner takes the blue right and bottom edges.
        QCOMPARE(canvas.pixelColor(1, 15), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(20, 1), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(2, 15), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(20, 2), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(39, 29), QColor(Qt::blue));
    }

    void stretchableImageStretchesOnePointBesideItsCaps()
    {
        const Image image = Image(QImage(50, 30, QImage::Format_ARGB32_Premultiplied))
                                .stretchableImageWithLeftCapWidthTopCapHeight(15, 0);
        // With width 50 and a left cap of 15, the right inset is 50 - 15 - 1 = 34, leaving the
        // single column at x 15 to stretch; a top cap of 0 gives zero top and bottom insets.
        QCOMPARE(image.capInsets(), Image::edgeInsets(0, 15, 0, 34));
    }

    void animationRunsOnTheClockAndStopsWithoutCompleting()
    {
        QObject owner;
        QList<qreal> steps;
        int completed = 0;
        const Animation running = Animation::run(
            &owner, 100, QEasingCurve::Linear, [&steps](qreal p) { steps.append(p); }, [&completed] { ++completed; });
        m_clock->advance(50);
        QVERIFY(!steps.isEmpty());
        // Halfway through a linear 100 ms run the progress is near 0.5; the range leaves room for
        // where the clock's steps fall.
        QVERIFY(steps.last() > 0.3 && steps.last() < 0.6);
        m_clock->advance(50);
        // The last step reports exactly 1.0 and the completion runs once.
        QCOMPARE(steps.last(), 1.0);
        QCOMPARE(completed, 1);

        Animation stopped = Animation::run(
            &owner, 100, QEasingCurve::Linear, [](qreal) {}, [&completed] { ++completed; });
        QVERIFY(stopped.isRunning());
        // Stopped before any time passes, so the check below shows that stop ends the run without
        // calling its completion.
        stopped.stop();
        QVERIFY(!stopped.isRunning());
        m_clock->advance(200);
        // Still 1 from the first run, even 200 ms past the second run's end.
        QCOMPARE(completed, 1);
    }

    // However a run ends early (its handle takes the next run, is stopped or goes, or its owner goes), it
    // neither steps nor completes again.
    void animationEndedEarly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("replaced") << "replaced";
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("handle gone") << "handle gone";
        QTest::newRow("owner gone") << "owner gone";
    }
    void animationEndedEarly()
    {
        QFETCH(QString, how);
        // Heap-held so the "owner gone" row can destroy the owner mid-run.
        auto owner = std::make_unique<QObject>();
        int steps = 0;
        int completed = 0;
        // Heap-held so the "handle gone" row can destroy the handle while its run is going.
        auto handle = std::make_unique<Animation>(Animation::run(
            owner.get(), 100, QEasingCurve::Linear, [&steps](qreal) { ++steps; }, [&completed] { ++completed; }));
        m_clock->advance(40);
        // At 40 of 100 ms the run has stepped, so every row ends a run that is under way.
        QVERIFY(steps > 0);
        if (how == "replaced")
            *handle = Animation::run(owner.get(), 100, QEasingCurve::Linear, [](qreal) {});
        else if (how == "stopped")
            handle->stop();
        else if (how == "handle gone")
            handle.reset();
        else
            owner.reset();
        const int stepsAtEnd = steps;
        m_clock->advance(200);
        // 200 ms takes the clock past the first run's end at 100 ms, so any leftover step or
        // completion would show here.
        QCOMPARE(steps, stepsAtEnd);
        QCOMPARE(completed, 0);
        // A replaced handle holds the new run and a reset handle is null, so only the stopped and
        // owner-gone rows are checked.
        if (handle && how != "replaced")
            QVERIFY(!handle->isRunning());
    }

    // A slide that takes over a slide of the same view from where it stands ends there, and only the later
    // completion runs: the earlier one cannot hide what the later one shows.
    void laterSlideOfAViewWins()
    {
        QWidget host;
        auto* view = new QWidget(&host);
        view->setGeometry(0, 0, 100, 100);
        // Both slides go through this one handle, so the second assignment ends the first run.
        Animation slide;
        // As the search panel: the way out hides the view at its end, the way in only moves it.
        const auto slideTo = [&](int x, bool hideAtEnd) {
            // The start is read when each slide begins, so the second slide starts from wherever
            // the first left the view.
            const int from = view->x();
            slide = Animation::run(
                view, 300, QEasingCurve::Linear,
                [view, from, x](qreal p) { view->move(qRound(from + (x - from) * p), 0); },
                [view, hideAtEnd] {
                    if (hideAtEnd)
                        view->hide();
                });
        };
        slideTo(320, true);
        m_clock->advance(150);
        // At 150 of 300 ms a linear slide from 0 to 320 stands near 160.
        QVERIFY(view->x() > 100 && view->x() < 220);
        slideTo(0, false);
        QVERIFY(slide.isRunning());
        // 600 ms is well past the second slide's 300 ms, and the first slide's hide never runs.
        m_clock->advance(600);
        QCOMPARE(view->x(), 0);
        QVERIFY(!view->isHidden());
        QVERIFY(!slide.isRunning());
    }

    // A completion may start the next run on the handle of the run that is completing, also after a run without
    // duration: that one is at its end at once but completes only once its handle is held.
    void completionStartsTheNextRun_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::newRow("after a run") << qint64(100);
        QTest::newRow("after a run without duration") << qint64(0);
    }

    void completionStartsTheNextRun()
    {
        QFETCH(qint64, durationMs);
        QObject owner;
        QList<qreal> first;
        QList<qreal> second;
        // The completion reassigns this handle while its own run is completing; the test checks
        // the handle then holds the second run.
        Animation chain;
        chain = Animation::run(
            &owner, durationMs, QEasingCurve::Linear, [&first](qreal p) { first.append(p); },
            [&] {
                chain = Animation::run(&owner, 100, QEasingCurve::Linear, [&second](qreal p) { second.append(p); });
            });
        // A zero-length run has nothing to complete while run is still returning, so no second run
        // exists yet.
        QVERIFY(second.isEmpty());
        // With durationMs 0, advance(0) lets the clock run what is due now, and the held handle's
        // completion starts the chain.
        m_clock->advance(durationMs);
        QCOMPARE(first.last(), 1.0);
        QVERIFY(chain.isRunning());
        m_clock->advance(100);
        QVERIFY(!chain.isRunning());
        QCOMPARE(second.last(), 1.0);
    }

    void layerTransitionEndsAfterItsDuration()
    {
        QWidget view;
        view.resize(100, 100);
        Transition transition;
        transition.type = Transition::Type::MoveIn;
        transition.durationMs = 320;
        Layer::of(&view)->addAnimation(transition, QStringLiteral("one"));
        QCOMPARE(Layer::of(&view)->animationKeys(), QStringList { "one" });
        Layer::of(&view)->addAnimation(transition, QStringLiteral("two"));
        // Adding with a new key drops the first one: the layer lists only "two".
        QCOMPARE(Layer::of(&view)->animationKeys(), QStringList { "two" });
        m_clock->advance(319);
        // At 319 of 320 ms the transition still stands; one more millisecond ends it exactly at
        // its duration.
        QVERIFY(Layer::of(&view)->animationForKey("two"));
        m_clock->advance(1);
        QVERIFY(Layer::of(&view)->animationKeys().isEmpty());

        Layer::of(&view)->addAnimation(transition, QStringLiteral("three"));
        Layer::of(&view)->removeAnimationForKey(QStringLiteral("three"));
        // Removing the key ends the transition at once, and no overlay widget is left in the view.
        QVERIFY(Layer::of(&view)->animationKeys().isEmpty());
        QCOMPARE(view.findChildren<QWidget*>().size(), 0);
    }

    // The layer tells once no transition runs on its view any more, whichever way the last one ended, and only
    // then: a transition that a new one ends leaves the view still changing. Until then the layer is the one that
    // moves pictures over the view and every widget in it, and over nothing outside.
    void layerTellsWhenItsTransitionsAreOver_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<qint64>("finishedAt");
        QTest::newRow("it completes") << QString() << qint64(320);
        // Replacing at 100 ms starts a new 320 ms transition, so the signal comes at 100 + 320 =
        // 420.
        QTest::newRow("a new one replaces it") << QStringLiteral("replace") << qint64(100 + 320);
        QTest::newRow("its key is removed") << QStringLiteral("remove key") << qint64(100);
        QTest::newRow("all are removed") << QStringLiteral("remove all") << qint64(100);
    }

    void layerTellsWhenItsTransitionsAreOver()
    {
        QFETCH(QString, then);
        QFETCH(qint64, finishedAt);
        QWidget window;
        auto* screen = new QWidget(&window);
        // The page is a child of the screen, and the window its parent, so transitionOver is
        // checked below, on and above the animated view.
        auto* page = new QWidget(screen);
        screen->resize(100, 100);
        Layer* layer = Layer::of(screen);
        const Transition transition { .type = Transition::Type::MoveIn, .durationMs = 320 };
        layer->addAnimation(transition, QStringLiteral("one"));
        QList<qint64> finished;
        // Each emission records the clock's time; the final check expects exactly one.
        connect(layer, &Layer::transitionFinished, this, [&] { finished.append(m_clock->now()); });
        const qint64 start = m_clock->now();
        // Stepping 1 ms at a time checks transitionOver after every millisecond, including the one
        // in which the action at 100 happens.
        for (qint64 ms = 1; ms <= 1000; ++ms) {
            m_clock->advance(1);
            if (ms == 100 && then == QLatin1String("replace"))
                layer->addAnimation(transition, QStringLiteral("two"));
            else if (ms == 100 && then == QLatin1String("remove key"))
                layer->removeAnimationForKey(QStringLiteral("one"));
            else if (ms == 100 && then == QLatin1String("remove all"))
                layer->removeAllAnimations();
            // Until the signal has come, the layer is expected over the screen and its page; from
            // then on, over nothing.
            Layer* const moving = finished.isEmpty() ? layer : nullptr;
            QCOMPARE(Layer::transitionOver(screen), moving);
            QCOMPARE(Layer::transitionOver(page), moving);
            // The window encloses the screen, but a transition on the screen never covers it.
            QCOMPARE(Layer::transitionOver(&window), nullptr);
        }
        QCOMPARE(finished, QList<qint64> { start + finishedAt });
        QVERIFY(layer->animationKeys().isEmpty());
    }

    // A transition of no length ends whole: its overlay goes and its key with it.
    void layerTransitionWithoutDurationEnds()
    {
        QWidget view;
        // Only the duration is set; every other field keeps its default.
        Layer::of(&view)->addAnimation(Transition { .durationMs = 0 }, QStringLiteral("instant"));
        // A zero advance lets due work run without time passing.
        m_clock->advance(0);
        QVERIFY(Layer::of(&view)->animationKeys().isEmpty());
        QCOMPARE(view.findChildren<QWidget*>().size(), 0);
    }

    void hudShowsOverTheWholeViewAndHides()
    {
        QWidget view;
        view.resize(320, 416);
        view.show();
        ProgressHud* hud = ProgressHud::showHUDAddedToAnimated(&view, true);
        QCOMPARE(hud->geometry(), view.rect());
        // An animated show starts fully transparent and reaches full opacity after kFadeMs.
        QCOMPARE(View::alpha(hud), 0.0);
        m_clock->advance(ProgressHud::kFadeMs);
        QCOMPARE(View::alpha(hud), 1.0);
        view.resize(320, 480);
        // The HUD follows later resizes of its view, not just the size at show.
        QCOMPARE(hud->geometry(), view.rect());
        QCOMPARE(ProgressHud::HUDForView(&view), hud);

        QVERIFY(ProgressHud::hideHUDForViewAnimated(&view, true));
        // Once hidden, the HUD is no longer found for the view, but it stays a child until its
        // fade ends.
        QVERIFY(!ProgressHud::HUDForView(&view));
        QCOMPARE(hud->parentWidget(), &view);
        m_clock->advance(ProgressHud::kFadeMs);
        // At the end of the fade it is taken off the view.
        QVERIFY(!hud->parentWidget());
        // Nothing is left to hide, so the call reports false.
        QVERIFY(!ProgressHud::hideHUDForViewAnimated(&view, false));
    }

    void hideAllHuds()
    {
        QWidget view;
        ProgressHud::showHUDAddedToAnimated(&view, false);
        ProgressHud::showHUDAddedToAnimated(&view, false);
        // Both HUDs are found and counted; without animation they are gone from the view at once.
        QCOMPARE(ProgressHud::hideAllHUDsForViewAnimated(&view, false), 2);
        QVERIFY(view.findChildren<ProgressHud*>().isEmpty());
    }

    void viewTagsAndAlpha()
    {
        QWidget root;
        auto* child = new QWidget(&root);
        auto* grandchild = new QWidget(child);
        View::setTag(grandchild, 6000);
        // The search reaches past direct children: the grandchild is found from the root.
        QCOMPARE(View::viewWithTag(&root, 6000), grandchild);
        QVERIFY(!View::viewWithTag(&root, 5000));
        // The search includes the view it starts from: with tag 0 it returns the root itself.
        QCOMPARE(View::viewWithTag(&root, 0), &root);
        QCOMPARE(View::alpha(child), 1.0);
        View::setAlpha(child, 0.25);
        QCOMPARE(View::alpha(child), 0.25);
        View::setAlpha(child, 1.0);
        // Setting alpha back to 1 removes the graphics effect instead of keeping one at full
        // opacity.
        QVERIFY(!child->graphicsEffect());
    }

    // A disabled button takes no presses: the view beneath hears them, as its gesture recognisers would on
    // the phone. Enabled, the button keeps them.
    void disabledButtonPassesPressesOn()
    {
        QWidget parent;
        parent.resize(200, 100);
        auto* button = new Button(&parent);
        // The button spans x 20 to 70 and y 30 to 60, so the click at (40, 40) lands on it.
        button->setGeometry(20, 30, 50, 30);
        int clicks = 0;
        QObject::connect(button, &Button::clicked, [&clicks] { ++clicks; });
        int heard = 0;
        EventCounter counter(QEvent::MouseButtonRelease, &heard);
        // Counts releases that reach the parent itself, after the button has or has not kept them.
        parent.installEventFilter(&counter);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        button->setEnabled(false);
        QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(heard, 1);
        // Disabled, the release goes on to the parent and no click is emitted.
        QCOMPARE(clicks, 0);
        button->setEnabled(true);
        QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
        // Enabled, the button keeps the release: the parent's count stays 1 and the click is
        // emitted.
        QCOMPARE(heard, 1);
        QCOMPARE(clicks, 1);
    }

    void buttonImageEdgeInsets_data()
    {
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<QPointF>("shift");
        QTest::newRow("none") << QMarginsF() << QPointF(0, 0);
        // The shift is half of left minus right and half of top minus bottom: (10 - 70) / 2 = -30;
        // 12 / 2 = 6; (8 - 2) / 2 = 3.
        QTest::newRow("left 10, right 70") << Image::edgeInsets(0, 10, 0, 70) << QPointF(-30, 0);
        QTest::newRow("left only") << Image::edgeInsets(0, 12, 0, 0) << QPointF(6, 0);
        QTest::newRow("top and bottom") << Image::edgeInsets(8, 0, 2, 0) << QPointF(0, 3);
    }

    // The image insets move the image from its centred place by half the difference of opposite insets, and
    // the image is painted there; the title stays where it was.
    void buttonImageEdgeInsets()
    {
        QFETCH(QMarginsF, insets);
        QFETCH(QPointF, shift);
        Button button;
        button.resize(150, 40);
        QImage dot(20, 20, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::red);
        button.setImage(Image(dot), Button::State::Normal);
        button.setTitle(QStringLiteral("检查更新"), Button::State::Normal);
        const QRectF centred = button.imageRect();
        // The title's place before the insets, compared after them.
        const QPoint titleAt = button.titleLabel()->pos();
        QCOMPARE(centred.size(), QSizeF(20, 20));

        button.setImageEdgeInsets(insets);
        const QRectF placed = button.imageRect();
        QCOMPARE(placed, centred.translated(shift));
        QCOMPARE(button.titleLabel()->pos(), titleAt);
        const QImage painted = button.grab().toImage();
        QCOMPARE(painted.pixelColor(placed.center().toPoint()), QColor(Qt::red));
        // Only when the image moves by at least its own width does its old centre fall outside it,
        // as in the -30 row.
        if (qAbs(shift.x()) >= dot.width())
            QVERIFY(painted.pixelColor(centred.center().toPoint()) != QColor(Qt::red));
    }

    void buttonBadgeKeepsInStepWithItsButton()
    {
        QWidget parent;
        parent.resize(200, 100);
        auto* button = new Button(&parent);
        button->setGeometry(20, 30, 50, 30);
        int clicks = 0;
        QObject::connect(button, &Button::clicked, [&clicks] { ++clicks; });
        QImage dot(15, 15, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::red);
        // The rect is in the button's coordinates: (39, -2) plus the button's (20, 30) gives (59,
        // 28) in the parent.
        button->setBadge(Image(dot), QRect(39, -2, 15, 15));
        const QPointer<ImageView> badge = button->badge();
        QVERIFY(badge);
        // The badge is the parent's child, a sibling of the button, so it can stand outside the
        // button's bounds.
        QCOMPARE(badge->parentWidget(), &parent);
        QCOMPARE(badge->geometry(), QRect(59, 28, 15, 15));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(badge->isVisible());
        // Siblings stack in the order of their parent's children.
        const auto badgeOnTop = [&] { return parent.children().indexOf(badge) > parent.children().indexOf(button); };
        QVERIFY(badgeOnTop());

        // Over the button, a tap on the badge is the button's.
        QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(62, 35));
        // (62, 35) lies in both the badge and the button; the press still counts as a click of the
        // button.
        QCOMPARE(clicks, 1);

        button->move(100, 50);
        // After the move, 100 + 39 = 139 and 50 - 2 = 48.
        QCOMPARE(badge->geometry(), QRect(139, 48, 15, 15));
        button->hide();
        // The badge hides and shows with its button.
        QVERIFY(!badge->isVisible());
        button->show();
        QVERIFY(badge->isVisible());
        auto* cover = new QWidget(&parent);
        cover->show();
        button->raise();
        // The cover, added last, would sit above both; raising the button lifts its badge above
        // the cover as well.
        QVERIFY(badgeOnTop());

        QWidget other;
        button->setParent(&other);
        // Reparenting the button moves its badge to the new parent and keeps its shown or hidden
        // state the same.
        QCOMPARE(badge->parentWidget(), &other);
        QCOMPARE(badge->isHidden(), button->isHidden());
        delete button;
        // Deleting the button deletes its badge too, so the guarded pointer becomes null.
        QVERIFY(!badge);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
