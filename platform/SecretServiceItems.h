#pragma once

#include <QString>

#include <functional>

namespace lantu {

// Asks the desktop's Secret Service whether it holds an entry of the keychain as QtKeychain stores it (the
// attributes "server", the service, and "user", the account), and whether it is locked. QtKeychain reads a locked
// entry whose unlock prompt failed or was dismissed as missing, and reports a removal that left a locked entry in
// place as done; the Secret Service's own search tells these apart without unlocking anything, so it raises no
// prompt. Runs on the calling thread's event loop (the keychain's thread).
class SecretServiceItems final
{
public:
    enum class Found {
        Nothing, // no item holds the entry
        Unlocked, // an item holds it, readable
        Locked, // an item holds it, locked
        OtherKeyring, // no Secret Service, but the desktop's other keyring (KWallet), which answers for QtKeychain
        Unknown, // no keyring answered the search
    };

    static void find(const QString& service, const QString& account, std::function<void(Found)> done);

private:
    SecretServiceItems() = delete;
};

} // namespace lantu
