/*
 * Turns the fetched-results controller's per-object change reports into Qt row signals.
 * setController resets the model and subscribes. apply turns each report into a begin and end
 * pair, while m_pending lets rowAt answer with the rows as they were before the change, since the
 * controller has already made it. m_rowCount alone tells the view how many rows exist, and only
 * endChange and setController change it. Rows are read from the controller on demand.
 */
#include "trip/HistoryListModel.h"

#include "app/store/HistroyList.h"

namespace lantu {

HistoryListModel::HistoryListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void HistoryListModel::setController(FetchedResultsController* controller)
{
    // Drops every connection from the old controller to this model, so its reports stop arriving.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    beginResetModel();
    m_controller = controller;
    // Counting inside the reset keeps the view's count and the controller's result in step.
    m_rowCount = controller ? static_cast<int>(controller->count()) : 0;
    endResetModel();
    if (!controller)
        return;
    connect(controller, &FetchedResultsController::didChangeObject, this, &HistoryListModel::apply);
    connect(controller, &FetchedResultsController::didChangeContent, this, &HistoryListModel::contentDidChange);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    const auto order = rowAt(index.row());
    if (!order || role != Qt::DisplayRole)
        return {};
    // Only the display role carries a value, the order id.
    return order->orderid();
}

std::shared_ptr<HistroyList> HistoryListModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rowCount || !m_controller)
        return nullptr;
    // While a change is being announced, view rows are mapped back to their places before it.
    return std::static_pointer_cast<HistroyList>(m_pending ? objectBeforePending(row) : m_controller->object(row));
}

// Outside reports only, as the list's actions ask it.
int HistoryListModel::rowOf(const std::shared_ptr<HistroyList>& order) const
{
    // An order not found, or at or past the rows the view knows, gives -1.
    const qsizetype row = m_controller ? m_controller->indexOf(order) : -1;
    return row < m_rowCount ? static_cast<int>(row) : -1;
}

// The row the view knows while the controller already holds the list after the pending change.
std::shared_ptr<StoreObject> HistoryListModel::objectBeforePending(int row) const
{
    const int from = m_pending->from;
    switch (m_pending->change) {
    case FetchedResultsController::Change::Insert:
        // Insert at 2: view rows 2 and up are controller rows 3 and up, and the new row is not
        // visible yet.
        return m_controller->object(row < from ? row : row + 1);
    case FetchedResultsController::Change::Delete:
        // The deleted object comes from the report, since the controller no longer holds it.
        if (row == from)
            return m_pending->object;
        return m_controller->object(row < from ? row : row - 1);
    case FetchedResultsController::Change::Move: {
        if (row == from)
            return m_pending->object;
        // Works in two steps: drop the moved row, then open the gap at its destination. For
        // example, with [A,B,C,D,E] and B moving from 1 to 3, the controller holds [A,C,D,B,E].
        // View row 2 becomes 1 without B, 1 is below 3, so it maps to controller row 1, which is
        // C.
        const int withoutMoved = row < from ? row : row - 1;
        return m_controller->object(withoutMoved < m_pending->to ? withoutMoved : withoutMoved + 1);
    }
    case FetchedResultsController::Change::Update:
        break;
    }
    return m_controller->object(row);
}

void HistoryListModel::apply(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change,
    qsizetype index, qsizetype newIndex)
{
    const Pending pending { change, static_cast<int>(index), static_cast<int>(newIndex), object };
    // Updates, and moves onto the same row, change no structure, so only that row's data is
    // reported.
    const bool inPlace = change == FetchedResultsController::Change::Update
        || (change == FetchedResultsController::Change::Move && pending.from == pending.to);
    if (inPlace) {
        Q_EMIT dataChanged(this->index(pending.to), this->index(pending.to));
        return;
    }
    // m_pending is set only across beginChange, when the view may still read the old rows. It is
    // cleared before endChange, when the view reads the new layout.
    m_pending = pending;
    beginChange(pending);
    m_pending.reset();
    endChange(pending);
}

void HistoryListModel::beginChange(const Pending& pending)
{
    switch (pending.change) {
    case FetchedResultsController::Change::Insert:
        beginInsertRows({}, pending.from, pending.from);
        break;
    case FetchedResultsController::Change::Delete:
        beginRemoveRows({}, pending.from, pending.from);
        break;
    default:
        // Qt names the destination as the row it goes before, counted in the list before the move.
        beginMoveRows({}, pending.from, pending.from, {}, pending.to > pending.from ? pending.to + 1 : pending.to);
        break;
    }
}

void HistoryListModel::endChange(const Pending& pending)
{
    switch (pending.change) {
    case FetchedResultsController::Change::Insert:
        // The count changes between begin and end, so the view sees the old count during begin and
        // the new count after end.
        ++m_rowCount;
        endInsertRows();
        break;
    case FetchedResultsController::Change::Delete:
        --m_rowCount;
        endRemoveRows();
        break;
    default:
        endMoveRows();
        // The moved row is also reported changed at its new place, so the view redraws its values.
        Q_EMIT dataChanged(this->index(pending.to), this->index(pending.to));
        break;
    }
}

} // namespace lantu
