/*
 * Opens the store's SQLite file, recovers from a damaged one, and keeps the connection and its
 * prepared statements. open() runs openFile(); if that reports Corrupt for an existing file, the
 * connection is closed, the file and its journals are moved aside, and a fresh file is tried.
 * Prepared queries are cached by SQL text in m_queries, and Statements and the transaction
 * pointers borrow from that cache, so closeConnection() must drop them all together. Per entity,
 * live maps row ids to the objects that exist, while pending holds changed objects by sequence
 * until a save.
 */
#include "app/store/LocalStore.h"

#include "app/Logging.h"
#include "app/store/StoreSchema.h"
#include "platform/DamagedFile.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace lantu {

namespace {

// Qt's SQLite driver.
const QString kDriver = QStringLiteral("QSQLITE");
// SQLite's result codes for a damaged file and for a file that is not a database.
const QString kSqliteCorrupt = QStringLiteral("11");
const QString kSqliteNotADatabase = QStringLiteral("26");

// Qt keeps connections in a process-wide registry by name, so each store takes its own name; this
// keeps two stores from sharing or removing each other's connection.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("LocalStore-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

LocalStore::LocalStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_path(filePath)
    , m_connectionName(nextConnectionName())
{
    open();
}

LocalStore::~LocalStore()
{
    // Rows may outlive the store in the hands of their holders; they let go of it before its tables go.
    for (EntityState& rows : m_entities) {
        // Clearing m_store leaves no live or pending object pointing at this store once it is
        // gone.
        for (StoreObject* object : std::as_const(rows.live))
            object->m_store = nullptr;
        for (auto& [sequence, object] : rows.pending)
            object->m_store = nullptr;
    }
    closeConnection();
}

void LocalStore::open()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    Error error;
    if (openFile(&error)) {
        m_available = true;
        return;
    }
    // Only a file that exists and was found damaged is moved aside. An Unavailable file, or a
    // failed schema check, is left in place.
    if (error.code == Corrupt && QFileInfo(m_path).isFile()) {
        closeConnection();
        m_movedAside = moveAside();
        Error retry;
        // An empty target means the move failed. Retrying then would reopen the same damaged file,
        // so it is skipped.
        if (!m_movedAside.isEmpty() && openFile(&retry)) {
            m_available = true;
            // The store works, but the original corruption is kept as openError with the new
            // location under "movedTo", so callers can tell the data was replaced.
            m_openError = error;
            m_openError.userInfo.insert(QStringLiteral("movedTo"), m_movedAside);
            reportOpenError();
            return;
        }
        // When the move worked but the fresh file also failed, the newer error is the one
        // reported.
        if (!m_movedAside.isEmpty())
            error = retry;
    }
    // Every failure path ends closed, with m_available left false, so ensureAvailable refuses
    // every later operation.
    closeConnection();
    m_openError = error;
    reportOpenError();
}

