#include "tests/support/GatedKeychain.h"

namespace lantu {

GatedKeychain::GatedKeychain(std::shared_ptr<KeychainBackend> store)
    : m_store(std::move(store))
    , m_thread([this] { pass(); })
{
}

GatedKeychain::~GatedKeychain()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

void GatedKeychain::run(const Request& request, Answerer answer)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.emplace_back(request, std::move(answer));
    }
    m_changed.notify_one();
}

void GatedKeychain::open()
{
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_changed.notify_one();
}

void GatedKeychain::shut()
{
    const std::lock_guard lock(m_mutex);
    m_open = false;
}

int GatedKeychain::waitingCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}

// A call leaves the queue once the store has taken it (a store in memory answers inside the call), so waitingCount()
// counts a call until then.
void GatedKeychain::pass()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_ending || (m_open && !m_waiting.empty()); });
        if (m_ending)
            return;
        const auto [request, answer] = m_waiting.front();
        lock.unlock();
        m_store->run(request, answer);
        lock.lock();
        m_waiting.pop_front();
    }
}

} // namespace lantu
