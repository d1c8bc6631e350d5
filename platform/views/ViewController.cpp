/*
 * Drives a screen's one-time loading, its appearance states and modal presentation. Appearance
 * moves through Disappeared, Appearing, Appeared and Disappearing, and begin/end calls that would
 * not change the state are ignored, so each hook fires once per transition. Presentation and
 * dismissal work on the outermost container, found by following navigation controllers. The
 * presented screen is reparented to the window and fills it. Both screens get their begin calls at
 * once and their end calls after the transition time, or immediately when not animated. Dismissal
 * detaches and deletes the presented screen, first unwinding anything it presents in turn.
 */
#include "platform/views/ViewController.h"

#include "platform/Scheduler.h"
#include "platform/views/Layer.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/View.h"

namespace lantu {

ViewController::ViewController(QWidget* parent)
    : QWidget(parent)
    , m_navigationItem(new NavigationItem(this))
{
}

ViewController::~ViewController()
{
    // A screen that still presents another when destroyed deletes it too. The QPointer reads null
    // if that screen already went, and deleting null does nothing.
    delete m_presented.data();
}

NavigationController* ViewController::navigationController() const
{
    return m_navigationController;
}

QWidget* ViewController::view()
{
    loadViewIfNeeded();
    return this;
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // The flag is set before viewDidLoad runs, so a call to view() from inside viewDidLoad does
    // not run the set-up a second time.
    m_viewLoaded = true;
    viewDidLoad();
}

void ViewController::viewWillAppear(bool) { }
void ViewController::viewDidAppear(bool) { }
void ViewController::viewWillDisappear(bool) { }
void ViewController::viewDidDisappear(bool) { }

void ViewController::beginAppearanceTransitionAnimated(bool isAppearing, bool animated)
{
    m_appearanceAnimated = animated;
    // A repeated begin in the same direction is ignored; a second appearing begin while Appearing
    // does not call viewWillAppear again. The animated flag is still overwritten by every call.
    if (isAppearing && m_appearance != Appearance::Appeared && m_appearance != Appearance::Appearing) {
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else if (!isAppearing && m_appearance != Appearance::Disappeared && m_appearance != Appearance::Disappearing) {
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition()
{
    // The did-hooks receive the animated flag from the most recent begin call, not from this call.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    }
}

ViewController* ViewController::outermostContainer()
{
    ViewController* container = this;
    // This climbs through navigation controllers, so a screen pushed inside one presents and
    // dismisses on behalf of the outermost container.
    while (container->m_navigationController)
        container = container->m_navigationController;
    return container;
}

void ViewController::runAfter(qint64 delayMs, QObject* owner, std::function<void()> task)
{
    // A zero or negative delay runs the task synchronously, before the caller returns. Any other
    // delay hands the task to the scheduler together with owner.
    if (delayMs <= 0)
        task();
    else
        Scheduler::instance()->singleShot(delayMs, owner, std::move(task));
}

void ViewController::presentViewControllerAnimatedCompletion(
    ViewController* controller, bool animated, std::function<void()> completion)
{
    ViewController* presenter = outermostContainer();
    // Nothing happens for a null screen, for a screen presenting itself, or when the container
    // already presents one; each container has one presentation at a time.
    if (!controller || controller == presenter || presenter->m_presented)
        return;
    QWidget* host = presenter->window();
    if (animated) {
        Transition transition;
        transition.type = Transition::Type::MoveIn;
        transition.subtype = Transition::Subtype::FromBottom;
        transition.durationMs = kPresentationMs;
        transition.timing = QEasingCurve::OutCubic;
        Layer::of(host)->addAnimation(transition, QStringLiteral("presentation"));
    }
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    controller->setParent(host);
    controller->setGeometry(host->rect());
    controller->loadViewIfNeeded();
    presenter->beginAppearanceTransitionAnimated(false, animated);
    controller->beginAppearanceTransitionAnimated(true, animated);
    controller->show();
    controller->raise();
    // The QPointer matters because the presented screen may be dismissed and deleted before the
    // delayed end runs; its end call is then skipped.
    QPointer<ViewController> presented(controller);
    runAfter(animated ? kPresentationMs : 0, presenter, [presenter, presented, completion] {
        presenter->endAppearanceTransition();
        if (presented)
            presented->endAppearanceTransition();
        if (completion)
            completion();
    });
}

void ViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion)
{
    ViewController* container = outermostContainer();
    // A container that presents something dismisses it. Otherwise, a presented container asks its
    // presenter to dismiss it. With neither, nothing happens and the completion is never called.
    if (container->m_presented)
        container->dismissPresented(animated, std::move(completion));
    else if (container->m_presenting)
        container->m_presenting->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    QPointer<ViewController> presented = m_presented;
    if (!presented)
        return;
    // Any screen the presented one presents in turn is dismissed first, without animation, so a
    // chain of presentations unwinds from the top down.
    if (presented->m_presented)
        presented->dismissPresented(false, {});
    if (animated) {
        Transition transition;
        transition.type = Transition::Type::Reveal;
        transition.subtype = Transition::Subtype::FromTop;
        transition.durationMs = kPresentationMs;
        transition.timing = QEasingCurve::InCubic;
        Layer::of(presented->window())->addAnimation(transition, QStringLiteral("presentation"));
    }
    m_presented = nullptr;
    presented->m_presenting = nullptr;
    presented->beginAppearanceTransitionAnimated(false, animated);
    beginAppearanceTransitionAnimated(true, animated);
    View::removeFromSuperview(presented);
    // The presented screen finishes disappearing at once because it is already detached; only the
    // presenter's appearing end waits for the transition time.
    presented->endAppearanceTransition();
    // deleteLater keeps the widget alive until control returns to the event loop, for example when
    // the dismissal was started from the presented screen's own handler.
    presented->deleteLater();
    runAfter(animated ? kPresentationMs : 0, this, [this, completion] {
        endAppearanceTransition();
        if (completion)
            completion();
    });
}

} // namespace lantu
