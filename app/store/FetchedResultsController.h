#pragma once

#include "app/store/FetchRequest.h"
#include "app/store/FetchedRow.h"
#include "app/store/StoreChanges.h"
#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace lantu {

class LocalStore;
class StoreObject;

// Keeps the result of one fetch request up to date as the store saves, and reports each change so a
// list on screen can follow without fetching again: rows that enter the result, leave it, move within
// it or change in place. Reports come between willChangeContent() and didChangeContent() and are meant
// to be applied in the order given: each index refers to the list as the reports before it left it.
// With a batch size the fetch reads only the ids and sort values of the matching rows; a row's object is
// read when the row is first asked for, together with the unread rows of its batch, so a long list costs
// only the rows that are shown. Rows are the store's own objects either way, so the list sees changes
// made through any holder. Made and owned by the screen that shows the list.
class FetchedResultsController final : public QObject
{
    Q_OBJECT
public:
    enum class Change { Insert, Delete, Move, Update };
    Q_ENUM(Change)

    FetchedResultsController(LocalStore* store, FetchRequest request, QObject* parent = nullptr);

    Error performFetch();
    // Every row, reading the ones not read yet.
    QList<std::shared_ptr<StoreObject>> fetchedObjects() const;
    qsizetype count() const { return m_rows.size(); }
    // The row at index, read with its batch if it was not read yet; null when out of range or unreadable.
    std::shared_ptr<StoreObject> object(qsizetype index) const;
    template <typename T> std::shared_ptr<T> objectAt(qsizetype index) const
    {
        return std::static_pointer_cast<T>(object(index));
    }
    qsizetype indexOf(const std::shared_ptr<StoreObject>& object) const { return object ? position(*object) : -1; }

Q_SIGNALS:
    void willChangeContent();
    // index is where the row was (Delete, Move, Update) or is now (Insert); newIndex is where a moved
    // row went, and equals index otherwise.
    void didChangeObject(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change,
        qsizetype index, qsizetype newIndex);
    void didChangeContent();

private:
    void storeDidSave(const StoreChanges& changes);
    void readRows(qsizetype from, qsizetype to) const;
    qsizetype position(const StoreObject& object) const;
    qsizetype insertionIndex(const StoreObject& object) const;
    void place(const std::shared_ptr<StoreObject>& object, qsizetype index);
    void report(
        bool& started, const std::shared_ptr<StoreObject>& object, Change change, qsizetype index, qsizetype newIndex);

    QPointer<LocalStore> m_store;
    FetchRequest m_request;
    // Rows are read in on demand, which changes no row's place: reading is logically const.
    mutable QList<FetchedRow> m_rows;
};

} // namespace lantu
