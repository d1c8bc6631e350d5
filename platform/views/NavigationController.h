#pragma once

#include "platform/views/ViewController.h"

#include <QList>
#include <QPointer>

namespace lantu {

class NavigationBar;

// A stack of screens under a navigation bar: the top screen fills the area below the bar (or the whole
// controller while the bar is hidden). The controller owns the screens on its stack; a popped screen is
// deleted once control returns to the event loop. Animated pushes and pops slide the screens; other
// changes can be animated by a transition added to the controller's layer just before them.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    static constexpr qint64 kTransitionMs = 350;

    explicit NavigationController(ViewController* rootViewController, QWidget* parent = nullptr);

    void pushViewControllerAnimated(ViewController* controller, bool animated);
    // The popped screen, or nothing when only the root is left.
    ViewController* popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);
    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    // The screen the user sees: what this controller presents, or the top screen.
    ViewController* visibleViewController() const;

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void slide(bool forward);
    void adopt(ViewController* controller);
    void discard(ViewController* controller);
    void layoutContent();
    void refreshBar();
    void finishAppearing(ViewController* controller, bool animated);

    QList<QPointer<ViewController>> m_stack;
    NavigationBar* m_bar;
    bool m_barHidden = false;
};

} // namespace lantu
