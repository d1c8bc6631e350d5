/*
 * Keeps a process-wide list of windows and the most recent key window, and swaps a window's root
 * screen. Appearance calls are made during a swap only while the window is visible. A hidden
 * window's root instead gets its appear calls from makeKeyAndVisible, when the window first shows.
 */
#include "platform/views/Window.h"

#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

namespace lantu {

namespace {

QList<Window*>& allWindows()
{
    static QList<Window*> windows;
    return windows;
}

QPointer<Window>& lastKeyWindow()
{
    // This is a QPointer, so a deleted key window reads as null and keyWindow() falls back to the
    // first window in the list.
    static QPointer<Window> window;
    return window;
}

} // namespace

Window::Window(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(Screen::bounds().size());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    allWindows().append(this);
}

Window::~Window()
{
    Q_EMIT destroying();
    allWindows().removeAll(this);
}

ViewController* Window::rootViewController() const
{
    return m_root;
}

void Window::setRootViewController(ViewController* controller)
{
    if (controller == m_root)
        return;
    const bool shown = isVisible();
    if (m_root) {
        if (shown)
            m_root->beginAppearanceTransitionAnimated(false, false);
        View::removeFromSuperview(m_root);
        if (shown)
            m_root->endAppearanceTransition();
    }
    m_root = controller;
    if (!controller)
        return;
    controller->setParent(this);
    controller->setGeometry(rect());
    controller->loadViewIfNeeded();
    // The new root is lowered beneath any screen already presented over the window, since
    // presented screens are also children of the window.
    controller->lower();
    if (shown)
        controller->beginAppearanceTransitionAnimated(true, false);
    controller->show();
    if (shown)
        controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    lastKeyWindow() = this;
    // This is read before show(). Once the window is visible, a later call skips the appearance
    // calls, so the root is not told twice that it appeared.
    const bool appearing = m_root && !isVisible();
    if (appearing)
        m_root->beginAppearanceTransitionAnimated(true, false);
    show();
    if (appearing)
        m_root->endAppearanceTransition();
}

QList<Window*> Window::windows()
{
    return allWindows();
}

Window* Window::keyWindow()
{
    if (lastKeyWindow())
        return lastKeyWindow();
    return allWindows().isEmpty() ? nullptr : allWindows().first();
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

} // namespace lantu
