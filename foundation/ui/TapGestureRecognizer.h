#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lantu {

// A one-finger tap (or a left click) on a view: a press lifted again within 10 points of where it began
// calls the action. Like PanGestureRecognizer it hears what lands on the view and on its subviews that do
// not take presses themselves, and the two can watch the same view: a press that became a drag is no tap.
// Made by the view's owner; main thread only.
class TapGestureRecognizer final : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(TapGestureRecognizer* recognizer)>;
    static constexpr qreal kMaxMovement = 10;

    TapGestureRecognizer(QWidget* view, Action action);
    ~TapGestureRecognizer() override;
    Q_DISABLE_COPY_MOVE(TapGestureRecognizer)

    QWidget* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    Action m_action;
    bool m_pressed = false;
    QPointF m_start;
};

} // namespace lantu
