/*
 * Loads libgcr once and uses its secret exchange to seal a password in answer to the keyring's
 * exchange text, as a prompter would. Function pointers are looked up by name, so nothing links
 * against the library at build time.
 */
#include "tests/support/PromptSecretExchange.h"

#include <dlfcn.h>

namespace lantu {

namespace {

// The library's calls, with the types its header gives them.
struct GnomeCrypto
{
    void* (*exchangeNew)(const char* protocol) = nullptr;
    int (*receive)(void* exchange, const char* text) = nullptr;
    char* (*send)(void* exchange, const char* secret, long length) = nullptr;
    void (*unref)(void* object) = nullptr;
    void (*free)(void* memory) = nullptr;

    // If any symbol is missing, seal returns an empty string rather than calling a null pointer.
    bool loaded() const { return exchangeNew && receive && send && unref && free; }
};

const GnomeCrypto& gnomeCrypto()
{
    // A function-local static is initialised once, even with concurrent first calls, so the
    // library is opened and searched at most once per process.
    static const GnomeCrypto calls = [] {
        GnomeCrypto found;
        // If this fails, every pointer stays null, and loaded() reports that on every later call.
        void* library = dlopen("libgcr-base-3.so.1", RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            return found;
        found.exchangeNew = reinterpret_cast<void* (*)(const char*)>(dlsym(library, "gcr_secret_exchange_new"));
        found.receive = reinterpret_cast<int (*)(void*, const char*)>(dlsym(library, "gcr_secret_exchange_receive"));
        found.send = reinterpret_cast<char* (*)(void*, const char*, long)>(dlsym(library, "gcr_secret_exchange_send"));
        // dlsym on the library's handle also searches the libraries it depends on, which is how
        // the GObject and GLib functions are found.
        found.unref = reinterpret_cast<void (*)(void*)>(dlsym(library, "g_object_unref"));
        found.free = reinterpret_cast<void (*)(void*)>(dlsym(library, "g_free"));
        return found;
    }();
    return calls;
}

} // namespace

QString PromptSecretExchange::seal(const QString& keyringExchange, const QString& password)
{
    const GnomeCrypto& crypto = gnomeCrypto();
    if (!crypto.loaded())
        return QString();
    void* exchange = crypto.exchangeNew(nullptr);
    QString sealed;
    // A zero result means the keyring's text could not be taken in, and the result stays empty.
    if (crypto.receive(exchange, keyringExchange.toUtf8().constData())) {
        const QByteArray secret = password.toUtf8();
        char* text = crypto.send(exchange, secret.constData(), secret.size());
        sealed = QString::fromUtf8(text);
        // The text that send returns belongs to the caller and must be freed with the library's
        // own free.
        crypto.free(text);
    }
    // The exchange is released on both paths, including when the keyring's text was rejected.
    crypto.unref(exchange);
    return sealed;
}

} // namespace lantu
