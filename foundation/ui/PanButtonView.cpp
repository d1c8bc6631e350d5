#include "foundation/ui/PanButtonView.h"

#include "foundation/ui/TouchTracking.h"

#include <QEvent>

namespace lantu {

PanButtonView::PanButtonView(const QRect& frame, QWidget* parent)
    : Button(parent)
{
    setGeometry(frame);
    initViews();
}

PanButtonView::PanButtonView(QWidget* parent)
    : Button(parent)
{
    TouchTracking::acceptTouches(this);
}

void PanButtonView::initViews()
{
    TouchTracking::acceptTouches(this);
    m_maxMoveX = kDefaultMaxMove;
    m_maxMoveY = kDefaultMaxMove;
    m_isSelected = false;
}

// Touches stop here; a cancelled touch sequence is not reported. Switched off, the area reports nothing and
// its touches go on to the views beneath, as a disabled button's do.
bool PanButtonView::event(QEvent* event)
{
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    if (!touch || !isEnabled())
        return Button::event(event);
    event->accept();
    const QPointF point = mapToParent(touch->position);
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        touchBegan(point);
        break;
    case TouchTracking::Phase::Moved:
        touchMoved(point);
        break;
    case TouchTracking::Phase::Ended:
        touchEnded(point);
        break;
    case TouchTracking::Phase::Cancelled:
        break;
    }
    return true;
}

void PanButtonView::touchBegan(const QPointF& point)
{
    m_downPoint = point;
    PanButtonViewDelegate* delegate = m_delegate.get();
    if (delegate && delegate->respondsToStartPanOnButton()) {
        m_isSelected = true;
        delegate->startPanOnButton();
    }
}

void PanButtonView::touchMoved(const QPointF& point)
{
    if (insideFrame(point) || !beyondTolerance(point))
        return;
    m_isSelected = false;
    if (PanButtonViewDelegate* delegate = m_delegate.get())
        delegate->canclePanOnButton();
}

void PanButtonView::touchEnded(const QPointF& point)
{
    m_isSelected = false;
    PanButtonViewDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    if (!insideFrame(point) && beyondTolerance(point))
        delegate->canclePanOnButton();
    else
        delegate->endPanOnButton();
}

// The frame holds its left and top edges but not its right and bottom ones.
bool PanButtonView::insideFrame(const QPointF& point) const
{
    const QRect frame = geometry();
    return point.x() >= frame.x() && point.x() < frame.x() + frame.width() && point.y() >= frame.y()
        && point.y() < frame.y() + frame.height();
}

// Only whole points count: a movement below one point is no movement.
bool PanButtonView::beyondTolerance(const QPointF& point) const
{
    const int dx = static_cast<int>(point.x() - m_downPoint.x());
    const int dy = static_cast<int>(point.y() - m_downPoint.y());
    return qAbs(dx) > m_maxMoveX || qAbs(dy) > m_maxMoveY;
}

} // namespace lantu
