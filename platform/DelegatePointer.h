#pragma once

#include <QObject>
#include <QPointer>

namespace lantu {

// A delegate held without ownership. A delegate that is also a QObject (every screen is) reads as nothing
// once it is destroyed; any other delegate must outlive the holder.
template <typename T> class DelegatePointer final
{
public:
    DelegatePointer(T* delegate = nullptr)
        : m_delegate(delegate)
        , m_object(dynamic_cast<QObject*>(delegate))
        , m_tracked(m_object != nullptr)
    {
    }

    T* get() const { return m_tracked && !m_object ? nullptr : m_delegate; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_delegate;
    QPointer<QObject> m_object;
    bool m_tracked;
};

} // namespace lantu
