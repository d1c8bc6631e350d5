#pragma once

#include <QString>
#include <QStringList>

namespace lantu {

// A stored file the app can no longer read is kept for a later look instead of being overwritten: it is
// renamed beside its place, to its name followed by ".corrupt-" and the time (and a number when that name is
// taken). Class operations only; main thread.
class DamagedFile final
{
public:
    // Moves the file, and each file named after it with one of the companion suffixes (such as a database's
    // journal), aside. The new path of the file, or empty when it could not be moved.
    static QString moveAside(const QString& path, const QStringList& companionSuffixes = {});

private:
    DamagedFile() = delete;
};

} // namespace lantu
