/*
 * Shows each local notification through an asynchronous Notify call on the session bus and keeps
 * the id the service answers with, so withdrawAll() can close it later. A generation counter
 * shared by both methods makes an id that arrives after a cancel close its notification at once
 * instead of being kept. Reply watchers are parented to m_context, so they end with this object.
 */
#include "platform/FreedesktopNotifications.h"

#include "platform/Localization.h"
#include "platform/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace lantu {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

void close(quint32 id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    // NoBlock sends the close without waiting for or reading a reply.
    QDBusConnection::sessionBus().call(message, QDBus::NoBlock);
}

} // namespace

void FreedesktopNotifications::show(const LocalNotification& notification)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage message = call(QStringLiteral("Notify"));
    const QStringList actions { QStringLiteral("default"), notification.alertAction };
    const QVariantMap hints { { QStringLiteral("category"), QStringLiteral("im.received") } };
    // Notify's arguments in order: app name, replaces-id 0 for a new notification, no icon,
    // summary, body, actions as key/label pairs, hints and an expiry of -1 for the server's
    // default.
    message << QStringLiteral("lantu") << quint32(0) << QString() << Localization::text("岚途打车")
            << notification.alertBody << actions << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), &m_context);
    // Captured now, so a withdrawAll() that runs before the reply makes the two numbers differ.
    const quint64 generation = m_generation;
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &m_context, [this, generation](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<quint32> reply = *done;
            if (reply.isError())
                qCDebug(lcApplication) << "no desktop notifications:" << reply.error().name();
            else if (generation != m_generation)
                close(reply.value()); // cancelled while it was on its way
            else
                m_shown.append(reply.value());
        });
}

void FreedesktopNotifications::withdrawAll()
{
    for (const quint32 id : std::as_const(m_shown))
        close(id);
    m_shown.clear();
    ++m_generation;
}

} // namespace lantu
