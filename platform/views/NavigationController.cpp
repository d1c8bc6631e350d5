/*
 * Keeps a stack of child view controllers under a NavigationBar, showing the top one and hiding
 * the rest. Push and pop adopt or discard controllers and may add a slide animation on the layer.
 * They send appearance begin and end calls to the outgoing and incoming controllers only while the
 * navigation controller itself has appeared, then lay out again and refresh the bar. m_stack holds
 * QPointers, and viewControllers() drops destroyed ones, so top and count always come from that
 * filtered list. The bar is raised above each new child and sits at the top unless hidden.
 */
#include "platform/views/NavigationController.h"

#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/views/Layer.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/View.h"

namespace lantu {

NavigationController::NavigationController(ViewController* rootViewController, QWidget* parent)
    : ViewController(parent)
    , m_bar(new NavigationBar(this))
{
    // The bar's back button pops with animation.
    connect(m_bar, &NavigationBar::backButtonClicked, this, [this] { popViewControllerAnimated(true); });
    if (rootViewController) {
        adopt(rootViewController);
        rootViewController->show();
    }
    layoutContent();
    // Layout and bar refresh run even without a root, and then the bar shows no item.
    refreshBar();
}

QList<ViewController*> NavigationController::viewControllers() const
{
    QList<ViewController*> controllers;
    for (const QPointer<ViewController>& controller : m_stack) {
        if (controller)
            controllers.append(controller);
    }
    return controllers;
}

ViewController* NavigationController::topViewController() const
{
    const QList<ViewController*> controllers = viewControllers();
    return controllers.isEmpty() ? nullptr : controllers.last();
}

ViewController* NavigationController::visibleViewController() const
{
    // A presented controller takes precedence over the top of the stack.
    return presentedViewController() ? presentedViewController() : topViewController();
}

void NavigationController::adopt(ViewController* controller)
{
    // The back-link is set before loadViewIfNeeded, so it is in place while the view loads.
    controller->m_navigationController = this;
    controller->setParent(this);
    m_stack.append(controller);
    controller->loadViewIfNeeded();
    // The bar is raised again so a newly added child does not cover it.
    m_bar->raise();
}

void NavigationController::discard(ViewController* controller)
{
    View::removeFromSuperview(controller);
    controller->m_navigationController = nullptr;
    // deleteLater keeps the controller alive until the event loop runs. That lets pop still send
    // its end call and return it.
    controller->deleteLater();
}

void NavigationController::slide(bool forward)
{
    Transition transition;
    transition.type = Transition::Type::Push;
    transition.subtype = forward ? Transition::Subtype::FromRight : Transition::Subtype::FromLeft;
    transition.durationMs = kTransitionMs;
    transition.timing = QEasingCurve::InOutQuad;
    // The push slide and the bar fade use the same animation key.
    Layer::of(this)->addAnimation(transition, QStringLiteral("navigation"));
}

void NavigationController::finishAppearing(ViewController* controller, bool animated)
{
    // The QPointer means a controller deleted before the delay ends gets no end call.
    QPointer<ViewController> appearing(controller);
    const auto finish = [appearing] {
        if (appearing)
            appearing->endAppearanceTransition();
    };
    if (animated)
        Scheduler::instance()->singleShot(kTransitionMs, this, finish);
    else
        finish();
}

void NavigationController::pushViewControllerAnimated(ViewController* controller, bool animated)
{
    // A null controller, or one already in the stack, is ignored.
    if (!controller || viewControllers().contains(controller))
        return;
    if (animated)
        slide(true);
    ViewController* previous = topViewController();
    adopt(controller);
    const bool appeared = isAppeared();
    if (previous) {
        // The previous controller gets its full disappear pair at once; only the incoming end call
        // waits for the animation.
        if (appeared)
            previous->beginAppearanceTransitionAnimated(false, animated);
        previous->hide();
        if (appeared)
            previous->endAppearanceTransition();
    }
    if (appeared)
        controller->beginAppearanceTransitionAnimated(true, animated);
    controller->show();
    layoutContent();
    refreshBar();
    if (appeared)
        finishAppearing(controller, animated);
}

ViewController* NavigationController::popViewControllerAnimated(bool animated)
{
    const QList<ViewController*> controllers = viewControllers();
    // The root is never popped, so with fewer than two controllers the result is nullptr.
    if (controllers.size() < 2)
        return nullptr;
    if (animated)
        slide(false);
    ViewController* popped = controllers.last();
    ViewController* revealed = controllers.at(controllers.size() - 2);
    // Removing the popped controller first makes the revealed one the top for layout and the bar.
    m_stack.removeAll(popped);
    const bool appeared = isAppeared();
    if (appeared) {
        popped->beginAppearanceTransitionAnimated(false, animated);
        revealed->beginAppearanceTransitionAnimated(true, animated);
    }
    revealed->show();
    discard(popped);
    // popped is still alive here because discard only scheduled its deletion.
    if (appeared)
        popped->endAppearanceTransition();
    layoutContent();
    refreshBar();
    if (appeared)
        finishAppearing(revealed, animated);
    // The caller gets a controller that is already scheduled for deletion.
    return popped;
}

void NavigationController::popToRootViewControllerAnimated(bool animated)
{
    const QList<ViewController*> controllers = viewControllers();
    // Controllers between the root and the top are discarded with no appearance calls, then an
    // ordinary pop reveals the root. For a stack A,B,C,D, C and B go, and D is popped to show A.
    for (int index = controllers.size() - 2; index >= 1; --index) {
        m_stack.removeAll(controllers.at(index));
        discard(controllers.at(index));
    }
    popViewControllerAnimated(animated);
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool animated)
{
    // An unchanged state gives no fade and no relayout.
    if (hidden == m_barHidden)
        return;
    if (animated) {
        Transition transition;
        transition.type = Transition::Type::Fade;
        transition.durationMs = 200;
        Layer::of(this)->addAnimation(transition, QStringLiteral("navigation"));
    }
    m_barHidden = hidden;
    layoutContent();
}

void NavigationController::layoutContent()
{
    m_bar->setGeometry(0, 0, width(), NavigationBar::kHeight);
    m_bar->setVisible(!m_barHidden);
    // Content starts below the 64-point bar, or at 0 when the bar is hidden.
    const int top = m_barHidden ? 0 : NavigationBar::kHeight;
    for (ViewController* controller : viewControllers())
        controller->setGeometry(0, top, width(), height() - top);
}

void NavigationController::refreshBar()
{
    const QList<ViewController*> controllers = viewControllers();
    if (controllers.isEmpty()) {
        m_bar->showItem(nullptr, QString(), false);
        return;
    }
    QString backTitle;
    // The back title comes from the controller below the top. An empty title falls back to the
    // localised default text.
    if (controllers.size() > 1)
        backTitle = controllers.at(controllers.size() - 2)->navigationItem()->title();
    if (backTitle.isEmpty())
        backTitle = Localization::text("返回");
    m_bar->showItem(controllers.last()->navigationItem(), backTitle, controllers.size() > 1);
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutContent();
}

void NavigationController::viewWillAppear(bool animated)
{
    // The navigation controller's own appearance calls are forwarded to its top child only.
    if (ViewController* top = topViewController())
        top->beginAppearanceTransitionAnimated(true, animated);
}

void NavigationController::viewDidAppear(bool)
{
    if (ViewController* top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController* top = topViewController())
        top->beginAppearanceTransitionAnimated(false, animated);
}

void NavigationController::viewDidDisappear(bool)
{
    if (ViewController* top = topViewController())
        top->endAppearanceTransition();
}

} // namespace lantu
