/*
 * Watches one view through an event filter and calls the action when a press is lifted within
 * kMaxMovement of its start. The filter never consumes an event, so the view still handles every
 * touch.
 */
#include "foundation/ui/TapGestureRecognizer.h"

#include "foundation/ui/TouchTracking.h"

#include <QLineF>

namespace lantu {

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, Action action)
    : m_view(view)
    , m_action(std::move(action))
{
    if (view)
        view->installEventFilter(this);
}

TapGestureRecognizer::~TapGestureRecognizer()
{
    if (m_view)
        m_view->removeEventFilter(this);
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view.data())
        return false;
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    if (!touch)
        return false;
    // Screen coordinates, so a view moving under a still finger adds no movement.
    const QPointF point = m_view->mapToGlobal(touch->position);
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        m_pressed = true;
        m_start = point;
        break;
    case TouchTracking::Phase::Moved:
        // Once past the limit the press stays spoiled, even if the finger comes back.
        if (QLineF(m_start, point).length() > kMaxMovement)
            m_pressed = false;
        break;
    case TouchTracking::Phase::Cancelled:
        m_pressed = false;
        break;
    case TouchTracking::Phase::Ended:
        if (!m_pressed || QLineF(m_start, point).length() > kMaxMovement)
            break;
        m_pressed = false;
        // The action may end this recogniser.
        if (m_action)
            m_action(this);
        return false;
    }
    return false;
}

} // namespace lantu
