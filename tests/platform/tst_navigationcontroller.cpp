/*
 * Tests the navigation controller inside a window whose timers run on a manual scheduler. Animated
 * push, bar and presentation transitions finish only when the test advances the clock. Each test
 * starts with a window whose root is a navigation controller holding a "root" Recorder, with every
 * lifecycle call written to m_log. Popped and dismissed screens are deleted through deleteLater,
 * so tests flush deferred deletes with deleteLaterNow and watch them through QPointer.
 */
#include "platform/ManualScheduler.h"
#include "platform/Scheduler.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Layer.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include <QTest>

using namespace lantu;

namespace {

// A screen that writes down its set-up and appearance calls into a shared log.
class Recorder final : public ViewController
{
public:
    // The log is not owned; it points at the test's m_log, which outlives every recorder.
    Recorder(const QString& name, QStringList* log)
        : m_name(name)
        , m_log(log)
    {
    }

    void viewWillAppear(bool) override { m_log->append(m_name + ":willAppear"); }
    void viewDidAppear(bool) override { m_log->append(m_name + ":didAppear"); }
    void viewWillDisappear(bool) override { m_log->append(m_name + ":willDisappear"); }
    void viewDidDisappear(bool) override { m_log->append(m_name + ":didDisappear"); }

protected:
    // Logs whether the screen already has its navigation controller when its view loads.
    void viewDidLoad() override { m_log->append(m_name + ":load" + (navigationController() ? ":inNavigation" : "")); }

private:
    QString m_name;
    QStringList* m_log;
};

} // namespace

