#pragma once

#include <QString>

namespace lantu {

// The user id the local test service gives the passenger of a mobile number. As from the real service, a
// number gets the same id at every start and no other number gets it, so the orders a client keeps for one
// passenger never show under another passenger's sign-in once the service has started again: an id of
// eight digits drawn from a digest of the country code and the number. Plain arithmetic; any thread.
class PassengerIds final
{
public:
    // `attempt` draws another id for the rare number whose id another number already holds.
    static QString forMobile(const QString& countryCode, const QString& number, int attempt = 0);

private:
    PassengerIds() = delete;
};

} // namespace lantu
