#pragma once

#include <functional>

namespace lantu {

// The thread the keychain's jobs run and answer on, so that nothing the Secret Service library does (loading
// itself, opening a session, waiting on D-Bus) happens on the main thread. Made on first use and kept until the
// process ends: a job the app stopped waiting for may still be answered, and it ends on this thread.
class KeychainThread final
{
public:
    // Runs the work on the keychain's thread, later; returns at once.
    static void post(std::function<void()> work);

private:
    KeychainThread() = delete;
};

} // namespace lantu
