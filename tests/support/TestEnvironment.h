#pragma once

#include "foundation/CnLoginInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/MemoryKeychain.h"
#include "platform/QueuedKeychain.h"
#include "platform/UserDefaults.h"
#include "tests/support/FixedDeviceInfo.h"

#include <QTemporaryDir>

#include <memory>

namespace lantu {

// Puts the app's shared services on test stand-ins for as long as it lives: a temporary app folder,
// fresh user defaults, the app's keychain queue over entries in memory, fixed device values, a manual clock and
// a new account state.
// Everything goes back to the defaults when it is destroyed.
class TestEnvironment final
{
public:
    TestEnvironment();
    ~TestEnvironment();
    Q_DISABLE_COPY_MOVE(TestEnvironment)

    QString root() const { return m_dir.path(); }
    UserDefaults& defaults() { return *m_defaults; }
    // The keychain's entries, which outlive a restart; and the queue of this start in front of them.
    MemoryKeychain& keychain() { return *m_keychain; }
    QueuedKeychain& keychainQueue() { return *m_keychainQueue; }
    // From the next restart on, the queue stands in front of this store instead (the desktop's keyring, say).
    void setKeychainStore(std::shared_ptr<KeychainBackend> store) { m_keychainStore = std::move(store); }
    std::shared_ptr<KeychainBackend> keychainStore() const { return m_keychainStore; }
    FixedDeviceInfo& device() { return m_device; }
    ManualScheduler& scheduler() { return m_scheduler; }
    CnLoginInfo& loginInfo() { return *m_loginInfo; }

    // A new account state, keychain queue and user defaults over the same files and keychain entries, read again
    // from them: what the next start of the app sees.
    void restart();
    // The desktop locks the keyring and unlocks it again (a screen lock, say), while the queue is in front of the
    // entries in memory: a call that waits on its prompt is given up after the answer timeout, and answered once the
    // keyring is unlocked, when the keychain answers again.
    void lockAndUnlockKeyring();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<MemoryKeychain> m_keychain = std::make_shared<MemoryKeychain>();
    std::shared_ptr<KeychainBackend> m_keychainStore = m_keychain;
    std::unique_ptr<QueuedKeychain> m_keychainQueue;
    FixedDeviceInfo m_device;
    ManualScheduler m_scheduler;
    std::unique_ptr<CnLoginInfo> m_loginInfo;
};

} // namespace lantu
