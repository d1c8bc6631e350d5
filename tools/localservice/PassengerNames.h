#pragma once

#include <QString>

namespace lantu {

// The nicknames passengers gave themselves, kept in the service's folder beside its serial numbers, so that a
// later run of the service greets a passenger it takes on by the name the app shows too.
class PassengerNames
{
public:
    // The passenger's nickname; empty when none was given.
    static QString stored(const QString& pid);
    static void store(const QString& pid, const QString& name);

private:
    static QString file();
};

} // namespace lantu
