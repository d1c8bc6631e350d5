/*
 * Builds a single-section list on ScrollView by asking the data source for one cell per row and
 * the delegate for each row's height, then stacking cells top to bottom in the content view. Each
 * reload hands all current cells to a reuse pool, so the data source can take them back with
 * dequeueReusableCellWithIdentifier(). Edits inside beginUpdates/endUpdates wait for the outermost
 * end and reload once; inserted rows then slide or fade in. A tap selects its row and tells the
 * delegate.
 */
#include "platform/views/TableView.h"

#include "platform/views/TableViewCell.h"
#include "platform/views/View.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QtMath>

namespace lantu {

namespace {

// A press that moves less than this is a tap.
constexpr int kTapSlop = 6;

} // namespace

TableView::TableView(QWidget* parent)
    : ScrollView(parent)
{
    // No focus, so the arrow keys do not page this table.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

TableViewCell* TableView::cellForRowAtIndexPath(int row) const
{
    return row >= 0 && row < numberOfRows() ? m_cells.at(size_t(row)).data() : nullptr;
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    for (int i = 0; i < m_reusable.size(); ++i) {
        TableViewCell* cell = m_reusable.at(i);
        // Destroyed cells are skipped; a matched cell leaves the pool so it is handed out once.
        if (cell && cell->reuseIdentifier() == identifier) {
            m_reusable.removeAt(i);
            return cell;
        }
    }
    return nullptr;
}

QRect TableView::rectForRowAtIndexPath(int row) const
{
    qreal top = 0;
    // Top is the sum of the heights above: with heights 44 and 60, row 1 spans 44 to 104.
    for (int i = 0; i < row && i < m_heights.size(); ++i)
        top += m_heights.at(i);
    // An out-of-range row gives a zero-height rect.
    const qreal height = row >= 0 && row < m_heights.size() ? m_heights.at(row) : 0;
    return QRect(0, qRound(top), width(), qRound(height));
}

void TableView::reloadData()
{
    // Row animations are dropped before the cells they drive are reset for reuse.
    m_animations.clear();
    for (const QPointer<TableViewCell>& cell : m_cells) {
        if (!cell)
            continue;
        cell->hide();
        // A cell that was mid-fade is made opaque again before it can be reused.
        View::setAlpha(cell, 1);
        cell->setSelectedAnimated(false, false);
        m_reusable.append(cell);
    }
    m_cells.clear();
    m_heights.clear();
    // Selection does not survive a reload.
    m_selected.reset();
    const int rows = m_dataSource ? m_dataSource->tableViewNumberOfRowsInSection(this, 0) : 0;
    for (int row = 0; row < rows; ++row) {
        TableViewCell* cell = m_dataSource->tableViewCellForRowAtIndexPath(this, row);
        if (cell)
            cell->setParent(contentView());
        // A null cell still keeps its slot and height, so later row indices stay aligned.
        m_cells.push_back(cell);
        m_heights.append(m_delegate ? m_delegate->tableViewHeightForRowAtIndexPath(this, row)
                                    : TableViewDelegate::kDefaultRowHeight);
    }
    // Cells nobody took back stay with the table until it goes.
    layoutRows();
}

void TableView::layoutRows()
{
    int bottom = 0;
    for (int row = 0; row < numberOfRows(); ++row) {
        const QRect frame = rectForRowAtIndexPath(row);
        if (TableViewCell* cell = m_cells.at(size_t(row))) {
            cell->setGeometry(frame);
            cell->show();
        }
        // Content ends at the last row's bottom; with no rows the content is 0 high.
        bottom = frame.bottom() + 1;
    }
    setContentSize(QSize(width(), bottom));
}

void TableView::beginUpdates()
{
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // An unmatched end is ignored; only the outermost end reloads.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    reloadData();
    animateInserted();
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const QList<int>&, RowAnimation)
{
    // The remaining rows are asked for again when the batch ends; deleted rows just go.
    if (m_updateDepth == 0)
        reloadData();
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const QList<int>& rows, RowAnimation animation)
{
    // A row listed twice keeps the animation given last.
    for (int row : rows)
        m_inserted.insert(row, animation);
    if (m_updateDepth == 0) {
        reloadData();
        animateInserted();
    }
}

void TableView::animateInserted()
{
    for (auto it = m_inserted.cbegin(); it != m_inserted.cend(); ++it) {
        QPointer<TableViewCell> cell = cellForRowAtIndexPath(it.key());
        if (!cell || it.value() == RowAnimation::None)
            continue;
        const QRect frame = cell->geometry();
        const RowAnimation kind = it.value();
        // Top starts the row a full height above, Bottom a full height below; Fade and the rest
        // start in place.
        const int from = kind == RowAnimation::Top ? -frame.height()
            : kind == RowAnimation::Bottom         ? frame.height()
                                                   : 0;
        auto step = [cell, frame, from, kind](qreal progress) {
            if (kind == RowAnimation::Fade)
                View::setAlpha(cell, progress);
            else
                cell->move(frame.x(), frame.y() + qRound(from * (1 - progress)));
        };
        // The row starts where it comes from, not one frame later.
        step(0);
        m_animations.push_back(Animation::run(cell, kRowAnimationMs, QEasingCurve::InOutQuad, step));
    }
    m_inserted.clear();
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(int row, ScrollPosition position, bool animated)
{
    if (row < 0 || row >= numberOfRows())
        return;
    const QRect frame = rectForRowAtIndexPath(row);
    // Bottom alignment puts the row's lower edge at the view's: a row at 400, 44 high, in a
    // 300-high view gives 144; setContentOffsetAnimated clamps it.
    const int y = position == ScrollPosition::Top ? frame.top() : frame.bottom() + 1 - height();
    setContentOffsetAnimated(QPoint(0, y), animated);
}

void TableView::selectRowAtIndexPathAnimated(int row, bool animated)
{
    // The old row is deselected first, so an invalid row leaves nothing selected.
    if (m_selected)
        deselectRowAtIndexPathAnimated(*m_selected, animated);
    TableViewCell* cell = cellForRowAtIndexPath(row);
    if (!cell)
        return;
    m_selected = row;
    cell->setSelectedAnimated(true, animated);
}

void TableView::deselectRowAtIndexPathAnimated(int row, bool animated)
{
    if (TableViewCell* cell = cellForRowAtIndexPath(row))
        cell->setSelectedAnimated(false, animated);
    if (m_selected == row)
        m_selected.reset();
}

std::optional<int> TableView::rowAt(const QPoint& point) const
{
    // View coordinates become content coordinates by adding the scroll offset.
    const QPoint inContent = point + contentOffset();
    for (int row = 0; row < numberOfRows(); ++row) {
        if (rectForRowAtIndexPath(row).contains(inContent))
            return row;
    }
    return std::nullopt;
}

void TableView::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    ScrollView::mousePressEvent(event);
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base ends the drag, and any page turn, first.
    ScrollView::mouseReleaseEvent(event);
    // Only a left-button release within 6 points (Manhattan) of its press is a tap.
    if (event->button() != Qt::LeftButton || (event->position().toPoint() - m_pressPoint).manhattanLength() > kTapSlop)
        return;
    // The row is found at the press point, not the release point.
    const std::optional<int> row = rowAt(m_pressPoint);
    if (!row)
        return;
    selectRowAtIndexPathAnimated(*row, false);
    if (m_delegate)
        m_delegate->tableViewDidSelectRowAtIndexPath(this, *row);
}

void TableView::wheelEvent(QWheelEvent* event)
{
    // One 120-unit notch moves 30 points, up for a positive delta, without animation and without
    // paging.
    setContentOffsetAnimated(contentOffset() - QPoint(0, event->angleDelta().y() / 4), false);
}

void TableView::resizeEvent(QResizeEvent* event)
{
    ScrollView::resizeEvent(event);
    // Rows are laid out again to take the new width.
    layoutRows();
}

} // namespace lantu
