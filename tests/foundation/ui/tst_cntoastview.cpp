/*
 * Checks CnToastView's two ways of showing text: a queue of toasts shown one at a time through
 * toastInViewWithText, and one reused shared toast through showToastText. A fresh TestEnvironment
 * per test supplies a ManualScheduler whose advance drives every fade and timer, so timings are
 * checked in exact milliseconds from m_start. Targets are 320×416 widgets or real Windows. Tests
 * watch parentWidget, hidden state, View::alpha, stacking order and the shown signal to see when a
 * toast enters, is fully opaque, and leaves. cleanup drains the queue and restores the screen
 * height so nothing carries into the next test.
 */
#include "foundation/ui/CnToastView.h"
#include "platform/views/AlertView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace lantu;

class TestCnToastView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_view;

    ManualScheduler& clock() { return m_env->scheduler(); }
    // Milliseconds since init, measured on the manual clock rather than wall time.
    qint64 elapsed() const { return m_env->scheduler().now() - m_start; }
    qint64 m_start = 0;

    static QList<CnToastView*> toastsIn(QWidget* view)
    {
        // Direct children only, so a toast counts just when it is parented to the view itself.
        return view->findChildren<CnToastView*>(Qt::FindDirectChildrenOnly);
    }

    static bool isCentred(const QWidget* toast, const QWidget* view)
    {
        // 2x + w - W is zero when exactly centred; up to 1 allows rounding. For example, a
        // 101-wide toast at x 109 in 320 gives 218 + 101 - 320 = -1.
        return qAbs(2 * toast->x() + toast->width() - view->width()) <= 1;
    }

    static QWidget* makeView()
    {
        auto* view = new QWidget;
        view->resize(320, 416);
        return view;
    }

    // Moves the clock until the queue is empty, so that no toast is left for the next test.
    void drain()
    {
        // At most 100 steps of 500 ms. Deferred deletes then run so removed toasts are really
        // destroyed.
        for (int step = 0; step < 100 && !CnToastView::queuedToasts().isEmpty(); ++step)
            clock().advance(500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_view.reset(makeView());
        m_start = clock().now();
    }

    void cleanup()
    {
        drain();
        QVERIFY(CnToastView::queuedToasts().isEmpty());
        m_view.reset();
        m_env.reset();
        // sharedToastPlacement changes the global screen height; this puts it back.
        Screen::setHeight(Screen::kShortHeight);
    }

    void look()
    {
        CnToastView toast(QStringLiteral("评价成功"));
        Label* label = toast.textLabel();
        // The label sits at (25, 18), sized exactly to fit its single line of white 14-pixel text.
        QCOMPARE(label->pos(), QPoint(25, 18));
        QCOMPARE(label->size(), label->sizeThatFits());
        QCOMPARE(label->font().pixelSize(), 14);
        QCOMPARE(label->textColor(), QColor(Qt::white));
        QCOMPARE(label->numberOfLines(), 1);
        // The extra parentheses keep this from parsing as a function declaration.
        CnToastView empty((QString()));
        QCOMPARE(empty.textLabel()->text(), QString());
    }

    void queuedToastsFollowOneAnother()
    {
        const QStringList texts { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三") };
        // All three are queued at once; the queue keeps them all while at most one is in the view
        // at a time.
        for (const QString& text : texts)
            CnToastView::toastInViewWithText(m_view.get(), text);
        const QList<CnToastView*> queued = CnToastView::queuedToasts();
        QCOMPARE(queued.size(), 3);

        QList<qint64> shownAt;
        QList<qint64> fullFrom;
        QList<qint64> fullUntil;
        // QPointer, because each toast is deleted once done and must read as null after that.
        QList<QPointer<CnToastView>> toasts(queued.cbegin(), queued.cend());
        // Samples every 10 ms over 7 s. For each toast it records the first time it is in view,
        // the first time it is opaque, and the latest time it is opaque; each list grows by index
        // in order.
        for (int step = 0; step <= 7000 / 10; ++step) {
            for (int index = 0; index < toasts.size(); ++index) {
                CnToastView* toast = toasts[index];
                const bool inView = toast && toast->parentWidget() == m_view.get() && !toast->isHidden();
                if (inView && shownAt.size() == index)
                    shownAt.append(elapsed());
                if (inView && View::alpha(toast) == 1.0) {
                    if (fullFrom.size() == index)
                        fullFrom.append(elapsed());
                    if (fullUntil.size() == index + 1)
                        fullUntil[index] = elapsed();
                    else
                        fullUntil.append(elapsed());
                }
            }
            QVERIFY(toastsIn(m_view.get()).size() <= 1);
            clock().advance(10);
        }
        // Each toast fades in for 500 ms and stays opaque for 1500 ms. The next toast enters 300
        // ms later, so starts are 2300 apart: 0, 2300, 4600.
        QCOMPARE(shownAt, (QList<qint64> { 0, 2300, 4600 }));
        QCOMPARE(fullFrom, (QList<qint64> { 500, 2800, 5100 }));
        // Fully visible for 1.5 s, give or take the frame in which the fade-out begins.
        QCOMPARE(fullUntil.size(), 3);
        for (int index = 0; index < 3; ++index)
            QVERIFY(fullUntil[index] - fullFrom[index] >= 1500
                && fullUntil[index] - fullFrom[index] < 1500 + Animation::kFrameMs);
        QVERIFY(CnToastView::queuedToasts().isEmpty());
        QVERIFY(toastsIn(m_view.get()).isEmpty());
    }

    void frameIsComputedForTheTargetView()
    {
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("网络异常，请检查"));
        CnToastView* toast = toastsIn(m_view.get()).value(0);
        QVERIFY(toast);
        const QSize label = toast->textLabel()->size();
        // Padding is 25 per side and 18 above and below. y is 480 - 170 = 310, taken from the
        // 480-point screen height, not the 416-point view.
        QCOMPARE(toast->geometry(),
            QRect((320 - label.width()) / 2 - 25, 480 - 170, label.width() + 50, label.height() + 36));
        QCOMPARE(View::alpha(toast), 0.0);
    }

    void aWaitingToastShowsInTheViewOfTheOneBefore()
    {
        std::unique_ptr<QWidget> other(makeView());
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("甲"));
        CnToastView::toastInViewWithText(other.get(), QStringLiteral("乙"));
        // The second toast named the other view but shows in m_view, the view of the toast before
        // it; by 2300 ms the first has left.
        clock().advance(2300);
        QCOMPARE(toastsIn(m_view.get()).size(), 1);
        QCOMPARE(toastsIn(m_view.get()).first()->textLabel()->text(), QStringLiteral("乙"));
        QVERIFY(toastsIn(other.get()).isEmpty());
    }

    // A window is neither taken over nor handed on: a toast for the window shows there whatever view the
    // toast before it had (or none), and a screen's toast after a window's toast shows in its screen.
    void aWindowIsNeitherTakenOverNorHandedOn_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("a screen's, then the window's") << "screen"
                                                       << "window";
        QTest::newRow("none, then the window's") << "none"
                                                 << "window";
        QTest::newRow("the window's, then a screen's") << "window"
                                                       << "screen";
    }
    void aWindowIsNeitherTakenOverNorHandedOn()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QMap<QString, QWidget*> views { { "screen", m_view.get() }, { "window", window.get() },
            { "none", nullptr } };
        // A "none" entry is a null view.
        CnToastView::toastInViewWithText(views.value(first), QStringLiteral("甲"));
        CnToastView::toastInViewWithText(views.value(second), QStringLiteral("乙"));
        const auto secondShown = [] {
            const QList<CnToastView*> toasts = CnToastView::queuedToasts();
            return toasts.size() == 1 && View::alpha(toasts.first()) == 1.0;
        };
        // Steps up to 3 s until only the second toast is left and fully opaque.
        for (int step = 0; step < 300 && !secondShown(); ++step)
            clock().advance(10);
        QVERIFY(secondShown());
        CnToastView* shown = CnToastView::queuedToasts().first();
        QCOMPARE(shown->textLabel()->text(), QStringLiteral("乙"));
        QCOMPARE(shown->parentWidget(), views.value(second));
        drain();
        window.reset();
    }

    // A window's toast waiting behind a screen's toast whose window goes meanwhile: it shows in the window the
    // app shows now, or nowhere when no window is left; never in the screen of the toast before it.
    void aWindowToastOutlivingItsWindow_data()
    {
        QTest::addColumn<bool>("otherWindow");
        QTest::newRow("another window is key") << true;
        QTest::newRow("no window left") << false;
    }
    void aWindowToastOutlivingItsWindow()
    {
        QFETCH(bool, otherWindow);
        auto window = std::make_unique<Window>();
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("甲"));
        CnToastView::toastInViewWithText(window.get(), QStringLiteral("乙"));
        // The window is destroyed while the first toast still shows and the window's toast waits
        // behind it.
        clock().advance(CnToastView::kFadeInMs);
        window.reset();
        std::unique_ptr<Window> current;
        if (otherWindow) {
            current = std::make_unique<Window>();
            current->makeKeyAndVisible();
        }
        const auto secondShown = [] {
            const QList<CnToastView*> toasts = CnToastView::queuedToasts();
            return toasts.size() == 1 && toasts.first()->parentWidget();
        };
        // Stops once the queue is empty or the waiting toast has been given a parent.
        for (int step = 0; step < 300 && !CnToastView::queuedToasts().isEmpty() && !secondShown(); ++step)
            clock().advance(10);
        QVERIFY(toastsIn(m_view.get()).isEmpty());
        if (otherWindow) {
            QVERIFY(secondShown());
            CnToastView* shown = CnToastView::queuedToasts().first();
            QCOMPARE(shown->textLabel()->text(), QStringLiteral("乙"));
            QCOMPARE(shown->parentWidget(), current.get());
        } else {
            QVERIFY(CnToastView::queuedToasts().isEmpty());
        }
        drain();
        current.reset();
    }

    void aToastWithoutViewDropsTheOnesBehindIt()
    {
        // A toast with a null view is dropped, and the toast queued behind it goes too, without
        // ever entering its view.
        CnToastView::toastInViewWithText(nullptr, QStringLiteral("甲"));
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("乙"));
        for (int step = 0; step < 100; ++step) {
            QVERIFY(toastsIn(m_view.get()).isEmpty());
            clock().advance(10);
        }
        QVERIFY(CnToastView::queuedToasts().isEmpty());
    }

    void theQueueGoesOnWhenTheViewGoesAway()
    {
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("甲"));
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("乙"));
        clock().advance(1000);
        // Replacing the view destroys it with its toast. The queue still runs out, and a new toast
        // then enters the new view at once.
        m_view.reset(makeView());
        for (int step = 0; step < 100 && !CnToastView::queuedToasts().isEmpty(); ++step)
            clock().advance(100);
        QVERIFY(CnToastView::queuedToasts().isEmpty());

        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("丙"));
        QCOMPARE(toastsIn(m_view.get()).size(), 1);
    }

    void sharedToastShownAgainKeepsOneBoxAndRestartsItsTime()
    {
        // The shared toast is one object; a second call swaps its text and restarts its timing
        // from alpha 0.
        CnToastView::showToastText(m_view.get(), QStringLiteral("甲"));
        CnToastView* toast = CnToastView::sharedToast();
        QCOMPARE(toast->parentWidget(), m_view.get());
        clock().advance(1000);
        CnToastView::showToastText(m_view.get(), QStringLiteral("乙"));
        QCOMPARE(CnToastView::sharedToast(), toast);
        QCOMPARE(toastsIn(m_view.get()).size(), 1);
        QCOMPARE(toast->textLabel()->text(), QStringLiteral("乙"));
        QCOMPARE(View::alpha(toast), 0.0);

        // From the restart: opaque at 500 and still at 1999. It is still parented at 2199 and
        // removed and hidden at 2200, after a 200 ms fade-out.
        clock().advance(500);
        QCOMPARE(View::alpha(toast), 1.0);
        clock().advance(1499);
        QCOMPARE(View::alpha(toast), 1.0);
        clock().advance(1 + 199);
        QCOMPARE(toast->parentWidget(), m_view.get());
        clock().advance(1);
        QVERIFY(!toast->parentWidget());
        QVERIFY(toast->isHidden());
    }

    void sharedToastShownDuringItsFadeOutStaysForAFullTime()
    {
        CnToastView::showToastText(m_view.get(), QStringLiteral("甲"));
        CnToastView* toast = CnToastView::sharedToast();
        // At 2100 ms the first showing is fading out when the call restarts it.
        clock().advance(2100);
        QVERIFY(View::alpha(toast) < 1.0);
        CnToastView::showToastText(m_view.get(), QStringLiteral("乙"));
        // Counted from the restart at 2100: 300 and 1999 are still in the view, and 2200 (1999 +
        // 201) removes it, a full showing.
        clock().advance(300);
        QCOMPARE(toast->parentWidget(), m_view.get());
        clock().advance(1699);
        QCOMPARE(toast->parentWidget(), m_view.get());
        QCOMPARE(View::alpha(toast), 1.0);
        clock().advance(201);
        QVERIFY(!toast->parentWidget());
    }

    void sharedToastMovesToAnotherView()
    {
        std::unique_ptr<QWidget> other(makeView());
        CnToastView::showToastText(m_view.get(), QStringLiteral("甲"));
        CnToastView::showToastText(other.get(), QStringLiteral("乙"));
        // Showing in another view moves the single shared toast there.
        QVERIFY(toastsIn(m_view.get()).isEmpty());
        QCOMPARE(toastsIn(other.get()).size(), 1);
        // Lets the shared toast run its 2200 ms before cleanup.
        clock().advance(2200);
    }

    void sharedToastPlacement_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<int>("y");
        // y is taken from the screen height: 170 above the bottom for a view, 104 for a window.
        // For example, 568 - 170 = 398 and 568 - 104 = 464.
        QTest::newRow("view") << 480 << false << 310;
        QTest::newRow("window") << 480 << true << 376;
        QTest::newRow("view, tall screen") << 568 << false << 398;
        QTest::newRow("window, tall screen") << 568 << true << 464;
    }

    void sharedToastPlacement()
    {
        QFETCH(int, screenHeight);
        QFETCH(bool, inWindow);
        QFETCH(int, y);
        Screen::setHeight(screenHeight);
        Window window;
        QWidget* target = inWindow ? static_cast<QWidget*>(&window) : m_view.get();
        CnToastView::showToastText(target, QStringLiteral("您的账号已被冻结，禁止登录"));
        CnToastView* toast = CnToastView::sharedToast();
        QCOMPARE(toast->y(), y);
        QVERIFY(isCentred(toast, target));
        clock().advance(2200);
    }

    // A toast of a window stays drawn over what comes into the window after it or rises in it (a screen
    // presented, a screen brought to the front) while it shows, but under an alert; a toast of a view keeps
    // its place among its view's children. The window may close while its toast shows.
    void aWindowToastStaysOnTop_data()
    {
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("uppermost");
        QTest::newRow("window, a screen comes") << true << "screen"
                                                << "toast";
        QTest::newRow("window, a screen rises") << true << "raised"
                                                << "toast";
        QTest::newRow("window, an alert comes") << true << "alert"
                                                << "alert";
        QTest::newRow("view, a screen comes") << false << "screen"
                                              << "screen";
    }

    void aWindowToastStaysOnTop()
    {
        QFETCH(bool, inWindow);
        QFETCH(QString, later);
        QFETCH(QString, uppermost);
        auto window = std::make_unique<Window>();
        QWidget* target = inWindow ? static_cast<QWidget*>(window.get()) : m_view.get();
        // A child that exists before the toast, used for the case where it is later raised.
        auto* earlier = new QWidget(target);
        earlier->show();
        CnToastView::toastInViewWithText(target, QStringLiteral("取消失败，已有司机应答"));
        CnToastView* toast = CnToastView::queuedToasts().value(0);
        QVERIFY(toast);
        QWidget* came = nullptr;
        if (later == "screen") {
            came = new QWidget(target);
            came->show();
            came->raise();
        } else if (later == "raised") {
            earlier->raise();
        } else {
            auto* alert = new AlertView(QStringLiteral("提示"), QString(), nullptr, QStringLiteral("好的"));
            alert->show();
            came = alert;
        }
        // Lets queued events, such as those from raising or showing, run before the stacking order
        // is read.
        QCoreApplication::processEvents();
        QList<QWidget*> stack = target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const QMap<QString, QWidget*> named { { "toast", toast }, { "screen", came }, { "alert", came } };
        // The last direct child is the uppermost; an alert must sit directly above the toast.
        QCOMPARE(stack.constLast(), named.value(uppermost));
        if (later == "alert")
            QCOMPARE(stack.at(stack.size() - 2), toast);
        // The window is destroyed while its toast is still showing.
        clock().advance(CnToastView::kFadeInMs);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A window's toast that comes while an alert is open lies under the alert from its first frame, before any
    // event is handled; the queued toast and the shared one alike.
    void aWindowToastComesUnderAnOpenAlert_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("queued") << true;
        QTest::newRow("shared") << false;
    }
    void aWindowToastComesUnderAnOpenAlert()
    {
        QFETCH(bool, queued);
        auto window = std::make_unique<Window>();
        auto* alert = new AlertView(QStringLiteral("提示"), QString(), nullptr, QStringLiteral("好的"));
        alert->show();
        QCoreApplication::processEvents();
        const QString text = QStringLiteral("取消失败，已有司机应答");
        if (queued)
            CnToastView::toastInViewWithText(window.get(), text);
        else
            CnToastView::showToastText(window.get(), text);
        CnToastView* toast = queued ? CnToastView::queuedToasts().value(0) : CnToastView::sharedToast();
        // Read before any event is handled, so the toast must be placed under the alert as soon as
        // it is created.
        const QList<QWidget*> stack = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(stack.constLast(), alert);
        QCOMPARE(stack.at(stack.size() - 2), toast);
        // Runs past the shown time and the queued fade-out, so the queued toast has finished
        // before the window goes.
        clock().advance(CnToastView::kShownMs + CnToastView::kQueuedFadeOutMs);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aToastIsShownOnceDrawnWholeOnAWindowOnScreen_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("behindAnother");
        QTest::newRow("the window on screen") << true << false;
        QTest::newRow("behind another toast") << true << true;
        QTest::newRow("the window never on screen, drawn into a picture") << false << false;
    }

    // Shown once, after the first frame that drew the text whole on a window on screen: not while it waits behind
    // another toast or fades in, nor when its window only ever went into a picture.
    void aToastIsShownOnceDrawnWholeOnAWindowOnScreen()
    {
        QFETCH(bool, onScreen);
        QFETCH(bool, behindAnother);
        auto window = std::make_unique<Window>();
        if (onScreen) {
            window->makeKeyAndVisible();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        if (behindAnother)
            CnToastView::toastInViewWithText(window.get(), QStringLiteral("甲"));
        QPointer<CnToastView> toast = CnToastView::toastInViewWithText(window.get(), QStringLiteral("乙"));
        // The shown signal must fire exactly once, and only for a toast drawn whole on a window
        // that is on screen.
        QSignalSpy shown(toast.data(), &CnToastView::shown);
        bool drawnWhole = false;
        // Up to 6 s in 10 ms steps, or until the toast is deleted.
        for (int step = 0; step < 600 && toast; ++step) {
            const bool whole = toast->parentWidget() == window.get() && View::alpha(toast) == 1.0;
            if (onScreen) {
                window->repaint();
            } else {
                const QImage picture = window->grab().toImage();
                // The toast is really drawn opaque into the grabbed picture, yet such a picture
                // never counts as shown.
                if (whole)
                    QVERIFY(picture.pixelColor(toast->geometry().topLeft() + QPoint(8, 8)).lightness() < 128);
            }
            QCoreApplication::processEvents();
            // From the first step in which the toast is opaque on the on-screen window, the signal
            // must already have fired once by the end of that step.
            drawnWhole = drawnWhole || (whole && onScreen);
            QCOMPARE(shown.count(), drawnWhole ? 1 : 0);
            clock().advance(10);
        }
        QCOMPARE(shown.count(), onScreen ? 1 : 0);
        window.reset();
    }

    // A window's toast that comes before its window is on screen (a start's notice, at a slow first frame) waits for
    // the window, first in the queue, and then takes its whole time there, whatever time passed before.
    void aWindowToastWaitsForItsWindowToComeOnScreen()
    {
        auto window = std::make_unique<Window>();
        QPointer<CnToastView> toast = CnToastView::toastInViewWithText(window.get(), QStringLiteral("甲"));
        CnToastView::toastInViewWithText(m_view.get(), QStringLiteral("乙"));
        QSignalSpy shown(toast.data(), &CnToastView::shown);
        // Three whole toast cycles pass with the window off screen; the toast stays queued at
        // alpha 0 and the toast behind it never enters.
        clock().advance(3 * (CnToastView::kFadeInMs + CnToastView::kShownMs));
        QCoreApplication::processEvents();
        QVERIFY2(toast, "the toast went before its window came on screen");
        QCOMPARE(View::alpha(toast), 0.0);
        QVERIFY(toastsIn(m_view.get()).isEmpty());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        clock().advance(CnToastView::kFadeInMs);
        window->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 1);
        // The toast is still opaque 10 ms before kShownMs after the window came on screen, so its
        // time counts only from then.
        clock().advance(CnToastView::kShownMs - CnToastView::kFadeInMs - 10);
        QVERIFY2(toast && View::alpha(toast) == 1.0, "the toast did not take its whole time on the window");
        drain();
        window.reset();
    }

    void aLongTextIsNeitherShrunkNorWrapped()
    {
        // The text is wider than the view.
        const QString text = QStringLiteral("这是一条非常非常长的提示信息，它比整个屏幕还要宽很多很多");
        CnToastView::showToastText(m_view.get(), text);
        CnToastView* toast = CnToastView::sharedToast();
        // The toast grows past the view's width rather than shrinking the font or wrapping, and
        // stays centred, so it overhangs both sides.
        QVERIFY(toast->width() > m_view->width());
        QCOMPARE(toast->textLabel()->font().pixelSize(), 14);
        QCOMPARE(toast->textLabel()->size(), toast->textLabel()->sizeThatFits());
        QVERIFY(isCentred(toast, m_view.get()));
        clock().advance(2200);
    }
};

QTEST_MAIN(TestCnToastView)
#include "tst_cntoastview.moc"
