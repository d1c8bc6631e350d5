#pragma once

#include <QString>
#include <QVariantMap>

namespace lantu {

// What the password and code screens keep of a successful sign-in: the session ("pid", "idx", "token"),
// the password typed on the password screen (none after a code), and the passenger record as the sign-in by code
// keeps it (SignInStore::passengerRecordOf); then the account is saved, the password only to the keychain. A
// result without a usable account (no acceptable "pid", an empty "token") changes nothing. Class operations only;
// main thread.
class OlderSignInStore final
{
public:
    // True when the account was stored.
    static bool storeAccount(const QVariantMap& result, const QString& password);

private:
    OlderSignInStore() = delete;
};

} // namespace lantu
