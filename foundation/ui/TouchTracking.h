#pragma once

#include <QPointF>

#include <optional>

class QEvent;
class QWidget;

namespace lantu {

// One finger, or the left mouse button, as a widget that handles its own touches follows it: the widget's
// mouse events and the first point of its touch events become the four phases of a phone touch, with the
// position in the widget's coordinates. A double click counts as a second press, as a second tap would.
class TouchTracking final
{
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    struct Touch
    {
        Phase phase;
        QPointF position;
    };

    // Lets the widget receive touch events; without it a touch screen reaches it only as a mouse.
    static void acceptTouches(QWidget* widget);
    // The touch an event carries, or nothing when it is no press, move, release or touch event of the
    // tracked finger or button.
    static std::optional<Touch> touchOf(const QEvent* event);

private:
    TouchTracking() = delete;
};

} // namespace lantu
