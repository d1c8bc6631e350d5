#pragma once

#include <QString>
#include <QStringList>

namespace lantu {

// A stored file the app can no longer read is kept for a later look instead of being overwritten: it is
// renamed beside its place, to its name followed by ".corrupt-" and the UTC time with a "Z" (and a number when
// that name is taken). Only the newest kKeptCopies copies of a file stay, so a file that is damaged at every
// start does not fill the disk. Class operations only; main thread.
class DamagedFile final
{
public:
    static constexpr int kKeptCopies = 3;

    // Moves the file, and each file named after it with one of the companion suffixes (such as a database's
    // journal), aside, then removes the copies of that file older than the newest kKeptCopies (the one just
    // made always stays), with their companions. The new path of the file, or empty when it could not be moved.
    static QString moveAside(const QString& path, const QStringList& companionSuffixes = {});

private:
    DamagedFile() = delete;
    static void removeOlderCopies(const QString& path, const QString& kept, const QStringList& companionSuffixes);
};

} // namespace lantu
