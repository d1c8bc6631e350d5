#pragma once

#include "app/store/FetchedResultsController.h"

#include <QAbstractListModel>
#include <QPointer>

#include <memory>

namespace lantu {

class HistroyList;

// The history's rows, one per order the fetched-results controller keeps, following its reports in the
// order given: an insert is an inserted row, a delete a removed row, a move a moved row, an update a
// changed row. A row is taken from the controller only when first asked for, so the controller reads no
// more rows than the list shows. Made by the history screen over a controller it owns; main thread only.
class HistoryListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit HistoryListModel(QObject* parent = nullptr);

    // Follows this controller (nothing for none), taking its current result without reports.
    void setController(FetchedResultsController* controller);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    std::shared_ptr<HistroyList> rowAt(int row) const;
    int rowOf(const std::shared_ptr<HistroyList>& order) const;

Q_SIGNALS:
    // After each batch of reports.
    void contentDidChange();

private:
    void apply(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change, qsizetype index,
        qsizetype newIndex);

    QPointer<FetchedResultsController> m_controller;
    // Null for a row not asked for yet; filled in on demand, which is logically const.
    mutable QList<std::shared_ptr<StoreObject>> m_rows;
};

} // namespace lantu
