#pragma once

#include "platform/SharedServices.h"

#include <functional>
#include <memory>

namespace lantu {

// Holds the process-wide instance of a shared service. The default is made on first use and ends with the run
// (SharedServices::endAll), in its service's tier; a test installs its own instance with set() and removes it again
// with set(nullptr). The slot never owns an installed instance. Main thread only: every shared service of the app
// lives on the main thread's event loop.
template <typename T> class InstanceSlot final
{
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit InstanceSlot(
        SharedServices::Tier tier, Factory factory = [] { return std::make_unique<T>(); })
        : m_tier(tier)
        , m_factory(std::move(factory))
    {
    }

    T* get()
    {
        if (m_installed)
            return m_installed;
        if (!m_default) {
            m_default = m_factory();
            SharedServices::made(this, m_tier, [this] { m_default.reset(); });
        }
        return m_default.get();
    }

    // The instance in use, without making the default.
    T* existing() const { return m_installed ? m_installed : m_default.get(); }

    void set(T* instance) { m_installed = instance; }

    // Destroys the default instance; the next get() makes a new one.
    void resetDefault()
    {
        SharedServices::ended(this);
        m_default.reset();
    }

private:
    SharedServices::Tier m_tier;
    Factory m_factory;
    T* m_installed = nullptr;
    std::unique_ptr<T> m_default;
};

} // namespace lantu
