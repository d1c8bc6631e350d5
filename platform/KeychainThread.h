#pragma once

#include <chrono>
#include <functional>

namespace lantu {

// The thread the keychain's jobs run and answer on. A keychain call is synchronous for the app: the calling
// thread waits for the answer without running its event loop, so no network reply, timer or deferred
// deletion of the app's can come in the middle of a call (a screen that a reply closes while it stores the
// passenger's session must still be there when the call returns). Made on first use and kept until the
// process ends: a job a call stopped waiting for may still be answered, and it ends on this thread.
class KeychainThread final
{
public:
    // Runs the work on the keychain's thread and waits at most `timeout` for it to call the `finished` it is
    // given (once, from that thread, after storing its answer where the caller will read it); true when it
    // did in time. After a false the caller must no longer read what the work writes.
    static bool runAndWait(
        const std::function<void(const std::function<void()>& finished)>& work, std::chrono::milliseconds timeout);

private:
    KeychainThread() = delete;
};

} // namespace lantu
