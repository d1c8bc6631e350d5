#pragma once

#include <QObject>
#include <QPointer>

#include <concepts>
#include <cstddef>

namespace lantu {

// Whoever asked for an outcome that comes later: an object that is both a QObject, so its end is seen, and
// the delegate that hears the outcome. Only such an object (or nothing) converts to an Asker, so the
// compiler refuses an asker that could not be called back. Held without ownership: once the object is
// destroyed, delegate() is null and the outcome reaches no one.
template <typename Delegate> class Asker final
{
public:
    Asker() = default;
    Asker(std::nullptr_t) { }
    template <typename T>
    requires std::derived_from<T, QObject> && std::derived_from<T, Delegate> Asker(T* asker)
        : m_object(asker)
        , m_delegate(asker)
    {
    }

    Delegate* delegate() const { return m_object ? m_delegate : nullptr; }
    QObject* object() const { return m_object.data(); }
    bool isObject(const QObject* object) const { return object && m_object.data() == object; }

private:
    QPointer<QObject> m_object;
    Delegate* m_delegate = nullptr;
};

} // namespace lantu
