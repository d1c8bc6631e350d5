#pragma once

#include "app/store/FetchRequest.h"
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
// Made and owned by the screen that shows the list.
class FetchedResultsController final : public QObject
{
    Q_OBJECT
public:
    enum class Change { Insert, Delete, Move, Update };
    Q_ENUM(Change)

    FetchedResultsController(LocalStore* store, FetchRequest request, QObject* parent = nullptr);

    Error performFetch();
    const QList<std::shared_ptr<StoreObject>>& fetchedObjects() const { return m_objects; }
    qsizetype count() const { return m_objects.size(); }
    template <typename T> std::shared_ptr<T> objectAt(qsizetype index) const
    {
        return std::static_pointer_cast<T>(m_objects.value(index));
    }
    qsizetype indexOf(const std::shared_ptr<StoreObject>& object) const { return m_objects.indexOf(object); }

Q_SIGNALS:
    void willChangeContent();
    // index is where the row was (Delete, Move, Update) or is now (Insert); newIndex is where a moved
    // row went, and equals index otherwise.
    void didChangeObject(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change,
        qsizetype index, qsizetype newIndex);
    void didChangeContent();

private:
    void storeDidSave(const StoreChanges& changes);
    qsizetype insertionIndex(const StoreObject& object) const;
    void report(
        bool& started, const std::shared_ptr<StoreObject>& object, Change change, qsizetype index, qsizetype newIndex);

    QPointer<LocalStore> m_store;
    FetchRequest m_request;
    QList<std::shared_ptr<StoreObject>> m_objects;
};

} // namespace lantu
