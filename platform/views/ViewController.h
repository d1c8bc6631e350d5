#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace lantu {

class NavigationController;
class NavigationItem;

// One screen: the controller and its view in one widget. Its set-up (viewDidLoad) runs once, the first
// time a container shows it or anyone asks for its view, so that subclasses are fully built by then.
// Containers (the window, a navigation controller, a modal presentation) report appearance through the
// viewWill/DidAppear and viewWill/DidDisappear hooks.
//
// A screen presents at most one other screen modally; the presented screen covers the whole window and
// belongs to it until it is dismissed, when it is deleted.
class ViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kPresentationMs = 400;

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    NavigationItem* navigationItem() const { return m_navigationItem; }
    // The navigation controller whose stack holds this screen, or nothing.
    NavigationController* navigationController() const;

    void presentViewControllerAnimatedCompletion(
        ViewController* controller, bool animated, std::function<void()> completion = {});
    // Called on the presenting screen, dismisses what it presents; called on a presented screen (or on a
    // screen inside a presented navigation controller), dismisses that presentation.
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return m_presented; }
    ViewController* presentingViewController() const { return m_presenting; }

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    void beginAppearanceTransitionAnimated(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }

protected:
    virtual void viewDidLoad() { }

private:
    friend class NavigationController;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController* outermostContainer();
    void dismissPresented(bool animated, std::function<void()> completion);
    static void runAfter(qint64 delayMs, QObject* owner, std::function<void()> task);

    NavigationItem* m_navigationItem;
    QPointer<NavigationController> m_navigationController;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_viewLoaded = false;
};

} // namespace lantu
