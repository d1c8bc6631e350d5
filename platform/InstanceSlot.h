#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <memory>

namespace lantu {

// Holds the process-wide instance of a shared service. The default is made on first use under a lock;
// a test installs its own instance with set() and removes it again with set(nullptr). The slot never owns
// an installed instance.
template <typename T>
class InstanceSlot final
{
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit InstanceSlot(Factory factory = [] { return std::make_unique<T>(); })
        : m_factory(std::move(factory))
    {
    }

    T* get()
    {
        QMutexLocker lock(&m_mutex);
        if (m_installed)
            return m_installed;
        if (!m_default)
            m_default = m_factory();
        return m_default.get();
    }

    void set(T* instance)
    {
        QMutexLocker lock(&m_mutex);
        m_installed = instance;
    }

private:
    QMutex m_mutex;
    Factory m_factory;
    T* m_installed = nullptr;
    std::unique_ptr<T> m_default;
};

} // namespace lantu
