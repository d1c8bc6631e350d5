#pragma once

#include "platform/KeychainBackend.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace lantu {

// A keychain store behind a gate, whose calls run and are answered on a thread of its own, as the desktop's keyring
// answers from the keychain's thread: while the gate is shut they wait there, in order; once it opens they reach the
// store one by one. For a test whose keychain answer must come while the main thread waits without an event loop
// (the program's exit). Made, opened, shut and destroyed on the main thread; calls still waiting when it goes are
// never answered.
class GatedKeychain final : public KeychainBackend
{
public:
    explicit GatedKeychain(std::shared_ptr<KeychainBackend> store);
    ~GatedKeychain() override;
    Q_DISABLE_COPY_MOVE(GatedKeychain)

    void run(const Request& request, Answerer answer) override;

    void open();
    void shut();
    // Calls that reached the gate and have not gone through it.
    int waitingCount() const;

private:
    void pass();

    std::shared_ptr<KeychainBackend> m_store;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<Request, Answerer>> m_waiting;
    bool m_open = true;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace lantu
