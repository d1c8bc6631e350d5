/*
 * Turns one Qt event into at most one touch: mouse events of the left button and touch events,
 * taking only the first touch point, map onto the four phases, and everything else yields nothing
 * so that the caller can pass it on.
 */
#include "foundation/ui/TouchTracking.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

namespace lantu {

void TouchTracking::acceptTouches(QWidget* widget)
{
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
}

std::optional<TouchTracking::Touch> TouchTracking::touchOf(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers a double click between the second press and its release, so treating it as Began
    // gives the second tap a start before its end.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return std::nullopt;
        const Phase phase = event->type() == QEvent::MouseButtonRelease ? Phase::Ended : Phase::Began;
        return Touch { phase, mouse->position() };
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // A move without the left button held is hover, not a touch.
        if (!(mouse->buttons() & Qt::LeftButton))
            return std::nullopt;
        return Touch { Phase::Moved, mouse->position() };
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const auto* touch = static_cast<const QTouchEvent*>(event);
        const QPointF position = touch->points().isEmpty() ? QPointF() : touch->points().constFirst().position();
        Phase phase = Phase::Moved;
        if (event->type() == QEvent::TouchBegin)
            phase = Phase::Began;
        else if (event->type() == QEvent::TouchEnd)
            phase = Phase::Ended;
        else if (event->type() == QEvent::TouchCancel)
            phase = Phase::Cancelled;
        return Touch { phase, position };
    }
    default:
        return std::nullopt;
    }
}

} // namespace lantu
