#pragma once

#include "app/store/FetchRequest.h"
#include "app/store/FetchedRow.h"
#include "app/store/StoreChanges.h"
#include "app/store/StoreObject.h"
#include "platform/Error.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QSqlQuery;
class QSqlError;

namespace lantu {

// The app's store of orders (HistroyList) and their conversations (ChatMessage) in one SQLite file,
// and the one place that reads and writes it. It keeps one object per row (see StoreObject); changes
// stay in memory until save() writes them all in one transaction, and fetches, counts and sums see
// unsaved changes as well as saved rows. A file that is not a database or fails its check is moved
// aside and a new one started; a file that cannot be opened at all leaves the store unavailable, and
// then every operation fails cleanly. The problem is logged once and kept in openError().
// Owned by the store operations (one per run); used on the main thread only.
class LocalStore final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kErrorDomain = QStringLiteral("LocalStore");
    enum ErrorCode {
        Unavailable = 1, // the file could not be opened or prepared; the store is unavailable
        Corrupt = 2, // the file was damaged; it was moved aside (see movedAsidePath)
        NewerSchema = 3, // the file was written by a newer version; it is left as it is
        Failed = 4, // a statement failed
    };

    explicit LocalStore(const QString& filePath, QObject* parent = nullptr);
    ~LocalStore() override;
    Q_DISABLE_COPY_MOVE(LocalStore)

    QString filePath() const { return m_path; }
    bool isAvailable() const { return m_available; }
    // Why the store is unavailable, or that a damaged file was replaced; null after a clean open.
    Error openError() const { return m_openError; }
    QString movedAsidePath() const { return m_movedAside; }

    // A new unsaved row; null when the store is unavailable.
    std::shared_ptr<StoreObject> insertNewObject(const Entity& entity);
    template <typename T> std::shared_ptr<T> insertNewObject()
    {
        return std::static_pointer_cast<T>(insertNewObject(T::entityDescription()));
    }
    // Marks a row deleted; the rows it owns go with it. Saving makes it final.
    void deleteObject(const std::shared_ptr<StoreObject>& object);
    bool hasChanges() const;
    // Writes every unsaved change in one transaction. On failure nothing is written and the changes stay
    // in memory for the next save.
    Error save();

    QList<std::shared_ptr<StoreObject>> fetchObjects(const FetchRequest& request, Error* error = nullptr);
    template <typename T> QList<std::shared_ptr<T>> fetch(const FetchRequest& request, Error* error = nullptr)
    {
        QList<std::shared_ptr<T>> rows;
        QList<std::shared_ptr<StoreObject>> objects = fetchObjects(request, error);
        rows.reserve(objects.size());
        for (std::shared_ptr<StoreObject>& object : objects)
            rows.append(std::static_pointer_cast<T>(std::move(object)));
        return rows;
    }
    // The rows a request matches, in its order, without reading them: ids and sort values from one query,
    // and the objects of rows with unsaved changes. Read them with objectsWithIds().
    QList<FetchedRow> fetchRows(const FetchRequest& request, Error* error = nullptr);
    // The rows with these ids, in the same order: the ones in memory as they are, the others read in one
    // query. Null for an id with no row.
    QList<std::shared_ptr<StoreObject>> objectsWithIds(
        const Entity& entity, const QList<qint64>& ids, Error* error = nullptr);
    // Counted and summed by the database without loading rows; 0 on failure.
    qint64 count(const FetchRequest& request, Error* error = nullptr);
    double sum(int attribute, const FetchRequest& request, Error* error = nullptr);
    // The row with this id, loaded when nobody holds it; null when there is none.
    std::shared_ptr<StoreObject> objectWithId(const Entity& entity, qint64 id);

Q_SIGNALS:
    // After every save that wrote something.
    void didSave(const StoreChanges& changes);

private:
    double total(const FetchRequest& request, const QString& perRow,
        const std::function<double(const StoreObject&)>& pendingValue, Error* error);
    friend class StoreObject;

    // The statements that read and write whole rows of an entity, made once; the queries are prepared
    // on first use and kept, since a save runs them for every row it writes.
    struct Statements
    {
        QString select;
        QString insert;
        QString remove;
        QSqlQuery* insertQuery = nullptr;
        QSqlQuery* removeQuery = nullptr;
        QHash<quint64, QSqlQuery*> updateQueries; // by the set of changed columns
    };

    struct EntityState
    {
        // Every saved row's object by row id, for as long as it lives: an object leaves when it is destroyed
        // (forget), so the table never holds a row nobody has.
        QHash<qint64, StoreObject*> live;
        std::map<quint64, std::shared_ptr<StoreObject>> pending; // by sequence: the order rows were made
        QSet<qint64> pendingIds; // saved rows with unsaved changes or deletions
    };

    void open();
    bool openFile(Error* error);
    void closeConnection();
    QString moveAside();
    void reportOpenError();

    void objectDidChange(StoreObject& object);
    EntityState& state(const Entity& entity) { return m_entities[entity.index]; }
    std::shared_ptr<StoreObject> liveObject(const Entity& entity, qint64 id);
    void registerLive(StoreObject& object);
    void forget(const StoreObject& object);
    void adopt(const std::shared_ptr<StoreObject>& object, StoreObject::State state);

    QSqlQuery* prepared(const QString& sql, Error* error);
    QSqlQuery* prepared(QSqlQuery*& kept, const QString& sql, Error* error);
    bool run(QSqlQuery* query, const QVariantList& bindings, Error* error);
    // A statement without values (transactions are begun and ended many times a run).
    bool runStatement(QSqlQuery*& kept, const QString& sql, Error* error);
    QSqlQuery* runSelect(const QString& select, const FetchRequest& request, bool pending, Error* error);
    QList<std::shared_ptr<StoreObject>> readObjects(QSqlQuery* query, const Entity& entity, bool skipPending);
    bool ensureAvailable(Error* error) const;

    bool writeInsert(StoreObject& object, const QHash<const StoreObject*, qint64>& newIds, qint64* id, Error* error);
    bool writeUpdate(StoreObject& object, const QHash<const StoreObject*, qint64>& newIds, Error* error);
    bool writeDelete(StoreObject& object, Error* error);
    Statements& statements(const Entity& entity);
    qint64 ownerRowId(const StoreObject& object, const QHash<const StoreObject*, qint64>& newIds) const;

    static QString selectColumns(const Entity& entity);
    static Error failure(ErrorCode code, const QSqlError& error);
    static Error failure(ErrorCode code, const QString& message);

    static constexpr int kEntityCount = 2;

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_available = false;
    Error m_openError;
    QString m_movedAside;
    QHash<QString, QSqlQuery*> m_queries;
    std::array<EntityState, kEntityCount> m_entities;
    std::array<Statements, kEntityCount> m_statements;
    QSqlQuery* m_begin = nullptr;
    QSqlQuery* m_commit = nullptr;
    QSqlQuery* m_rollback = nullptr;
    quint64 m_nextSequence = 1;
};

} // namespace lantu
