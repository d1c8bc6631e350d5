#pragma once

#include "foundation/ui/CoverViewDelegate.h"
#include "platform/DelegatePointer.h"

#include <QPointF>
#include <QWidget>

namespace lantu {

// A translucent black cover that a screen lays over the application window to carry the pictures of a
// one-time hint. The first tap anywhere on it (its pictures included) tells the delegate and takes the
// cover away: it leaves its parent and deletes itself. The window owns it until then.
class CoverView final : public QWidget
{
    Q_OBJECT
public:
    // How far a finger may move between press and lift for the touch to count as a tap.
    static constexpr qreal kTapSlop = 10;
    static constexpr double kShadeAlpha = 0.75;

    explicit CoverView(const QRect& frame, QWidget* parent = nullptr);

    CoverViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CoverViewDelegate* delegate) { m_delegate = delegate; }

    // The black shade under the hint pictures.
    QWidget* shade() const { return m_shade; }

    void handleSingleTap();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DelegatePointer<CoverViewDelegate> m_delegate;
    QWidget* m_shade;
    QPointF m_pressPoint;
    bool m_pressed = false;
    bool m_tapEnabled = true;
};

} // namespace lantu
