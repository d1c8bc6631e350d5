/*
 * Filters every event of the application until the key window's surface reports its first
 * exposure. It then removes itself and hands the callback to the Scheduler with no delay, rather
 * than calling it inside the filter, so the callback runs at most once.
 */
#include "platform/views/FirstFrameWatch.h"

#include "platform/Scheduler.h"
#include "platform/views/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace lantu {

FirstFrameWatch::FirstFrameWatch(std::function<void()> framed, QObject* parent)
    : QObject(parent)
    , m_framed(std::move(framed))
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstFrameWatch::~FirstFrameWatch()
{
    // The application may already be gone when the watch is destroyed, so the removal is guarded.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (m_exposed || event->type() != QEvent::Expose || !watched->isWindowType())
        return false;
    auto* surface = static_cast<QWindow*>(watched);
    const Window* key = Window::keyWindow();
    if (!surface->isExposed() || !key || key->windowHandle() != surface)
        return false;
    m_exposed = true;
    QCoreApplication::instance()->removeEventFilter(this);
    Scheduler::instance()->singleShot(0, this, [this] { m_framed(); });
    return false;
}

} // namespace lantu
