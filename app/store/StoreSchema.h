#pragma once

#include "platform/Error.h"

#include <QSqlDatabase>

namespace lantu {

// The store file's schema and its upgrades. The version lives in the file's user_version; each step
// from one version to the next runs in a transaction of its own, so a file is always at one whole
// version. Steps are never changed once released: a change of schema is a new step.
class StoreSchema final
{
public:
    static constexpr int kVersion = 2;

    // The file's version; -1 when it cannot be read.
    static int version(const QSqlDatabase& db, Error* error);
    // False, with the reason, for a file of a newer version than this one knows.
    static bool isSupported(const QSqlDatabase& db, Error* error);
    // Brings the file to targetVersion. A file of a newer version is left as it is and refused.
    static bool migrate(QSqlDatabase& db, Error* error, int targetVersion = kVersion);

private:
    StoreSchema() = delete;
    static QStringList statementsOfStep(int version);
    static bool runStep(QSqlDatabase& db, int version, Error* error);
};

} // namespace lantu
