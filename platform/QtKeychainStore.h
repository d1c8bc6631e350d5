#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QPair>

namespace lantu {

// The keychain over QtKeychain (the desktop's Secret Service on D-Bus). QtKeychain works with
// asynchronous jobs; each call here runs its job on the keychain's own thread and waits for its answer,
// without running the caller's event loop, so callers keep the synchronous keychain contract.
//
// Each call is a round trip to the Secret Service, and a change also rewrites the keyring file, while
// signing out (which a signed-out start does too) removes and writes the same few entries over again. So
// the store remembers what it last learnt of each entry, from a read or from its own write or removal:
// removing an entry known to be missing, or writing the value an entry is known to hold, answers as the
// Secret Service would without asking it. The app is the only writer of its entries; a call that fails
// forgets the entry, so the next call asks again.
class QtKeychainStore final : public Keychain
{
public:
    // How long a call waits for the Secret Service before it fails.
    static constexpr int kAnswerTimeoutMs = 10000;

    explicit QtKeychainStore(int answerTimeoutMs = kAnswerTimeoutMs);

    std::optional<QString> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& value) override;
    bool remove(const QString& service, const QString& account) override;

private:
    using Entry = QPair<QString, QString>;
    // An entry's known value; nothing when it is known to be missing.
    QHash<Entry, std::optional<QString>> m_known;
    int m_answerTimeoutMs;
};

} // namespace lantu
