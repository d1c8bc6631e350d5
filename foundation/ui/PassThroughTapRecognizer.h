#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lantu {

// A one-finger tap (or a left click) anywhere on a view, its subviews included, that leaves the tap to
// whatever it lands on: the map, the list or the button under the finger gets its press and release as if
// nobody watched, and the action runs after that, once the event at hand is over, so it may hide or move
// what was tapped without taking the click away from it. A press lifted again within 10 points of where it
// began is a tap; a press that lands on something of the window outside the view (its bar, a view laid
// over it) is none. Unlike TapGestureRecognizer, which hears only what the view's subviews leave to it.
// Made by the view's owner; main thread only.
class PassThroughTapRecognizer final : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(PassThroughTapRecognizer* recognizer)>;
    static constexpr qreal kMaxMovement = 10;

    PassThroughTapRecognizer(QWidget* view, Action action);
    ~PassThroughTapRecognizer() override;
    Q_DISABLE_COPY_MOVE(PassThroughTapRecognizer)

    QWidget* view() const { return m_view; }
    // The widget the last tap began on: the view or one of its subviews; nothing once that widget is gone.
    QWidget* tappedWidget() const { return m_tapped; }
    // Where the last tap began, in the view's coordinates.
    QPointF location() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widgetInViewAt(const QPointF& windowPoint) const;

    QPointer<QWidget> m_view;
    Action m_action;
    bool m_pressed = false;
    // In the window's coordinates.
    QPointF m_start;
    QPointer<QWidget> m_tapped;
    Scheduler::Handle m_pending = 0;
};

} // namespace lantu
