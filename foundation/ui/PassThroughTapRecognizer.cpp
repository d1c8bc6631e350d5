#include "foundation/ui/PassThroughTapRecognizer.h"

#include "foundation/ui/TouchTracking.h"

#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QWindow>

namespace lantu {

PassThroughTapRecognizer::PassThroughTapRecognizer(QWidget* view, Action action)
    : m_view(view)
    , m_action(std::move(action))
{
    // The window hears every press and release once, before any widget does: a filter on the view would
    // miss what its subviews take, and one on each subview would hear a press again as it goes up.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

PassThroughTapRecognizer::~PassThroughTapRecognizer()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

QPointF PassThroughTapRecognizer::location() const
{
    return m_view ? m_view->mapFrom(m_view->window(), m_start) : QPointF();
}

QWidget* PassThroughTapRecognizer::widgetInViewAt(const QPointF& windowPoint) const
{
    QWidget* top = m_view->window();
    QWidget* hit = top->childAt(windowPoint.toPoint());
    if (!hit)
        hit = top;
    return hit == m_view || m_view->isAncestorOf(hit) ? hit : nullptr;
}

bool PassThroughTapRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    // Every object of the application passes here, some of a library whose types the checks of a sanitised
    // build cannot see: only the pointer is compared, before anything is asked of the object or its event.
    const QWindow* window = m_view ? m_view->window()->windowHandle() : nullptr;
    if (!window || watched != window)
        return false;
    // A touch nobody took comes again as a mouse made of it: the touch itself was already heard.
    if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        mouse && mouse->source() == Qt::MouseEventSynthesizedByQt)
        return false;
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    if (!touch)
        return false;
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        m_tapped = widgetInViewAt(touch->position);
        m_pressed = m_tapped != nullptr;
        m_start = touch->position;
        break;
    case TouchTracking::Phase::Moved:
        if (QLineF(m_start, touch->position).length() > kMaxMovement)
            m_pressed = false;
        break;
    case TouchTracking::Phase::Cancelled:
        m_pressed = false;
        break;
    case TouchTracking::Phase::Ended:
        if (!m_pressed || QLineF(m_start, touch->position).length() > kMaxMovement)
            break;
        m_pressed = false;
        // The widget under the finger has not had the release yet; the action waits until it has.
        Scheduler::instance()->cancel(m_pending);
        m_pending = Scheduler::instance()->singleShot(0, this, [this] {
            if (m_action)
                m_action(this);
        });
        break;
    }
    return false;
}

} // namespace lantu
