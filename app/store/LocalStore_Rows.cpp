/*
 * Keeps unsaved row objects per entity in a pending map until save writes them to SQLite in one
 * transaction, and answers fetches, counts and sums by merging saved rows with those pending
 * objects. insertNewObject and deleteObject put objects into pending; save writes inserts, then
 * updates, then deletes in reverse entity order, commits, and only then marks the objects clean,
 * clears pending and emits didSave. Reads go through readObjects, which returns the one live
 * object per id from the live map. When pending is not empty, reads skip saved rows whose id is in
 * pendingIds so that the in-memory versions can be merged in instead. The SQL text for inserts,
 * deletes and selects is built once per entity by statements.
 */
#include "app/store/LocalStore.h"

#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <new>

namespace lantu {

namespace {

// A column's value in the attribute's kind, nothing for NULL; the driver already gives most columns in the right
// one, and those are passed on without a copy.
QVariant columnValue(Entity::Kind kind, QVariant value)
{
    // NULL gives an invalid QVariant, so an unset column reads as not set rather than as an empty
    // text or 0.
    if (value.isNull())
        return {};
    switch (kind) {
    case Entity::Kind::Text:
        if (value.typeId() != QMetaType::QString)
            return value.toString();
        return value;
    case Entity::Kind::Integer:
        if (value.typeId() != QMetaType::LongLong)
            return value.toLongLong();
        return value;
    case Entity::Kind::Real:
        if (value.typeId() != QMetaType::Double)
            return value.toDouble();
        return value;
    case Entity::Kind::Boolean:
        // Booleans are stored as integers, and any nonzero value is true, so 2 gives true.
        return value.toLongLong() != 0;
    }
    // Reached only for a kind value outside the enum's named ones.
    return {};
}

// The type of an attribute's values in memory.
QMetaType kindType(Entity::Kind kind)
{
    // Must agree with what columnValue returns, because readObjects compares driver values against
    // these types to decide whether to convert.
    switch (kind) {
    case Entity::Kind::Text:
        return QMetaType::fromType<QString>();
    case Entity::Kind::Integer:
        return QMetaType::fromType<qlonglong>();
    case Entity::Kind::Real:
        return QMetaType::fromType<double>();
    case Entity::Kind::Boolean:
        return QMetaType::fromType<bool>();
    }
    return {};
}

QString table(const Entity& entity)
{
    return FetchRequest::quoted(entity.name);
}

// Attributes in entity order, then the owner column if the entity has one; writeInsert binds its
// values in this same order.
QStringList writtenColumns(const Entity& entity)
{
    QStringList columns;
    for (const Entity::Attribute& attribute : entity.attributes)
        columns.append(FetchRequest::quoted(attribute.name));
    if (!entity.ownerColumn.isEmpty())
        columns.append(FetchRequest::quoted(entity.ownerColumn));
    return columns;
}

} // namespace

std::shared_ptr<StoreObject> LocalStore::insertNewObject(const Entity& entity)
{
    // No object is made while the store is unavailable, so callers get null.
    if (!m_available)
        return {};
    std::shared_ptr<StoreObject> object = entity.create();
    adopt(object, StoreObject::State::Inserted);
    // Being in pending keeps the new object alive and makes fetches include it before it is saved.
    state(entity).pending.emplace(object->m_sequence, object);
    return object;
}

void LocalStore::deleteObject(const std::shared_ptr<StoreObject>& object)
{
    // A null object, another store's object or one already deleted is ignored, so deleting twice
    // does nothing.
    if (!object || object->m_store != this || object->isDeleted())
        return;
    EntityState& rows = state(object->entity());
    // A row never written needs no DELETE: it leaves pending and is detached at once.
    if (object->m_state == StoreObject::State::Inserted) {
        rows.pending.erase(object->m_sequence);
        object->m_state = StoreObject::State::Removed;
        object->m_store = nullptr;
    } else {
        object->m_state = StoreObject::State::Deleted;
        rows.pending.emplace(object->m_sequence, object);
        // pendingIds makes reads skip the saved row, so it disappears from results before the
        // deletion is saved.
        rows.pendingIds.insert(object->m_id);
    }
    // An order's messages go with it, saved or not.
    if (&object->entity() == &HistroyList::entityDescription()) {
        // fetchObjects merges pending objects, so unsaved messages are found as well as saved
        // ones, and each one goes through this method in turn.
        const auto messages = fetchObjects(FetchRequest(ChatMessage::entityDescription()).belongsTo(object));
        for (const std::shared_ptr<StoreObject>& message : messages)
            deleteObject(message);
    }
}

bool LocalStore::hasChanges() const
{
    return std::any_of(
        m_entities.begin(), m_entities.end(), [](const EntityState& rows) { return !rows.pending.empty(); });
}

Error LocalStore::save()
{
    Error error;
    if (!ensureAvailable(&error))
        return error;
    // With nothing pending, no transaction is opened.
    if (!hasChanges())
        return {};
    if (!runStatement(m_begin, QStringLiteral("BEGIN"), &error))
        return error;

    // Owners are written before the rows they own, and owned rows are deleted before their owners.
    QHash<const StoreObject*, qint64> newIds;
    // After the first failed write, written stays false, every later write is skipped, and the
    // transaction is rolled back below.
    bool written = true;
    for (EntityState& rows : m_entities) {
        for (auto& [sequence, object] : rows.pending) {
            if (written && object->m_state == StoreObject::State::Inserted) {
                qint64 id = 0;
                written = writeInsert(*object, newIds, &id, &error);
                // New ids are kept by object rather than stored in m_id, so ownerRowId can find
                // the id of an owner inserted earlier in this same save; m_id is set only after
                // the commit succeeds.
                newIds.insert(object.get(), id);
            }
        }
    }
    for (EntityState& rows : m_entities) {
        for (auto& [sequence, object] : rows.pending) {
            if (written && object->m_state == StoreObject::State::Updated)
                written = writeUpdate(*object, newIds, &error);
        }
    }
    // Deletes run in reverse entity order.
    for (auto rows = m_entities.rbegin(); rows != m_entities.rend(); ++rows) {
        for (auto& [sequence, object] : rows->pending) {
            if (written && object->m_state == StoreObject::State::Deleted)
                written = writeDelete(*object, &error);
        }
    }
    // On failure pending and the object states are left as they were, so a later save attempts the
    // same writes again.
    if (!written || !runStatement(m_commit, QStringLiteral("COMMIT"), &error)) {
        Error ignored;
        runStatement(m_rollback, QStringLiteral("ROLLBACK"), &ignored);
        return error;
    }

    StoreChanges changes;
    for (EntityState& rows : m_entities) {
        for (auto& [sequence, object] : rows.pending) {
            object->m_changed = 0;
            switch (object->m_state) {
            case StoreObject::State::Inserted:
                // Only now does the object get its row id, so registerLive is called with the id
                // already set.
                object->m_id = newIds.value(object.get());
                object->m_state = StoreObject::State::Clean;
                registerLive(*object);
                changes.inserted.append(object);
                break;
            case StoreObject::State::Updated:
                object->m_state = StoreObject::State::Clean;
                changes.updated.append(object);
                break;
            case StoreObject::State::Deleted:
                object->m_state = StoreObject::State::Removed;
                object->m_store = nullptr;
                // The deleted row leaves the live map, so a later read of that id cannot return
                // this object.
                rows.live.remove(object->m_id);
                changes.deleted.append(object);
                break;
            case StoreObject::State::Clean:
            case StoreObject::State::Removed:
                break;
            }
        }
        // Objects that nobody else holds are released here, because pending was what kept them
        // alive.
        rows.pending.clear();
        rows.pendingIds.clear();
    }
    // Emitted after every object has its final state and id.
    Q_EMIT didSave(changes);
    return {};
}

// Returns the row id stored in the object when it holds no owner object, the owner's saved id, or
// the id the owner got earlier in this save; 0 means no owner, and callers bind it as NULL.
qint64 LocalStore::ownerRowId(const StoreObject& object, const QHash<const StoreObject*, qint64>& newIds) const
{
    const std::shared_ptr<StoreObject> owner = object.owner();
    if (!owner)
        return object.ownerId();
    return owner->m_id != 0 ? owner->m_id : newIds.value(owner.get());
}

LocalStore::Statements& LocalStore::statements(const Entity& entity)
{
    // Built on the first call for each entity index; an empty insert text marks an entry that is
    // not built yet. For attributes a and b with owner column c it gives INSERT INTO T (a, b, c)
    // VALUES (?, ?, ?), with the names quoted.
    Statements& made = m_statements[entity.index];
    if (!made.insert.isEmpty())
        return made;
    const QStringList columns = writtenColumns(entity);
    made.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table(entity), columns.join(QStringLiteral(", ")),
                          QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    made.remove = QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(table(entity));
    made.select = QStringLiteral("SELECT %1 FROM %2").arg(selectColumns(entity), table(entity));
    return made;
}

bool LocalStore::writeInsert(
    StoreObject& object, const QHash<const StoreObject*, qint64>& newIds, qint64* id, Error* error)
{
    Statements& made = statements(object.entity());
    QSqlQuery* query = prepared(made.insertQuery, made.insert, error);
    if (!query)
        return false;
    // The subclass's first attributeCount values, in attribute order, to match the columns from
    // writtenColumns.
    QVariantList values(object.m_values, object.m_values + object.entity().attributes.size());
    if (!object.entity().ownerColumn.isEmpty()) {
        const qint64 owner = ownerRowId(object, newIds);
        values.append(owner != 0 ? QVariant(owner) : QVariant());
    }
    if (!run(query, values, error))
        return false;
    *id = query->lastInsertId().toLongLong();
    // finish releases the result so that the cached query can run again.
    query->finish();
    return true;
}

// Only the columns that changed are written, so adding a message rewrites two values of its order
// rather than all of them.
bool LocalStore::writeUpdate(StoreObject& object, const QHash<const StoreObject*, qint64>& newIds, Error* error)
{
    const Entity& entity = object.entity();
    const quint64 changed = object.m_changed;
    if (changed == 0)
        return true;
    Statements& made = statements(entity);
    // One prepared query per changed mask, held by reference so prepared can fill the cache slot.
    // For example, bits 0 and 2 give SET a0 = ?, a2 = ? with the values [v0, v2, id].
    QSqlQuery*& kept = made.updateQueries[changed];
    QVariantList values;
    QStringList assignments;
    for (int i = 0; i < int(entity.attributes.size()); ++i) {
        if (changed & (quint64(1) << i)) {
            values.append(object.m_values[i]);
            // With a cached query the SQL text is not needed, but the values are still gathered in
            // the same order: attributes by ascending bit, then the owner, then the id.
            if (!kept)
                assignments.append(FetchRequest::quoted(entity.attributes[i].name) + QStringLiteral(" = ?"));
        }
    }
    // The owner bit lies outside the attribute loop, so it is checked separately and bound after
    // all the attributes.
    if (changed & (quint64(1) << StoreObject::kOwner)) {
        const qint64 owner = ownerRowId(object, newIds);
        values.append(owner != 0 ? QVariant(owner) : QVariant());
        if (!kept)
            assignments.append(FetchRequest::quoted(entity.ownerColumn) + QStringLiteral(" = ?"));
    }
    values.append(object.m_id);
    // Empty when kept already holds a prepared query for this mask.
    const QString sql = kept ? QString()
                             : QStringLiteral("UPDATE %1 SET %2 WHERE \"id\" = ?")
                                   .arg(table(entity), assignments.join(QStringLiteral(", ")));
    QSqlQuery* query = prepared(kept, sql, error);
    if (!query || !run(query, values, error))
        return false;
    query->finish();
    return true;
}

bool LocalStore::writeDelete(StoreObject& object, Error* error)
{
    Statements& made = statements(object.entity());
    QSqlQuery* query = prepared(made.removeQuery, made.remove, error);
    // Rows are deleted by id alone.
    if (!query || !run(query, { object.m_id }, error))
        return false;
    query->finish();
    return true;
}

// Reads column 0 as the id, columns 1 to attributeCount as the attributes and the next column as
// the owner id.
QList<std::shared_ptr<StoreObject>> LocalStore::readObjects(QSqlQuery* query, const Entity& entity, bool skipPending)
{
    EntityState& rows = state(entity);
    const int attributeCount = int(entity.attributes.size());
    const bool owned = !entity.ownerColumn.isEmpty();
    std::vector<QMetaType> types;
    for (const Entity::Attribute& attribute : entity.attributes)
        types.push_back(kindType(attribute.kind));
    const QMetaType text = QMetaType::fromType<QString>();
    QList<std::shared_ptr<StoreObject>> objects;
    while (query->next()) {
        const qint64 id = query->value(0).toLongLong();
        // The caller adds the in-memory versions of these rows itself.
        if (skipPending && rows.pendingIds.contains(id))
            continue;
        // A reference into live: operator[] adds an empty slot for an id not seen before, and the
        // slot is filled below.
        StoreObject*& slot = rows.live[id];
        // The lock yields null when the object in the slot is already expiring, and a fresh object
        // then takes its place.
        std::shared_ptr<StoreObject> object = slot ? slot->weak_from_this().lock() : nullptr;
        // A live object is returned as it stands and is not refreshed, so values it holds in
        // memory are not overwritten by the saved ones.
        if (!object) {
            object = entity.create();
            adopt(object, StoreObject::State::Clean);
            object->m_id = id;
            // This runs for every column of every row read. The driver's value is made in its place in the row
            // (the empty value there is ended first), with no temporary to move and destroy, and one the driver
            // gives in the attribute's type is kept as it comes. The driver gives NULL as a null text, whatever
            // the column: only a text can be null here (tst_localstore holds the driver to that).
            for (int i = 0; i < attributeCount; ++i) {
                QVariant& value = object->m_values[i];
                std::destroy_at(&value);
                ::new (static_cast<void*>(&value)) QVariant(query->value(i + 1));
                const QMetaType type = value.metaType();
                // Converts only on a type mismatch or a null text. For example, an Integer column
                // given as qlonglong is kept, and a NULL becomes an invalid QVariant.
                if (type != types[i] || (type == text && value.isNull()))
                    value = columnValue(entity.attributes[i].kind, std::move(value));
            }
            if (owned)
                object->setOwnerFromStore(query->value(attributeCount + 1).toLongLong());
            slot = object.get();
        }
        objects.append(std::move(object));
    }
    query->finish();
    return objects;
}

// The request's query after the given SELECT ... FROM; with rows waiting to be saved the limit is applied after
// they are merged in, not by SQLite.
QSqlQuery* LocalStore::runSelect(const QString& select, const FetchRequest& request, bool pending, Error* error)
{
    QVariantList bindings;
    // whereClause appends its parameters to bindings, and LIMIT's parameter goes after them.
    QString sql = select + request.whereClause(bindings) + request.orderClause();
    // For example, with a limit of 10, if SQLite stopped at 10 rows and 2 of them were skipped for
    // pending versions, only 8 would remain even though more rows match.
    if (request.fetchLimit() > 0 && !pending) {
        sql += QStringLiteral(" LIMIT ?");
        bindings.append(request.fetchLimit());
    }
    Error failed;
    QSqlQuery* query = prepared(sql, &failed);
    if (!query || !run(query, bindings, &failed)) {
        if (error)
            *error = failed;
        return nullptr;
    }
    return query;
}

QList<std::shared_ptr<StoreObject>> LocalStore::fetchObjects(const FetchRequest& request, Error* error)
{
    if (!ensureAvailable(error))
        return {};
    const Entity& entity = request.entity();
    EntityState& rows = state(entity);
    const bool pending = !rows.pending.empty();
    QSqlQuery* query = runSelect(statements(entity).select, request, pending, error);
    if (!query)
        return {};
    // The pending flag is passed as skipPending, so saved rows with in-memory versions are left
    // out here and the pending objects are added below.
    QList<std::shared_ptr<StoreObject>> objects = readObjects(query, entity, pending);
    if (!pending)
        return objects;
    for (auto& [sequence, object] : rows.pending) {
        if (!object->isDeleted() && request.matches(*object))
            objects.append(object);
    }
    // The merged list is sorted again, and the stable sort keeps SQL's order among ties.
    std::stable_sort(objects.begin(), objects.end(),
        [&request](const auto& left, const auto& right) { return request.lessThan(*left, *right); });
    if (request.fetchLimit() > 0 && objects.size() > request.fetchLimit())
        objects.resize(request.fetchLimit());
    return objects;
}

QList<FetchedRow> LocalStore::fetchRows(const FetchRequest& request, Error* error)
{
    if (!ensureAvailable(error))
        return {};
    const Entity& entity = request.entity();
    EntityState& rows = state(entity);
    const bool pending = !rows.pending.empty();
    // Only the id and the sort-key columns are read; the sort values are what pending objects are
    // placed against below.
    QStringList columns { FetchRequest::quoted(QStringLiteral("id")) };
    for (const FetchRequest::SortKey& key : request.sortKeys())
        columns.append(FetchRequest::quoted(entity.attributes[key.attribute].name));
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table(entity));
    QSqlQuery* query = runSelect(select, request, pending, error);
    if (!query)
        return {};
    QList<FetchedRow> found;
    while (query->next()) {
        const qint64 id = query->value(0).toLongLong();
        if (pending && rows.pendingIds.contains(id))
            continue;
        FetchedRow row { id, {}, {} };
        for (qsizetype i = 0; i < request.sortKeys().size(); ++i) {
            QVariant value = query->value(int(i + 1));
            const Entity::Kind kind = entity.attributes[request.sortKeys()[i].attribute].kind;
            row.sortValues.append(columnValue(kind, std::move(value)));
        }
        found.append(std::move(row));
    }
    query->finish();
    if (!pending)
        return found;
    for (auto& [sequence, object] : rows.pending) {
        if (object->isDeleted() || !request.matches(*object))
            continue;
        // found is already in request order from SQL, so upper_bound binary-searches the place
        // after any equal rows; rows that hold a pending object are compared as objects.
        const auto at = std::upper_bound(
            found.begin(), found.end(), object.get(), [&request](const StoreObject* candidate, const FetchedRow& row) {
                return row.object ? request.lessThan(*candidate, *row.object)
                                  : request.lessThan(*candidate, row.sortValues, row.id);
            });
        // A pending insert carries id 0 until it is saved, and the row holds the object itself.
        found.insert(at, FetchedRow { object->m_id, {}, object });
    }
    if (request.fetchLimit() > 0 && found.size() > request.fetchLimit())
        found.resize(request.fetchLimit());
    return found;
}

