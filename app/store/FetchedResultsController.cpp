#include "app/store/FetchedResultsController.h"

#include "app/store/LocalStore.h"
#include "app/store/StoreObject.h"

#include <algorithm>

namespace lantu {

FetchedResultsController::FetchedResultsController(LocalStore* store, FetchRequest request, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_request(std::move(request))
{
    if (m_store)
        connect(m_store, &LocalStore::didSave, this, &FetchedResultsController::storeDidSave);
}

Error FetchedResultsController::performFetch()
{
    Error error;
    m_objects = m_store ? m_store->fetchObjects(m_request, &error) : QList<std::shared_ptr<StoreObject>>();
    return error;
}

qsizetype FetchedResultsController::insertionIndex(const StoreObject& object) const
{
    const auto at = std::upper_bound(m_objects.begin(), m_objects.end(), &object,
        [this](const StoreObject* candidate, const std::shared_ptr<StoreObject>& row) {
            return m_request.lessThan(*candidate, *row);
        });
    return at - m_objects.begin();
}

void FetchedResultsController::report(
    bool& started, const std::shared_ptr<StoreObject>& object, Change change, qsizetype index, qsizetype newIndex)
{
    if (!started) {
        started = true;
        Q_EMIT willChangeContent();
    }
    Q_EMIT didChangeObject(object, change, index, newIndex);
}

void FetchedResultsController::storeDidSave(const StoreChanges& changes)
{
    const Entity& entity = m_request.entity();
    bool started = false;
    for (const std::shared_ptr<StoreObject>& object : changes.deleted) {
        const qsizetype index = &object->entity() == &entity ? m_objects.indexOf(object) : -1;
        if (index >= 0) {
            m_objects.removeAt(index);
            report(started, object, Change::Delete, index, index);
        }
    }
    for (const std::shared_ptr<StoreObject>& object : changes.updated) {
        if (&object->entity() != &entity)
            continue;
        const qsizetype index = m_objects.indexOf(object);
        const bool matches = m_request.matches(*object);
        if (index >= 0 && !matches) {
            m_objects.removeAt(index);
            report(started, object, Change::Delete, index, index);
        } else if (index >= 0) {
            m_objects.removeAt(index);
            const qsizetype newIndex = insertionIndex(*object);
            m_objects.insert(newIndex, object);
            report(started, object, newIndex == index ? Change::Update : Change::Move, index, newIndex);
        } else if (matches) {
            const qsizetype newIndex = insertionIndex(*object);
            m_objects.insert(newIndex, object);
            report(started, object, Change::Insert, newIndex, newIndex);
        }
    }
    for (const std::shared_ptr<StoreObject>& object : changes.inserted) {
        if (&object->entity() != &entity || !m_request.matches(*object))
            continue;
        const qsizetype newIndex = insertionIndex(*object);
        m_objects.insert(newIndex, object);
        report(started, object, Change::Insert, newIndex, newIndex);
    }
    if (started)
        Q_EMIT didChangeContent();
}

} // namespace lantu