bool LocalStore::openFile(Error* error)
{
    // After closeConnection() the name is no longer registered, so a retry adds the connection
    // again.
    if (!QSqlDatabase::contains(m_connectionName))
        m_db = QSqlDatabase::addDatabase(kDriver, m_connectionName);
    m_db.setDatabaseName(m_path);
    if (!m_db.open()) {
        *error = failure(Unavailable, m_db.lastError());
        return false;
    }
    QSqlQuery query(m_db);
    const auto pragma = [&](const QString& statement) {
        if (query.exec(statement))
            return true;
        const QSqlError sqlError = query.lastError();
        const QString code = sqlError.nativeErrorCode();
        *error = failure(code == kSqliteCorrupt || code == kSqliteNotADatabase ? Corrupt : Unavailable, sqlError);
        return false;
    };
    // Everything that only reads comes first, so a damaged file or one of a newer version is left as
    // it was found.
    if (!pragma(QStringLiteral("PRAGMA foreign_keys = ON")) || !pragma(QStringLiteral("PRAGMA quick_check")))
        return false;
    // quick_check returns "ok" in its first row when it finds nothing wrong; any other text, or no
    // row at all, is treated as Corrupt.
    const QString check = query.next() ? query.value(0).toString() : QString();
    // Finishing releases the check's result set before the schema check and the settings that
    // follow use the same connection.
    query.finish();
    if (check != QLatin1String("ok")) {
        *error = failure(Corrupt, QStringLiteral("integrity check: %1").arg(check));
        return false;
    }
    if (!StoreSchema::isSupported(m_db, error))
        return false;
    // These settings write, so they come only after the file has passed the checks.
    if (!pragma(QStringLiteral("PRAGMA journal_mode = WAL")) || !pragma(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return false;
    query.finish();
    return StoreSchema::migrate(m_db, error);
}

void LocalStore::closeConnection()
{
    // Deleting the queries leaves the cached pointers below dangling, so they are cleared as well
    // and get prepared again on the next open.
    qDeleteAll(m_queries);
    m_queries.clear();
    for (Statements& made : m_statements) {
        made.insertQuery = made.removeQuery = nullptr;
        made.updateQueries.clear();
    }
    m_begin = m_commit = m_rollback = nullptr;
    if (m_db.isValid())
        m_db.close();
    // The handle is released before removeDatabase, because Qt removes a connection cleanly only
    // when no QSqlDatabase copy still refers to it.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

// The journal files belong to the damaged file; they go with it, never into the new one.
QString LocalStore::moveAside()
{
    const QString target = DamagedFile::moveAside(m_path, { QStringLiteral("-wal"), QStringLiteral("-shm") });
    if (target.isEmpty())
        qCWarning(lcStore) << "could not move the damaged store" << m_path << "aside";
    return target;
}

void LocalStore::reportOpenError()
{
    QStringList details;
    for (auto it = m_openError.userInfo.constBegin(); it != m_openError.userInfo.constEnd(); ++it)
        details.append(it.key() + QLatin1Char('=') + it.value().toString());
    qCWarning(lcStore).noquote() << QStringLiteral("Unresolved error %1, {%2}")
                                        .arg(m_openError.description(), details.join(QStringLiteral(", ")));
    if (!m_movedAside.isEmpty() && m_available)
        qCWarning(lcStore) << "the damaged store was moved to" << m_movedAside << "and a new one started";
}

void LocalStore::objectDidChange(StoreObject& object)
{
    // Only a clean row joins pending. A row that is new, deleted or already updated is there
    // already, so repeated changes add it once.
    if (object.m_state != StoreObject::State::Clean)
        return;
    object.m_state = StoreObject::State::Updated;
    EntityState& entity = state(object.entity());
    // pending holds a strong reference, so the changed object lives until the save even if every
    // holder lets go.
    entity.pending.emplace(object.m_sequence, object.shared_from_this());
    entity.pendingIds.insert(object.m_id);
}

// Null for a row whose object is not there, or is being destroyed (its last holder let go and the destructors
// of its class are running).
std::shared_ptr<StoreObject> LocalStore::liveObject(const Entity& entity, qint64 id)
{
    const EntityState& rows = state(entity);
    const auto it = rows.live.constFind(id);
    // lock() is null when the last owner is gone but forget() has not yet run.
    return it == rows.live.constEnd() ? nullptr : (*it)->weak_from_this().lock();
}

void LocalStore::registerLive(StoreObject& object)
{
    state(object.entity()).live.insert(object.m_id, &object);
}

// From the object's destructor. A row read again while its old object was being destroyed has a new object
// in the table by then, which stays.
void LocalStore::forget(const StoreObject& object)
{
    EntityState& rows = state(object.entity());
    const auto it = rows.live.find(object.m_id);
    // The pointer is compared so that a newer object for the same id is not removed.
    if (it != rows.live.end() && *it == &object)
        rows.live.erase(it);
}

void LocalStore::adopt(const std::shared_ptr<StoreObject>& object, StoreObject::State state)
{
    object->m_store = this;
    // Sequences start at 1 and only grow, so pending's map gives rows in the order they were
    // adopted.
    object->m_sequence = m_nextSequence++;
    object->m_state = state;
}

QSqlQuery* LocalStore::prepared(const QString& sql, Error* error)
{
    // A query is prepared once for each distinct SQL text and reused for the rest of the
    // connection.
    if (QSqlQuery* query = m_queries.value(sql))
        return query;
    auto query = std::make_unique<QSqlQuery>(m_db);
    // Forward-only results are not buffered for scrolling back.
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        *error = failure(Failed, query->lastError());
        // The unique_ptr frees the query that failed, so nothing is cached and a later call tries
        // again.
        return nullptr;
    }
    m_queries.insert(sql, query.get());
    // Ownership passes to m_queries; closeConnection() deletes it.
    return query.release();
}

bool LocalStore::run(QSqlQuery* query, const QVariantList& bindings, Error* error)
{
    // Values are bound by position, in list order.
    for (qsizetype i = 0; i < bindings.size(); ++i)
        query->bindValue(int(i), bindings[i]);
    if (query->exec())
        return true;
    *error = failure(Failed, query->lastError());
    // A failed query is finished so that it is not left active on the connection.
    query->finish();
    return false;
}

QSqlQuery* LocalStore::prepared(QSqlQuery*& kept, const QString& sql, Error* error)
{
    // The slot is filled only on success, so a failed prepare is retried on the next call.
    if (!kept)
        kept = prepared(sql, error);
    return kept;
}

bool LocalStore::runStatement(QSqlQuery*& kept, const QString& sql, Error* error)
{
    QSqlQuery* query = prepared(kept, sql, error);
    if (!query || !run(query, {}, error))
        return false;
    // There is no result to read, so the statement is finished right away.
    query->finish();
    return true;
}

bool LocalStore::ensureAvailable(Error* error) const
{
    if (m_available)
        return true;
    // Callers may pass null when they only need the answer.
    if (error)
        *error = failure(Unavailable, QStringLiteral("the store is not available"));
    return false;
}

QString LocalStore::selectColumns(const Entity& entity)
{
    // The id comes first, then every attribute in declared order, then the owner column if there
    // is one. For HistroyList, whose ownerColumn is empty, that is 27 columns: id and 26
    // attributes.
    QStringList columns { FetchRequest::quoted(QStringLiteral("id")) };
    for (const Entity::Attribute& attribute : entity.attributes)
        columns.append(FetchRequest::quoted(attribute.name));
    if (!entity.ownerColumn.isEmpty())
        columns.append(FetchRequest::quoted(entity.ownerColumn));
    return columns.join(QStringLiteral(", "));
}

Error LocalStore::failure(ErrorCode code, const QSqlError& error)
{
    // "message" holds the driver's text and "sqlite" holds the native code.
    return { kErrorDomain, code,
        { { QStringLiteral("message"), error.text() }, { QStringLiteral("sqlite"), error.nativeErrorCode() } } };
}

Error LocalStore::failure(ErrorCode code, const QString& message)
{
    return { kErrorDomain, code, { { QStringLiteral("message"), message } } };
}

} // namespace lantu
