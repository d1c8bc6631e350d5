#pragma once

#include "app/store/FetchedResultsController.h"

#include <QAbstractListModel>
#include <QPointer>

#include <memory>
#include <optional>

namespace lantu {

class HistroyList;

// The history's rows, one per order the fetched-results controller keeps, following its reports in the
// order given: an insert is an inserted row, a delete a removed row, a move a moved row, an update a
// changed row. The controller alone holds the rows (it reads them as they are first asked for, so no more
// rows than the list shows); the model keeps only how many rows the view has been told of and, while it
// tells the view, the change it tells. Made by the history screen over a controller it owns; main thread
// only.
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

    // A change the controller has made and the view is being told of.
    struct Pending
    {
        FetchedResultsController::Change change;
        int from;
        int to;
        std::shared_ptr<StoreObject> object;
    };

    void beginChange(const Pending& pending);
    void endChange(const Pending& pending);
    std::shared_ptr<StoreObject> objectBeforePending(int row) const;

    QPointer<FetchedResultsController> m_controller;
    // The controller reports a change once it has made it, while the view must be told of it before: until
    // the view has it, it sees the rows as they were, as many as they were.
    int m_rowCount = 0;
    std::optional<Pending> m_pending;
};

} // namespace lantu
