#pragma once

#include <QString>

#include <optional>

namespace lantu {

// Secret storage by service and account, as the phone's keychain held it. Calls are synchronous;
// a missing item reads as nothing, and so does a read that fails (a locked or absent Secret Service);
// a write or removal that fails returns false. Production stores in the desktop's Secret Service
// (QtKeychainStore); tests install a MemoryKeychain.
class Keychain
{
public:
    virtual ~Keychain() = default;

    virtual std::optional<QString> read(const QString& service, const QString& account) = 0;
    virtual bool write(const QString& service, const QString& account, const QString& value) = 0;
    virtual bool remove(const QString& service, const QString& account) = 0;

    static Keychain* instance();
    static void setInstance(Keychain* keychain);
};

} // namespace lantu
