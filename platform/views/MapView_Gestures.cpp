/*
 * Turns mouse, wheel and touch input into camera changes, and groups each continuous input into
 * one movement through m_gesture. Touch events reach touchEvent through event(). Mouse press, move
 * and release feed dragTo and tapAt. Wheel steps gather under a Wheel gesture that a scheduled
 * pause ends. beginGesture opens a movement only when no gesture is active, and endGesture closes
 * it. m_pressed, m_pressPoint and m_lastPoint are shared by the mouse and touch paths. A press
 * that never leaves kTapSlop ends as a tap, which selects a pin or clears the selection.
 */
#include "platform/views/MapView.h"

#include "platform/views/MapAnnotation.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace lantu {

namespace {

// A press that moves less than this is a tap.
constexpr double kTapSlop = 4;
// Zoom levels per notch of a mouse wheel (120 units), and per point of a touchpad's scrolling.
constexpr double kLevelsPerNotch = 0.5;
// A touchpad scroll of 24 points gives 24 / 240 = 0.1 levels.
constexpr double kLevelsPerPixel = 1.0 / 240;

double spread(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// QWidget has no handler of its own for touch events, so all four touch types are routed to
// touchEvent here; everything else keeps the base behaviour.
bool MapView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touchEvent(static_cast<QTouchEvent*>(event));
    default:
        return QWidget::event(event);
    }
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a drag or a tap.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPoint = m_lastPoint = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        dragTo(event->position());
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A release after a drag ends its movement. Otherwise a release within kTapSlop of the press
    // counts as a tap.
    if (m_gesture == Gesture::Drag)
        endGesture();
    else if (spread(event->position(), m_pressPoint) < kTapSlop)
        tapAt(event->position());
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // A touchpad's pixel delta is preferred when present. One mouse notch is an angleDelta of 120,
    // so 120 / 120 * 0.5 = 0.5 levels.
    const double levels = event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 * kLevelsPerNotch
                                                       : event->pixelDelta().y() * kLevelsPerPixel;
    event->accept();
    if (levels == 0)
        return;
    if (m_gesture != Gesture::Wheel)
        beginGesture(Gesture::Wheel);
    // The clamp keeps the zoom within kMinZoomLevel..kMaxZoomLevel.
    const double target = std::clamp(zoomLevel() + levels, kMinZoomLevel, kMaxZoomLevel);
    applyCamera(m_camera.zoomedAround(event->position(), target));
    // Each wheel step restarts the pause timer, so a run of turns stays one movement until
    // kWheelPauseMs passes with no wheel input.
    Scheduler::instance()->cancel(m_wheelPause);
    m_wheelPause = Scheduler::instance()->singleShot(kWheelPauseMs, this, [this] {
        // A drag may already have ended the wheel gesture before the timer fires.
        if (m_gesture == Gesture::Wheel)
            endGesture();
    });
}

bool MapView::touchEvent(QTouchEvent* event)
{
    const QList<QEventPoint>& points = event->points();
    QList<QPointF> down;
    for (const QEventPoint& point : points) {
        if (point.state() != QEventPoint::Released)
            down.append(point.position());
    }
    event->accept();
    // A cancel, or all fingers lifted, ends the gesture. tapped and pinched are read before
    // endGesture resets m_gesture. A tap needs no gesture to have begun, and a cancel never taps.
    if (event->type() == QEvent::TouchCancel || down.isEmpty()) {
        const bool pinched = m_gesture == Gesture::Pinch;
        const bool tapped = m_gesture == Gesture::None && m_pressed && !points.isEmpty()
            && spread(points.first().position(), m_pressPoint) < kTapSlop;
        m_pressed = false;
        endGesture();
        if (tapped && event->type() != QEvent::TouchCancel)
            tapAt(points.first().position());
        if (pinched)
            Q_EMIT pinchFinished();
        return true;
    }
    if (down.size() == 1) {
        if (!m_pressed || m_gesture == Gesture::Pinch) {
            // A new finger, or the one left after a pinch: the drag starts from here.
            m_pressed = true;
            m_pressPoint = m_lastPoint = down.first();
            return true;
        }
        dragTo(down.first());
        return true;
    }
    // Only the first two fingers count for the centre and the spread.
    const QPointF center = (down.at(0) + down.at(1)) / 2;
    const double distance = spread(down.at(0), down.at(1));
    if (m_gesture != Gesture::Pinch) {
        beginGesture(Gesture::Pinch);
        // The floor of 1 keeps the later ratio from dividing by zero.
        m_pinchDistance = std::max(1.0, distance);
        m_pinchZoom = zoomLevel();
        m_lastPoint = center;
        m_pressed = true;
        return true;
    }
    // Zoom is the start zoom plus log2 of the spread ratio. Fingers 100 apart at zoom 10 that
    // spread to 200 give 11; at 50 apart they give 9.
    const double target
        = std::clamp(m_pinchZoom + std::log2(std::max(1.0, distance) / m_pinchDistance), kMinZoomLevel, kMaxZoomLevel);
    // The pan follows the moving centre first, then the zoom is applied around it, so the map
    // under the fingers tracks them.
    applyCamera(m_camera.panned(center - m_lastPoint).zoomedAround(center, target));
    m_lastPoint = center;
    return true;
}

void MapView::beginGesture(Gesture gesture)
{
    // A drag that turns into a pinch stays one movement.
    if (m_gesture == Gesture::None)
        beginMovement(false);
    m_gesture = gesture;
}

void MapView::endGesture()
{
    // With no gesture active there is no movement to end, so no second regionDidChange is sent.
    if (m_gesture == Gesture::None)
        return;
    m_gesture = Gesture::None;
    Scheduler::instance()->cancel(m_wheelPause);
    endMovement();
}

void MapView::dragTo(const QPointF& point)
{
    // A drag cuts short a wheel run, so the wheel's movement ends before the drag's begins.
    if (m_gesture == Gesture::Wheel)
        endGesture();
    if (m_gesture != Gesture::Drag) {
        // Nothing moves until the pointer leaves the kTapSlop circle. Another active gesture
        // blocks the drag.
        if (m_gesture != Gesture::None || spread(point, m_pressPoint) < kTapSlop)
            return;
        beginGesture(Gesture::Drag);
    }
    // The pan uses the step since the last point, not the distance from the press.
    applyCamera(m_camera.panned(point - m_lastPoint));
    m_lastPoint = point;
}

void MapView::tapAt(const QPointF& point)
{
    // The loop runs in reverse of drawing order, so the pin drawn last, on top, wins. Hidden pins
    // and pins without a callout are skipped.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        const MapPinView& view = *(*entry)->view;
        if (!view.isHidden() && view.canShowCallout() && frameOf(view).contains(point)) {
            selectAnnotation(view.annotation());
            return;
        }
    }
    // A tap on empty map clears any selection.
    if (MapAnnotation* selected = selectedAnnotation())
        deselectAnnotation(selected);
}

} // namespace lantu
