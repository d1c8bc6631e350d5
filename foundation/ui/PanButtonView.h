#pragma once

#include "foundation/ui/PanButtonViewDelegate.h"
#include "platform/DelegatePointer.h"
#include "platform/views/Button.h"

#include <QPointF>

namespace lantu {

// A press area (the home screen's pick-up tooltip) that reports the start, the end and the cancellation of
// a press to its delegate. Once the finger is outside the area, moving it further from where the press
// began than a tolerance, sideways or up and down, cancels the press; coming back inside and lifting still
// ends it. The area handles its touches itself, so the button's own highlighting and clicks never run.
class PanButtonView final : public Button
{
    Q_OBJECT
public:
    static constexpr float kDefaultMaxMove = 40;

    // An area made in code: both tolerances 40.
    explicit PanButtonView(const QRect& frame, QWidget* parent = nullptr);
    // An area from a layout: both tolerances 0, for the owner to set.
    explicit PanButtonView(QWidget* parent = nullptr);

    PanButtonViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PanButtonViewDelegate* delegate) { m_delegate = delegate; }
    float maxMoveX() const { return m_maxMoveX; }
    void setMaxMoveX(float maxMoveX) { m_maxMoveX = maxMoveX; }
    float maxMoveY() const { return m_maxMoveY; }
    void setMaxMoveY(float maxMoveY) { m_maxMoveY = maxMoveY; }
    bool isSelected() const { return m_isSelected; }
    // Where the current press began, in the parent's coordinates.
    QPointF downPoint() const { return m_downPoint; }

protected:
    bool event(QEvent* event) override;

private:
    void initViews();
    void touchBegan(const QPointF& point);
    void touchMoved(const QPointF& point);
    void touchEnded(const QPointF& point);
    bool insideFrame(const QPointF& point) const;
    bool beyondTolerance(const QPointF& point) const;

    DelegatePointer<PanButtonViewDelegate> m_delegate;
    float m_maxMoveX = 0;
    float m_maxMoveY = 0;
    bool m_isSelected = false;
    QPointF m_downPoint;
};

} // namespace lantu
