#include "app/store/StoreSchema.h"

#include "app/store/LocalStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace lantu {

namespace {

Error schemaError(LocalStore::ErrorCode code, const QString& message, const QSqlError& sqlError = {})
{
    // The message is always included, and the driver's text and native code are added only when
    // there is an SQL error.
    QVariantMap details { { QStringLiteral("message"), message } };
    if (sqlError.isValid()) {
        details.insert(QStringLiteral("sql"), sqlError.text());
        details.insert(QStringLiteral("sqlite"), sqlError.nativeErrorCode());
    }
    const QString nativeCode = sqlError.nativeErrorCode();
    // Two native codes override the code the caller passed, and the store is reported as Corrupt.
    if (nativeCode == QLatin1String("11") || nativeCode == QLatin1String("26"))
        code = LocalStore::Corrupt;
    return { LocalStore::kErrorDomain, code, details };
}

} // namespace

int StoreSchema::version(const QSqlDatabase& db, Error* error)
{
    // Writes through error without a null check, so callers must pass an Error.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error
            = schemaError(LocalStore::Unavailable, QStringLiteral("cannot read the schema version"), query.lastError());
        // -1 marks a failure, and isSupported relies on it being below every real version.
        return -1;
    }
    return query.value(0).toInt();
}

bool StoreSchema::isSupported(const QSqlDatabase& db, Error* error)
{
    const int current = version(db, error);
    if (current < 0)
        return false;
    // A version newer than this code knows is refused before any step runs, so the database is
    // never downgraded.
    if (current > kVersion) {
        *error = schemaError(LocalStore::NewerSchema,
            QStringLiteral("the store was written by a newer version (schema %1, this version knows %2)")
                .arg(current)
                .arg(kVersion));
        return false;
    }
    return true;
}

bool StoreSchema::migrate(QSqlDatabase& db, Error* error, int targetVersion)
{
    if (!isSupported(db, error))
        return false;
    const int current = version(db, error);
    // For example, version 0 with target 2 runs steps 1 and 2; when the current version is already
    // at or past the target, no step runs.
    for (int step = current + 1; step <= targetVersion; ++step) {
        if (!runStep(db, step, error))
            return false;
    }
    return true;
}

bool StoreSchema::runStep(QSqlDatabase& db, int version, Error* error)
{
    if (!db.transaction()) {
        *error = schemaError(
            LocalStore::Unavailable, QStringLiteral("cannot begin schema step %1").arg(version), db.lastError());
        return false;
    }
    QSqlQuery query(db);
    QStringList statements = statementsOfStep(version);
    // PRAGMA takes no parameters; the version is a number of our own, never outside input.
    statements.append(QStringLiteral("PRAGMA user_version = %1").arg(version));
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = schemaError(
                LocalStore::Unavailable, QStringLiteral("schema step %1 failed").arg(version), query.lastError());
            // The query is finished before the rollback, so no statement stays active while the
            // transaction ends.
            query.finish();
            db.rollback();
            return false;
        }
    }
    query.finish();
    if (!db.commit()) {
        *error = schemaError(
            LocalStore::Unavailable, QStringLiteral("cannot commit schema step %1").arg(version), db.lastError());
        // A commit that fails is rolled back, and the version stays where it was before this step.
        db.rollback();
        return false;
    }
    return true;
}

QStringList StoreSchema::statementsOfStep(int version)
{
    switch (version) {
    // Step 1 creates both tables; each message refers to its order through histroyitem, declared
    // with ON DELETE CASCADE.
    case 1:
        return {
            QStringLiteral("CREATE TABLE \"HistroyList\" ("
                           "\"id\" INTEGER PRIMARY KEY, \"orderid\" TEXT, \"userid\" TEXT, \"from\" TEXT, \"to\" TEXT, "
                           "\"orderdate\" REAL, \"lastmodifydate\" REAL, \"stime\" REAL, \"isdated\" INTEGER, "
                           "\"pininfo\" INTEGER, \"tips\" INTEGER, \"lat\" REAL, \"lng\" REAL, \"paytype\" INTEGER, "
                           "\"driverid\" TEXT, \"drivermobile\" TEXT, \"drivername\" TEXT, \"taxino\" TEXT, "
                           "\"driverlevel\" REAL, \"driverlevelup\" REAL, \"integrity\" REAL, \"acceptNum\" INTEGER, "
                           "\"goodNum\" INTEGER, \"promInfo\" TEXT, \"unread\" INTEGER, \"comment\" INTEGER, "
                           "\"evaluateReamrk\" TEXT)"),
            QStringLiteral("CREATE TABLE \"ChatMessage\" ("
                           "\"id\" INTEGER PRIMARY KEY, \"msgside\" INTEGER, \"msgtype\" INTEGER, \"msgcontent\" TEXT, "
                           "\"msglocalpath\" TEXT, \"additionalinfo\" REAL, \"date\" REAL, \"sortdate\" REAL, "
                           "\"state\" INTEGER, \"isread\" INTEGER, \"hasgps\" INTEGER, \"lat\" REAL, \"lon\" REAL, "
                           "\"histroyitem\" INTEGER REFERENCES \"HistroyList\"(\"id\") ON DELETE CASCADE)"),
        };
    case 2:
        // Lookups by order, the history list and the conversation read through these instead of
        // scanning every row; the last one also serves the cascade from an order to its messages.
        return {
            QStringLiteral("CREATE INDEX \"HistroyList_user_order\" ON \"HistroyList\" (\"userid\", \"orderid\")"),
            QStringLiteral(
                "CREATE INDEX \"HistroyList_user_activity\" ON \"HistroyList\" (\"userid\", \"lastmodifydate\")"),
            QStringLiteral(
                "CREATE INDEX \"ChatMessage_order_sortdate\" ON \"ChatMessage\" (\"histroyitem\", \"sortdate\")"),
            QStringLiteral("CREATE INDEX \"ChatMessage_order_read\" ON \"ChatMessage\" (\"histroyitem\", \"isread\")"),
        };
    }
    // An unknown step has no statements, so runStep only sets user_version for it.
    return {};
}

} // namespace lantu
