#include "foundation/ui/PanGestureRecognizer.h"

#include "foundation/ui/TouchTracking.h"
#include "platform/Scheduler.h"

#include <QLineF>

namespace lantu {

PanGestureRecognizer::PanGestureRecognizer(QWidget* view, Action action)
    : m_view(view)
    , m_action(std::move(action))
{
    if (view)
        view->installEventFilter(this);
}

PanGestureRecognizer::~PanGestureRecognizer()
{
    if (m_view)
        m_view->removeEventFilter(this);
}

bool PanGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view.data())
        return false;
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    if (!touch)
        return false;
    // Measured on the screen, since the view may move under the finger.
    const QPointF point = m_view->mapToGlobal(touch->position);
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        m_pressed = true;
        m_state = State::Possible;
        m_start = m_point = m_base = point;
        m_velocity = QPointF();
        m_pointTime = Scheduler::instance()->monotonicNow();
        break;
    case TouchTracking::Phase::Moved:
        if (m_pressed)
            moveTo(point);
        return false;
    case TouchTracking::Phase::Ended:
    case TouchTracking::Phase::Cancelled:
        if (!m_pressed)
            break;
        m_pressed = false;
        if (m_state == State::Possible)
            break;
        // The action may end this recogniser, so nothing of it is touched afterwards.
        report(touch->phase == TouchTracking::Phase::Ended ? State::Ended : State::Cancelled);
        return false;
    }
    return false;
}

void PanGestureRecognizer::moveTo(const QPointF& point)
{
    const qint64 now = Scheduler::instance()->monotonicNow();
    // Two movements within the same millisecond (a test's clock stands still) count as one millisecond apart.
    const qreal seconds = qMax<qint64>(1, now - m_pointTime) / 1000.0;
    m_velocity = (point - m_point) / seconds;
    m_point = point;
    m_pointTime = now;
    if (m_state == State::Possible) {
        if (QLineF(m_start, point).length() > kBeginDistance)
            report(State::Began);
        return;
    }
    report(State::Changed);
}

void PanGestureRecognizer::report(State state)
{
    m_state = state;
    if (m_action)
        m_action(this);
}

} // namespace lantu
