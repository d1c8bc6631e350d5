#pragma once

#include "platform/Keychain.h"

#include <optional>

namespace lantu {

// A keychain call made as the app makes it, and its answer awaited by running the event loop, for tests.
class KeychainCall final
{
public:
    // The answer, or nothing when none came within timeoutMs of real time.
    static std::optional<Keychain::Answer> read(
        Keychain& keychain, const QString& service, const QString& account, int timeoutMs = 5000);
    static std::optional<Keychain::Answer> write(
        Keychain& keychain, const QString& service, const QString& account, const QString& value, int timeoutMs = 5000);
    static std::optional<Keychain::Answer> remove(
        Keychain& keychain, const QString& service, const QString& account, int timeoutMs = 5000);
    static std::optional<Keychain::Answer> removeWithoutPrompt(
        Keychain& keychain, const QString& service, const QString& account, int timeoutMs = 5000);

private:
    KeychainCall() = delete;
};

} // namespace lantu
