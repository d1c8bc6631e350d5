/*
 * Shows a movable content widget through its frame: place() clamps an offset and moves the content
 * to its negative. Drags, animations, resizes and content-size changes all go through place(), so
 * the offset always stays within the content's edges. With paging on, a drag release, wheel or
 * arrow key picks a page and turnTo() animates there.
 */
#include "platform/views/ScrollView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace lantu {

ScrollView::ScrollView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
}

void ScrollView::setContentSize(const QSize& size)
{
    m_contentSize = size;
    m_content->resize(size);
    // Re-places so a shrunk content pulls the offset back in range.
    place(m_offset);
}

void ScrollView::setContentOffsetAnimated(const QPoint& offset, bool animated)
{
    // Any running animation is stopped so two cannot move the content at once.
    m_animation.stop();
    const QPoint target = clamped(offset);
    if (!animated) {
        place(target);
        return;
    }
    const QPoint start = m_offset;
    m_animation = Animation::run(this, kPageTurnMs, QEasingCurve::OutCubic,
        [this, start, target](qreal progress) { place(start + (target - start) * progress); });
}

int ScrollView::currentPage() const
{
    // Rounds to the nearest page: width 320 and offset 170 give (170 + 160) / 320 = 1.
    return width() > 0 ? (m_offset.x() + width() / 2) / width() : 0;
}

int ScrollView::pageCount() const
{
    // Rounds up, so partial pages count: content 700 wide in a 320 view gives 3 pages.
    return width() > 0 ? std::max(1, (m_contentSize.width() + width() - 1) / width()) : 1;
}

QPoint ScrollView::clamped(const QPoint& offset) const
{
    // Content smaller than the view allows no movement, holding the offset at 0.
    const int maxX = std::max(0, m_contentSize.width() - width());
    const int maxY = std::max(0, m_contentSize.height() - height());
    return { std::clamp(offset.x(), 0, maxX), std::clamp(offset.y(), 0, maxY) };
}

void ScrollView::place(const QPoint& offset)
{
    m_offset = clamped(offset);
    m_content->move(-m_offset);
}

void ScrollView::turnTo(int page)
{
    setContentOffsetAnimated(QPoint(std::clamp(page, 0, pageCount() - 1) * width(), m_offset.y()), true);
}

void ScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_animation.stop();
    m_dragStart = event->position().toPoint();
    m_offsetAtDragStart = m_offset;
}

void ScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStart)
        return QWidget::mouseMoveEvent(event);
    // Content follows the pointer: moving it left by 10 raises the offset by 10.
    place(m_offsetAtDragStart + *m_dragStart - event->position().toPoint());
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragStart || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragStart.reset();
    if (!m_paging || width() <= 0)
        return;
    const int startPage = m_offsetAtDragStart.x() / width();
    const int moved = m_offset.x() - m_offsetAtDragStart.x();
    const int threshold = width() / 5;
    // A fifth of the width decides: at width 320 a drag of more than 64 points goes one page on,
    // anything less returns to the starting page.
    turnTo(moved > threshold ? startPage + 1 : moved < -threshold ? startPage - 1 : startPage);
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    if (!m_paging)
        return QWidget::wheelEvent(event);
    const QPoint delta = event->angleDelta();
    const int step = delta.y() != 0 ? delta.y() : delta.x();
    // Scrolling down or right turns forward one page.
    if (step != 0)
        turnTo(currentPage() + (step < 0 ? 1 : -1));
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    if (m_paging && event->key() == Qt::Key_Right)
        turnTo(currentPage() + 1);
    else if (m_paging && event->key() == Qt::Key_Left)
        turnTo(currentPage() - 1);
    else
        QWidget::keyPressEvent(event);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-clamps after the frame changes size, since the allowed range depends on it.
    place(m_offset);
}

} // namespace lantu
