#pragma once

#include "platform/Keychain.h"

namespace lantu {

// The keychain over QtKeychain (the desktop's Secret Service on D-Bus). QtKeychain works with
// asynchronous jobs; each call here waits for its job in a local event loop so callers keep the
// synchronous keychain contract.
class QtKeychainStore final : public Keychain
{
public:
    std::optional<QString> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& value) override;
    bool remove(const QString& service, const QString& account) override;
};

} // namespace lantu
