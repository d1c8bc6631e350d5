#pragma once

#include <QString>

namespace lantu {

// The prompter's side of the secret exchange through which the desktop's keyring receives a password typed into
// its prompt (the GNOME crypto library's "sx-aes-1": a key agreed with the keyring, the password sealed with it).
// The library is loaded when first needed, as the keyring daemon already depends on it.
class PromptSecretExchange final
{
public:
    // The exchange text that answers the keyring's own with the password sealed in it; empty when the library is
    // missing or the keyring's text cannot be read.
    static QString seal(const QString& keyringExchange, const QString& password);

private:
    PromptSecretExchange() = delete;
};

} // namespace lantu
