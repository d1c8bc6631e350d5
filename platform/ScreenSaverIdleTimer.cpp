/*
 * Holds the session's screen saver off over D-Bus. inhibit() sends an asynchronous Inhibit and
 * keeps the cookie that comes back, and release() sends UnInhibit with that cookie and clears it.
 * The reply handler and its watcher belong to m_context, so a reply that arrives after this object
 * is destroyed runs nothing.
 */
#include "platform/ScreenSaverIdleTimer.h"

#include "platform/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace lantu {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

} // namespace

ScreenSaverIdleTimer::~ScreenSaverIdleTimer()
{
    release();
}

void ScreenSaverIdleTimer::apply(bool disabled)
{
    if (disabled)
        inhibit();
    else
        release();
}

void ScreenSaverIdleTimer::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Nothing is sent while a cookie is held or a request is on its way, so several disables in a
    // row make only one request.
    if (m_cookie != 0 || m_requestPending || !bus.isConnected())
        return;
    QDBusMessage message = call(QStringLiteral("Inhibit"));
    message << QStringLiteral("lantu") << QStringLiteral("push session open");
    m_requestPending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), &m_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        m_requestPending = false;
        const QDBusPendingReply<quint32> reply = *done;
        if (reply.isError()) {
            qCDebug(lcApplication) << "no screen saver to hold off:" << reply.error().name();
            return;
        }
        m_cookie = reply.value();
        // Enabled again while the request was on its way.
        if (!isIdleTimerDisabled())
            release();
    });
}

void ScreenSaverIdleTimer::release()
{
    if (m_cookie == 0)
        return;
    QDBusMessage message = call(QStringLiteral("UnInhibit"));
    message << m_cookie;
    // The cookie is cleared before the call, and the call does not wait for a reply, so an
    // UnInhibit that fails is not retried.
    m_cookie = 0;
    QDBusConnection::sessionBus().call(message, QDBus::NoBlock);
}

} // namespace lantu
