/*
 * Puts a keyring prompter on the session bus that counts each prompt begun and answers none.
 * Registering exports every slot under the prompter's object path and then claims the bus name;
 * leaving gives up the name first and then the object.
 */
#include "tests/support/SilentPrompter.h"

#include <QDBusConnection>

namespace lantu {

bool SilentPrompter::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The && stops early, so when the object path cannot be registered the bus name is never
    // claimed.
    return bus.registerObject(QStringLiteral("/org/gnome/keyring/Prompter"), this, QDBusConnection::ExportAllSlots)
        && bus.registerService(QString::fromLatin1(kBusName));
}

void SilentPrompter::leaveBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kBusName));
    bus.unregisterObject(QStringLiteral("/org/gnome/keyring/Prompter"));
}

// Only the count changes here: nothing is called back, so the daemon's prompt stays open until the
// prompter leaves the bus.
void SilentPrompter::BeginPrompting(const QDBusObjectPath& callback)
{
    Q_UNUSED(callback)
    ++m_prompts;
}

void SilentPrompter::PerformPrompt(
    const QDBusObjectPath& callback, const QString& type, const QVariantMap& properties, const QString& exchange)
{
    Q_UNUSED(callback)
    Q_UNUSED(type)
    Q_UNUSED(properties)
    Q_UNUSED(exchange)
}

void SilentPrompter::StopPrompting(const QDBusObjectPath& callback)
{
    Q_UNUSED(callback)
}

} // namespace lantu
