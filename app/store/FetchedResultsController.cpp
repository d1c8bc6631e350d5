/*
 * Keeps an ordered list of rows for one FetchRequest in step with a LocalStore. performFetch loads
 * the rows, either as full objects or, with a batch size, as entries whose objects are read later.
 * object and fetchedObjects then fill in missing objects on demand. Each store save is applied as
 * deletions, then updates, then inserts, emitting willChangeContent once, didChangeObject per
 * change and didChangeContent at the end. Each reported index refers to the list as it stands at
 * that step.
 */
#include "app/store/FetchedResultsController.h"

#include "app/store/LocalStore.h"
#include "app/store/StoreObject.h"

#include <algorithm>

namespace lantu {

namespace {

// Reading every row goes in chunks of this many ids, well under SQLite's smallest limit on bound values.
constexpr qsizetype kReadAllChunk = 500;

} // namespace

FetchedResultsController::FetchedResultsController(LocalStore* store, FetchRequest request, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_request(std::move(request))
{
    // Without a store there are no save notifications, and performFetch leaves the list empty.
    if (m_store)
        connect(m_store, &LocalStore::didSave, this, &FetchedResultsController::storeDidSave);
}

Error FetchedResultsController::performFetch()
{
    Error error;
    // The list is cleared first, so a failed fetch leaves it empty rather than stale.
    m_rows.clear();
    if (!m_store)
        return error;
    if (m_request.fetchBatchSize() > 0) {
        // With batching, entries come back from fetchRows and their missing objects are read later
        // by object().
        m_rows = m_store->fetchRows(m_request, &error);
        return error;
    }
    for (std::shared_ptr<StoreObject>& object : m_store->fetchObjects(m_request, &error))
        m_rows.append(FetchedRow { object->objectId(), {}, std::move(object) });
    return error;
}

QList<std::shared_ptr<StoreObject>> FetchedResultsController::fetchedObjects() const
{
    // Every missing object is read first so the returned list has no null gaps.
    readRows(0, m_rows.size());
    QList<std::shared_ptr<StoreObject>> objects;
    objects.reserve(m_rows.size());
    for (const FetchedRow& row : std::as_const(m_rows))
        objects.append(row.object);
    return objects;
}

std::shared_ptr<StoreObject> FetchedResultsController::object(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    if (!m_rows[index].object) {
        // Reads the whole batch around the index. Example: batch 20 and index 45 give start 40,
        // reading rows 40 to 59, or up to the end if the list is shorter.
        const qsizetype batch = std::max(1, m_request.fetchBatchSize());
        const qsizetype start = index - index % batch;
        readRows(start, std::min(start + batch, m_rows.size()));
    }
    return m_rows[index].object;
}

// Reads the unread rows in [from, to) through the store, which hands back the objects it already holds.
void FetchedResultsController::readRows(qsizetype from, qsizetype to) const
{
    while (from < to && m_store) {
        QList<qsizetype> places;
        QList<qint64> ids;
        // At most kReadAllChunk missing rows are gathered per pass; rows already read are skipped.
        for (; from < to && ids.size() < kReadAllChunk; ++from) {
            if (!m_rows[from].object) {
                places.append(from);
                ids.append(m_rows[from].id);
            }
        }
        // No missing rows remain in the range.
        if (ids.isEmpty())
            return;
        const QList<std::shared_ptr<StoreObject>> objects = m_store->objectsWithIds(m_request.entity(), ids);
        for (qsizetype i = 0; i < places.size(); ++i)
            m_rows[places[i]].object = objects.value(i);
    }
}

// A row not read yet is known by its id: the store keeps one object per row, so any object with that id
// is the row.
qsizetype FetchedResultsController::position(const StoreObject& object) const
{
    // Entity descriptions are compared by address, so an object of another entity is never found.
    if (&object.entity() != &m_request.entity())
        return -1;
    const qint64 id = object.objectId();
    const auto at = std::find_if(m_rows.cbegin(), m_rows.cend(),
        [&](const FetchedRow& row) { return row.object ? row.object.get() == &object : id != 0 && row.id == id; });
    return at == m_rows.cend() ? -1 : at - m_rows.cbegin();
}

qsizetype FetchedResultsController::insertionIndex(const StoreObject& object) const
{
    // upper_bound needs the rows sorted in request order and puts the object after every row it
    // ties with.
    const auto at = std::upper_bound(
        m_rows.cbegin(), m_rows.cend(), &object, [this](const StoreObject* candidate, const FetchedRow& row) {
            return row.object ? m_request.lessThan(*candidate, *row.object)
                              : m_request.lessThan(*candidate, row.sortValues, row.id);
        });
    return at - m_rows.cbegin();
}

void FetchedResultsController::place(const std::shared_ptr<StoreObject>& object, qsizetype index)
{
    // A placed row carries its object, so its sort values are never needed.
    m_rows.insert(index, FetchedRow { object->objectId(), {}, object });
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
    // Deletions are not filtered by entity; position returns -1 for objects that are not in the
    // list.
    for (const std::shared_ptr<StoreObject>& object : changes.deleted) {
        const qsizetype index = position(*object);
        if (index >= 0) {
            m_rows.removeAt(index);
            report(started, object, Change::Delete, index, index);
        }
    }
    // An updated row is removed before its new place is found, so it is never compared with its
    // own old entry. The same index reports Update, another index Move; a row that stops matching
    // is deleted, and one that starts matching is inserted.
    for (const std::shared_ptr<StoreObject>& object : changes.updated) {
        if (&object->entity() != &entity)
            continue;
        const qsizetype index = position(*object);
        const bool matches = m_request.matches(*object);
        if (index >= 0 && !matches) {
            m_rows.removeAt(index);
            report(started, object, Change::Delete, index, index);
        } else if (index >= 0) {
            m_rows.removeAt(index);
            const qsizetype newIndex = insertionIndex(*object);
            place(object, newIndex);
            report(started, object, newIndex == index ? Change::Update : Change::Move, index, newIndex);
        } else if (matches) {
            const qsizetype newIndex = insertionIndex(*object);
            place(object, newIndex);
            report(started, object, Change::Insert, newIndex, newIndex);
        }
    }
    for (const std::shared_ptr<StoreObject>& object : changes.inserted) {
        // Inserted objects of other entities, or ones that fail the request, are ignored.
        if (&object->entity() != &entity || !m_request.matches(*object))
            continue;
        const qsizetype newIndex = insertionIndex(*object);
        place(object, newIndex);
        report(started, object, Change::Insert, newIndex, newIndex);
    }
    // didChangeContent is sent only when willChangeContent was.
    if (started)
        Q_EMIT didChangeContent();
}

} // namespace lantu
