/*
 * Keeps registrations in a vector in the order they were added, each with a rising id, a guarded
 * observer pointer, a name and a handler. Posting copies the matching handlers out first and
 * checks each id again before calling it, so handlers may add or remove observers while a delivery
 * runs. The destroyed connection made at an observer's first registration calls forget, which also
 * sweeps out entries whose observer pointer has gone null.
 */
#include "platform/NotificationCenter.h"

#include "platform/InstanceSlot.h"

#include <algorithm>

namespace lantu {

NotificationCenter* NotificationCenter::defaultCenter()
{
    static InstanceSlot<NotificationCenter> center(SharedServices::Tier::Notifications);
    return center.get();
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler)
{
    if (!observer || !handler)
        return;
    // Only the first registration of an observer connects to destroyed; one observer may register
    // several times, even under one name, and each registration is called.
    const bool known = std::any_of(m_registrations.begin(), m_registrations.end(),
        [observer](const Registration& r) { return r.observer == observer; });
    if (!known)
        connect(observer, &QObject::destroyed, this, [this, observer] { forget(observer); });
    m_registrations.push_back({ m_nextId++, observer, name, std::move(handler) });
}

void NotificationCenter::removeObserver(QObject* observer)
{
    forget(observer);
    if (observer)
        disconnect(observer, &QObject::destroyed, this, nullptr);
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name)
{
    std::erase_if(m_registrations, [&](const Registration& r) { return r.observer == observer && r.name == name; });
}

void NotificationCenter::postNotificationName(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    const Notification notification { name, object, userInfo };
    // Handlers are copied with their ids because a handler may add or erase registrations, which
    // would invalidate iteration over m_registrations.
    std::vector<std::pair<quint64, Handler>> targets;
    for (const Registration& r : m_registrations) {
        if (r.name == name && r.observer)
            targets.emplace_back(r.id, r.handler);
    }
    for (const auto& [id, handler] : targets) {
        // A registration removed or destroyed by an earlier handler in this delivery is skipped:
        // if A's handler removes B, B is not called.
        if (isRegistered(id))
            handler(notification);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    // Entries whose observer has gone but are not yet swept are not counted.
    return static_cast<int>(std::count_if(m_registrations.begin(), m_registrations.end(),
        [&](const Registration& r) { return r.name == name && r.observer; }));
}

bool NotificationCenter::isRegistered(quint64 id) const
{
    return std::any_of(m_registrations.begin(), m_registrations.end(),
        [id](const Registration& r) { return r.id == id && r.observer; });
}

void NotificationCenter::forget(const QObject* observer)
{
    std::erase_if(m_registrations, [observer](const Registration& r) { return r.observer == observer || !r.observer; });
}

} // namespace lantu
