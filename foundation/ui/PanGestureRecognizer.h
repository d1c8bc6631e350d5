#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lantu {

// A one-finger drag (or a drag with the left mouse button) on a view, as the phone's pan recogniser reports
// it: once the finger has moved more than 10 points the drag begins, every further movement changes it and
// lifting the finger ends it; each of these calls the action. The translation is the finger's movement
// since the drag began or since it was last set (setTranslation), in points, wherever the view itself goes
// meanwhile; the velocity is the finger's latest speed in points per second on the Scheduler's clock.
//
// The view hears what lands on it and on its subviews that do not take presses themselves (labels, images,
// disabled controls); a control that takes presses keeps them. Made by the view's owner, which keeps it as
// long as the drag should be seen. Main thread only.
class PanGestureRecognizer final : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled };
    using Action = std::function<void(PanGestureRecognizer* recognizer)>;
    static constexpr qreal kBeginDistance = 10;

    PanGestureRecognizer(QWidget* view, Action action);
    ~PanGestureRecognizer() override;
    Q_DISABLE_COPY_MOVE(PanGestureRecognizer)

    QWidget* view() const { return m_view; }
    State state() const { return m_state; }
    QPointF translationInView() const { return m_point - m_base; }
    void setTranslation(const QPointF& translation) { m_base = m_point - translation; }
    QPointF velocityInView() const { return m_velocity; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(const QPointF& point);
    void report(State state);

    QPointer<QWidget> m_view;
    Action m_action;
    State m_state = State::Possible;
    bool m_pressed = false;
    QPointF m_start;
    QPointF m_point;
    QPointF m_base;
    QPointF m_velocity;
    qint64 m_pointTime = 0;
};

} // namespace lantu