class TestNavigationController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ManualScheduler> m_clock;
    std::unique_ptr<Window> m_window;
    // Held by the window as its root, so the test never deletes it directly.
    NavigationController* m_navigation = nullptr;
    QStringList m_log;

    // Creates a recorder with no parent; pushing or presenting it hands it over.
    Recorder* screen(const char* name) { return new Recorder(QString::fromLatin1(name), &m_log); }
    // Runs pending deleteLater requests without an event loop, so deletions can be checked at
    // once.
    void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void init()
    {
        // Installed before the window and controller are built, so their transitions use this
        // clock.
        m_clock = std::make_unique<ManualScheduler>();
        Scheduler::setInstance(m_clock.get());
        m_log.clear();
        m_window = std::make_unique<Window>();
        m_navigation = new NavigationController(screen("root"));
        m_window->setRootViewController(m_navigation);
        m_window->makeKeyAndVisible();
    }

    void cleanup()
    {
        // The window goes first, then the deletes queued during teardown are flushed, and only
        // then is the scheduler removed.
        m_window.reset();
        deleteLaterNow();
        Scheduler::setInstance(nullptr);
        m_clock.reset();
    }

    void windowIsPhoneSized()
    {
        QCOMPARE(m_window->size(), QSize(320, 480));
        QCOMPARE(m_navigation->geometry(), QRect(0, 0, 320, 480));
        QCOMPARE(Window::windows().last(), m_window.get());
        QCOMPARE(Window::keyWindow(), m_window.get());
    }

    void rootLoadsInsideTheControllerAndAppears()
    {
        // The root is already inside the controller when it loads, and it appears once the window
        // is shown.
        QCOMPARE(m_log, (QStringList { "root:load:inNavigation", "root:willAppear", "root:didAppear" }));
    }

    void pushAndPopWithoutAnimation()
    {
        ViewController* root = m_navigation->topViewController();
        QPointer<Recorder> second = screen("second");
        m_log.clear();
        m_navigation->pushViewControllerAnimated(second, false);
        QCOMPARE(m_navigation->viewControllers(), (QList<ViewController*> { root, second }));
        QCOMPARE(second->navigationController(), m_navigation);
        // The bar takes the top 64 points, leaving 480 - 64 = 416 for the screen.
        QCOMPARE(second->geometry(), QRect(0, 64, 320, 416));
        QVERIFY(second->isVisible());
        QVERIFY(!root->isVisible());
        // Without animation, root disappears fully before the new screen starts appearing.
        QCOMPARE(m_log,
            (QStringList { "second:load:inNavigation", "root:willDisappear", "root:didDisappear", "second:willAppear",
                "second:didAppear" }));

        m_log.clear();
        QCOMPARE(m_navigation->popViewControllerAnimated(false), second.data());
        QCOMPARE(m_navigation->topViewController(), root);
        QVERIFY(root->isVisible());
        // Popping interleaves the calls: both will calls come first, then both did calls.
        QCOMPARE(m_log,
            (QStringList { "second:willDisappear", "root:willAppear", "second:didDisappear", "root:didAppear" }));
        // The popped screen lives on until deferred deletes run.
        QVERIFY(second);
        deleteLaterNow();
        QVERIFY(!second);
        // With only the root left, popping returns null and keeps the root.
        QVERIFY(!m_navigation->popViewControllerAnimated(false));
    }

    void animatedPushSlidesAndFinishesAppearingAfterTheSlide()
    {
        Recorder* second = screen("second");
        m_log.clear();
        m_navigation->pushViewControllerAnimated(second, true);
        // The slide is recorded on the controller's layer under the key "navigation".
        const std::optional<Transition> slide = Layer::of(m_navigation)->animationForKey("navigation");
        QVERIFY(slide);
        QCOMPARE(slide->type, Transition::Type::Push);
        QCOMPARE(slide->subtype, Transition::Subtype::FromRight);
        QCOMPARE(m_navigation->topViewController(), second);
        // didAppear is held back until kTransitionMs has passed, and the slide is removed
        // afterwards.
        QVERIFY(!m_log.contains("second:didAppear"));
        m_clock->advance(NavigationController::kTransitionMs);
        QVERIFY(m_log.contains("second:didAppear"));
        QVERIFY(!Layer::of(m_navigation)->animationForKey("navigation"));
    }

    void popToRoot()
    {
        ViewController* root = m_navigation->topViewController();
        m_navigation->pushViewControllerAnimated(screen("a"), false);
        m_navigation->pushViewControllerAnimated(screen("b"), false);
        m_navigation->pushViewControllerAnimated(screen("c"), false);
        m_navigation->popToRootViewControllerAnimated(false);
        QCOMPARE(m_navigation->viewControllers(), QList<ViewController*> { root });
        QVERIFY(root->isVisible());
    }

    void pushingAScreenTwiceDoesNothing()
    {
        Recorder* second = screen("second");
        m_navigation->pushViewControllerAnimated(second, false);
        // Pushing a screen already on the stack, or null, is ignored, so the stack stays at root
        // and second.
        m_navigation->pushViewControllerAnimated(second, false);
        m_navigation->pushViewControllerAnimated(nullptr, false);
        QCOMPARE(m_navigation->viewControllers().size(), 2);
    }

    void hiddenBarGivesTheScreenTheWholeController()
    {
        ViewController* root = m_navigation->topViewController();
        m_navigation->setNavigationBarHiddenAnimated(true, false);
        QVERIFY(m_navigation->isNavigationBarHidden());
        QVERIFY(!m_navigation->navigationBar()->isVisible());
        QCOMPARE(root->geometry(), QRect(0, 0, 320, 480));
        m_navigation->setNavigationBarHiddenAnimated(false, true);
        // Showing the bar with animation sets the final geometry at once and runs the animation on
        // the layer.
        QCOMPARE(root->geometry(), QRect(0, 64, 320, 416));
        QVERIFY(Layer::of(m_navigation)->animationForKey("navigation"));
    }

    void barShowsTheTopItem()
    {
        NavigationBar* bar = m_navigation->navigationBar();
        ViewController* root = m_navigation->topViewController();
        root->navigationItem()->setTitle(QStringLiteral("首页"));
        auto* title = new Label(root);
        title->resize(80, 44);
        root->navigationItem()->setTitleView(title);
        QCOMPARE(title->parentWidget(), bar);
        // The title view is centred at (320 - 80) / 2 = 120, and 20 + 44 = 64 matches the bar's
        // height.
        QCOMPARE(title->geometry(), QRect(120, 20, 80, 44));
        QVERIFY(!bar->backButton());

        Recorder* second = screen("second");
        m_navigation->pushViewControllerAnimated(second, false);
        // Once root is covered, its title view goes back to root and is hidden.
        QCOMPARE(title->parentWidget(), root);
        QVERIFY(title->isHidden());
        Button* back = bar->backButton();
        QVERIFY(back);
        // The back button shows the previous screen's title after a "‹ " prefix.
        QCOMPARE(back->currentTitle(), QStringLiteral("‹ 首页"));
        back->click();
        QCOMPARE(m_navigation->topViewController(), root);
        QCOMPARE(title->parentWidget(), bar);
    }

    void leftItemOrHidingReplacesTheBackButton()
    {
        Recorder* second = screen("second");
        m_navigation->pushViewControllerAnimated(second, false);
        auto* custom = new QWidget;
        custom->setGeometry(7, 0, 60, 44);
        second->navigationItem()->setLeftBarButtonItem(new BarButtonItem(custom));
        QVERIFY(!m_navigation->navigationBar()->backButton());
        // The custom view keeps its x of 7 and is moved down to y 20, inside the bar.
        QCOMPARE(custom->geometry(), QRect(7, 20, 60, 44));

        QPointer<QWidget> replaced(custom);
        second->navigationItem()->setLeftBarButtonItem(nullptr);
        // Replacing the left item deletes its old view immediately, without waiting for deferred
        // deletes.
        QVERIFY(!replaced);
        QVERIFY(m_navigation->navigationBar()->backButton());
        second->navigationItem()->setHidesBackButton(true);
        // hidesBackButton removes the back button even when there is no left item.
        QVERIFY(!m_navigation->navigationBar()->backButton());
    }

    void barViewsGoWithTheirScreen()
    {
        QPointer<Recorder> second = screen("second");
        m_navigation->pushViewControllerAnimated(second, false);
        QPointer<Label> title = new Label;
        second->navigationItem()->setTitleView(title);
        QPointer<QWidget> right = new QWidget;
        second->navigationItem()->setRightBarButtonItem(new BarButtonItem(right));
        QCOMPARE(title->parentWidget(), m_navigation->navigationBar());
        m_navigation->popViewControllerAnimated(false);
        deleteLaterNow();
        // The screen, its title view and its right item's view are all deleted together after the
        // pop.
        QVERIFY(!second);
        QVERIFY(!title);
        QVERIFY(!right);
    }

    void presentAndDismissANavigationController()
    {
        ViewController* root = m_navigation->topViewController();
        QPointer<Recorder> modalRoot = screen("modal");
        QPointer<NavigationController> modal = new NavigationController(modalRoot);
        m_log.clear();
        int presented = 0;
        root->presentViewControllerAnimatedCompletion(modal, true, [&presented] { ++presented; });
        QCOMPARE(m_navigation->presentedViewController(), modal.data());
        QCOMPARE(modal->presentingViewController(), m_navigation);
        // The presented controller is placed in the window and covers the whole window.
        QCOMPARE(modal->parentWidget(), m_window.get());
        QCOMPARE(modal->geometry(), m_window->rect());
        QVERIFY(Layer::of(m_window.get())->animationForKey("presentation"));
        QCOMPARE(presented, 0);
        // The completion runs only after kPresentationMs has passed.
        m_clock->advance(ViewController::kPresentationMs);
        QCOMPARE(presented, 1);
        QCOMPARE(
            m_log, (QStringList { "root:willDisappear", "modal:willAppear", "root:didDisappear", "modal:didAppear" }));
        QCOMPARE(m_navigation->visibleViewController(), modal.data());

        // A second presentation from the same screen is refused while one is up.
        QPointer<Recorder> other = screen("other");
        // The presenter already has a presented controller, so this call is refused; the refused
        // screen is never adopted, so the test deletes it.
        root->presentViewControllerAnimatedCompletion(other, false);
        QCOMPARE(m_navigation->presentedViewController(), modal.data());
        delete other.data();

        m_log.clear();
        int dismissed = 0;
        // Dismissing without animation from inside the presented controller runs the completion at
        // once.
        modalRoot->dismissViewControllerAnimatedCompletion(false, [&dismissed] { ++dismissed; });
        QCOMPARE(dismissed, 1);
        QVERIFY(!m_navigation->presentedViewController());
        QCOMPARE(
            m_log, (QStringList { "modal:willDisappear", "root:willAppear", "modal:didDisappear", "root:didAppear" }));
        deleteLaterNow();
        QVERIFY(!modal);
        QVERIFY(!modalRoot);
    }

    void dismissFromThePresenterClosesEverythingAbove()
    {
        ViewController* root = m_navigation->topViewController();
        Recorder* first = screen("first");
        QPointer<Recorder> second = screen("second");
        root->presentViewControllerAnimatedCompletion(first, false);
        first->presentViewControllerAnimatedCompletion(second, false);
        // Dismissing from the presenter closes the whole chain above it, including the screen that
        // first presented.
        root->dismissViewControllerAnimatedCompletion(false);
        deleteLaterNow();
        QVERIFY(!m_navigation->presentedViewController());
        QVERIFY(!second);
    }

    void replacedRootIsHandedBack()
    {
        auto* other = new Recorder(QStringLiteral("other"), &m_log);
        QPointer<NavigationController> old = m_navigation;
        // The replaced root is handed back hidden and without a parent, so the caller owns it and
        // deletes it here.
        m_window->setRootViewController(other);
        QVERIFY(old);
        QVERIFY(!old->parent());
        QVERIFY(old->isHidden());
        delete old.data();
    }
};

QTEST_MAIN(TestNavigationController)
#include "tst_navigationcontroller.moc"
