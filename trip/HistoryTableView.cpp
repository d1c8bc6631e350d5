/*
 * A list view that scrolls by pixel when dragged vertically with the mouse, and by row or page
 * from the keyboard. Its own scroll bars stay hidden, and a thin overlay bar over the rows' right
 * edge shows the position instead. The overlay and the hidden vertical bar mirror each other's
 * values through valueChanged, and rangeChanged copies range and page step to the overlay. Each
 * mouse press decides whether the drag scrolls or goes to the list.
 */
#include "trip/HistoryTableView.h"

#include "trip/HistoryRowLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace lantu {

HistoryTableView::HistoryTableView(QWidget* parent)
    : QListView(parent)
    , m_indicator(new QScrollBar(Qt::Vertical, this))
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list's own bars would take width from the rows, whose layout is drawn for the whole width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the list from scrolling by itself while a press is held near its edges.
    setAutoScroll(false);
    // Strong focus lets the keys handled in keyPressEvent reach the view.
    setFocusPolicy(Qt::StrongFocus);
    m_indicator->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                                              "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 110);"
                                              " border-radius: 1px; min-height: 24px; }"
                                              "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                              "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                                   .arg(kIndicatorWidth));
    m_indicator->setFocusPolicy(Qt::NoFocus);
    // Hidden until followScrolling finds something to scroll.
    m_indicator->hide();
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &HistoryTableView::followScrolling);
    // setValue with an unchanged value emits nothing, so the two mirrored connections do not loop.
    connect(bar, &QScrollBar::valueChanged, m_indicator, &QScrollBar::setValue);
    connect(m_indicator, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
}

void HistoryTableView::followScrolling()
{
    const QScrollBar* bar = verticalScrollBar();
    m_indicator->setRange(bar->minimum(), bar->maximum());
    m_indicator->setPageStep(bar->pageStep());
    m_indicator->setValue(bar->value());
    // Shown only when there is something to scroll; a range of 0 to 0 hides it.
    m_indicator->setVisible(bar->maximum() > bar->minimum());
}

void HistoryTableView::placeIndicator()
{
    const QRect rows = viewport()->geometry();
    // Inset one pixel from the viewport's right edge and two pixels from its top and bottom.
    m_indicator->setGeometry(
        rows.right() + 1 - kIndicatorWidth - 1, rows.top() + 2, kIndicatorWidth, rows.height() - 4);
    // Keeps the overlay above the viewport that draws the rows.
    m_indicator->raise();
}

void HistoryTableView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Placed again after each resize, since the viewport's geometry follows the view.
    placeIndicator();
}

void HistoryTableView::mousePressEvent(QMouseEvent* event)
{
    m_dragging = false;
    // Each press starts undecided. Only the left button records a start point and the scroll value
    // to drag from.
    m_pressPoint.reset();
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = event->position().toPoint();
        m_valueAtPress = verticalScrollBar()->value();
    }
    QListView::mousePressEvent(event);
}

// The rows follow the mouse once it went further up or down than sideways, so a sideways drag still shows
// a row's delete button.
void HistoryTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressPoint && !m_dragging && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = event->position().toPoint() - *m_pressPoint;
        // Scrolling needs at least the drag distance vertically and more vertical than sideways
        // movement. With a drag distance of 10, moving 3 right and 12 down scrolls, while 12 right
        // and 12 down does not.
        m_dragging = qAbs(moved.y()) >= QApplication::startDragDistance() && qAbs(moved.y()) > qAbs(moved.x());
    }
    if (!m_dragging)
        return QListView::mouseMoveEvent(event);
    // Dragging down 40 pixels lowers the value by 40 from its value at press, so the rows move
    // with the mouse.
    verticalScrollBar()->setValue(m_valueAtPress - (event->position().toPoint().y() - m_pressPoint->y()));
}

void HistoryTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the reset below clears the drag on a left release.
    const bool dragged = m_dragging && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_pressPoint.reset();
    }
    if (!dragged)
        return QListView::mouseReleaseEvent(event);
    // A scrolling drag never reaches the list's release handling, so no row is clicked. Resetting
    // the state ends the press the list did see.
    setState(NoState);
    event->accept();
}

void HistoryTableView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const int row = int(HistoryRowLayout::kRowHeight);
    // A page is the viewport less one row, and at least one row. For example, a 400-pixel viewport
    // pages by 337.
    const int page = qMax(row, viewport()->height() - row);
    switch (event->key()) {
    case Qt::Key_Down:
        bar->setValue(bar->value() + row);
        break;
    case Qt::Key_Up:
        bar->setValue(bar->value() - row);
        break;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + page);
        break;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - page);
        break;
    case Qt::Key_Home:
        bar->setValue(bar->minimum());
        break;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        break;
    default:
        // Other keys keep the list's own handling.
        return QListView::keyPressEvent(event);
    }
    // Handled keys stop here, so the list's current row does not move.
    event->accept();
}

} // namespace lantu
