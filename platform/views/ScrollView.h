#pragma once

#include "platform/views/Animation.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <optional>

namespace lantu {

// A view larger than its frame, shown through it: what is added to contentView() (in content coordinates)
// moves with the content offset. Dragging with the mouse or a finger moves the content, never past its
// edges (no bouncing) and without scroll indicators; with paging on, a drag ends on the nearest page (one
// page on when the drag went a fifth of a page that way), and the wheel and the arrow keys turn one page.
// The view owns its content view.
class ScrollView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kPageTurnMs = 300;

    explicit ScrollView(QWidget* parent = nullptr);

    QWidget* contentView() const { return m_content; }
    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size);
    QPoint contentOffset() const { return m_offset; }
    void setContentOffsetAnimated(const QPoint& offset, bool animated);
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    // The page whose left edge is nearest to the offset; the pages are the view's width apart.
    int currentPage() const;
    int pageCount() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint clamped(const QPoint& offset) const;
    void place(const QPoint& offset);
    void turnTo(int page);

    QWidget* m_content;
    QSize m_contentSize;
    QPoint m_offset;
    bool m_paging = false;
    std::optional<QPoint> m_dragStart;
    QPoint m_offsetAtDragStart;
    Animation m_animation;
};

} // namespace lantu