QList<std::shared_ptr<StoreObject>> LocalStore::objectsWithIds(
    const Entity& entity, const QList<qint64>& ids, Error* error)
{
    // A list of nulls as long as ids, so that positions still line up with ids.
    if (!ensureAvailable(error))
        return QList<std::shared_ptr<StoreObject>>(ids.size());
    QList<std::shared_ptr<StoreObject>> objects;
    QVariantList missing;
    for (const qint64 id : ids) {
        objects.append(liveObject(entity, id));
        if (!objects.constLast())
            missing.append(id);
    }
    if (missing.isEmpty())
        return objects;
    // One statement per number of ids, prepared once: a list asks for the same few sizes again and again.
    const QString sql = statements(entity).select
        + QStringLiteral(" WHERE \"id\" IN (%1)")
              .arg(QStringList(missing.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    Error failed;
    QSqlQuery* query = prepared(sql, &failed);
    if (!query || !run(query, missing, &failed)) {
        if (error)
            *error = failed;
        // On failure the live objects already found are returned and the others stay null.
        return objects;
    }
    QHash<qint64, std::shared_ptr<StoreObject>> read;
    for (std::shared_ptr<StoreObject>& object : readObjects(query, entity, false))
        read.insert(object->m_id, std::move(object));
    // Results are filled in the order of ids, so a repeated id gets the same object and an id with
    // no row stays null.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!objects[i])
            objects[i] = read.value(ids[i]);
    }
    return objects;
}

qint64 LocalStore::count(const FetchRequest& request, Error* error)
{
    // TOTAL(1) adds 1 for each matching saved row, and each matching pending object adds 1.0.
    return static_cast<qint64>(total(
        request, QStringLiteral("1"), [](const StoreObject&) { return 1.0; }, error));
}

double LocalStore::sum(int attribute, const FetchRequest& request, Error* error)
{
    const QString column = FetchRequest::quoted(request.entity().attributes[attribute].name);
    return total(
        request, column, [attribute](const StoreObject& object) { return object.m_values[attribute].toDouble(); },
        error);
}

// Adds up perRow over the rows the request matches. Without unsaved changes the database does it alone;
// otherwise the saved rows that have unsaved versions are skipped and the in-memory versions counted instead.
double LocalStore::total(const FetchRequest& request, const QString& perRow,
    const std::function<double(const StoreObject&)>& pendingValue, Error* error)
{
    if (!ensureAvailable(error))
        return 0;
    const Entity& entity = request.entity();
    EntityState& rows = state(entity);
    const bool pending = !rows.pending.empty();
    QVariantList bindings;
    const QString where = request.whereClause(bindings);
    // Without pending rows, SQLite's TOTAL returns one row, 0.0 when none match. With pending
    // rows, each row's id and value are read so that rows in pendingIds can be left out. For
    // example, with 5 matching saved rows, one of them in pendingIds and no longer matching in
    // memory, the result is 4.
    const QString sql
        = (pending ? QStringLiteral("SELECT \"id\", %1 FROM ") : QStringLiteral("SELECT TOTAL(%1) FROM ")).arg(perRow)
        + table(entity) + where;
    Error failed;
    QSqlQuery* query = prepared(sql, &failed);
    if (!query || !run(query, bindings, &failed)) {
        if (error)
            *error = failed;
        return 0;
    }
    double result = 0;
    while (query->next()) {
        if (!pending)
            result = query->value(0).toDouble();
        else if (!rows.pendingIds.contains(query->value(0).toLongLong()))
            result += query->value(1).toDouble();
    }
    query->finish();
    if (pending) {
        for (auto& [sequence, object] : rows.pending) {
            if (!object->isDeleted() && request.matches(*object))
                result += pendingValue(*object);
        }
    }
    return result;
}

std::shared_ptr<StoreObject> LocalStore::objectWithId(const Entity& entity, qint64 id)
{
    // Id 0 is never a saved row.
    if (id == 0 || !m_available)
        return {};
    // The live map is checked first, so a row already in memory is not read again.
    if (std::shared_ptr<StoreObject> object = liveObject(entity, id))
        return object;
    Error error;
    QSqlQuery* query = prepared(statements(entity).select + QStringLiteral(" WHERE \"id\" = ?"), &error);
    if (!query || !run(query, { id }, &error))
        return {};
    const QList<std::shared_ptr<StoreObject>> objects = readObjects(query, entity, false);
    // value(0) gives null when no row has this id.
    return objects.value(0);
}

} // namespace lantu
