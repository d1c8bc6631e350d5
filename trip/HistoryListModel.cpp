#include "trip/HistoryListModel.h"

#include "app/store/HistroyList.h"

namespace lantu {

HistoryListModel::HistoryListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void HistoryListModel::setController(FetchedResultsController* controller)
{
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    beginResetModel();
    m_controller = controller;
    m_rows = QList<std::shared_ptr<StoreObject>>(controller ? controller->count() : 0);
    endResetModel();
    if (!controller)
        return;
    connect(controller, &FetchedResultsController::didChangeObject, this, &HistoryListModel::apply);
    connect(controller, &FetchedResultsController::didChangeContent, this, &HistoryListModel::contentDidChange);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    const auto order = rowAt(index.row());
    if (!order || role != Qt::DisplayRole)
        return {};
    return order->orderid();
}

// Between reports the list and the controller hold the same rows in the same places; a row still to be
// taken is taken then, never while a report is half applied and the two differ in length.
std::shared_ptr<HistroyList> HistoryListModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    std::shared_ptr<StoreObject>& object = m_rows[row];
    if (!object && m_controller && m_controller->count() == m_rows.size())
        object = m_controller->object(row);
    return std::static_pointer_cast<HistroyList>(object);
}

int HistoryListModel::rowOf(const std::shared_ptr<HistroyList>& order) const
{
    const qsizetype row = m_rows.indexOf(order);
    if (row >= 0 || !order || !m_controller || m_controller->count() != m_rows.size())
        return static_cast<int>(row);
    const qsizetype atController = m_controller->indexOf(order);
    return atController >= 0 && !m_rows[atController] ? static_cast<int>(atController) : -1;
}

void HistoryListModel::apply(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change,
    qsizetype index, qsizetype newIndex)
{
    const int from = static_cast<int>(index);
    const int to = static_cast<int>(newIndex);
    switch (change) {
    case FetchedResultsController::Change::Insert:
        beginInsertRows({}, from, from);
        m_rows.insert(from, object);
        endInsertRows();
        break;
    case FetchedResultsController::Change::Delete:
        beginRemoveRows({}, from, from);
        m_rows.removeAt(from);
        endRemoveRows();
        break;
    case FetchedResultsController::Change::Move:
        if (from != to) {
            // Qt names the destination as the row it goes before, counted in the list before the move.
            beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
            m_rows.move(from, to);
            endMoveRows();
        }
        Q_EMIT dataChanged(this->index(to), this->index(to));
        break;
    case FetchedResultsController::Change::Update:
        Q_EMIT dataChanged(this->index(from), this->index(from));
        break;
    }
}

} // namespace lantu
