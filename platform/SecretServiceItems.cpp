/*
 * Searches the Secret Service over D-Bus for items that carry the entry's server and user
 * attributes, and turns the reply into a Found value that is passed to the callback once the
 * asynchronous call ends. A failed search counts as another keyring only when the service is
 * unknown and a KWallet daemon is registered on the session bus.
 */
#include "platform/SecretServiceItems.h"

#include "platform/Logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>

namespace lantu {

namespace {

using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

// KDE's wallet, which QtKeychain uses where there is no Secret Service.
bool otherKeyringOnBus()
{
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus
        && (bus->isServiceRegistered(QStringLiteral("org.kde.kwalletd6"))
            || bus->isServiceRegistered(QStringLiteral("org.kde.kwalletd5")));
}

SecretServiceItems::Found foundOf(const QDBusPendingReply<Paths, Paths>& reply)
{
    using Found = SecretServiceItems::Found;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        if (type == QDBusError::ServiceUnknown && otherKeyringOnBus())
            return Found::OtherKeyring;
        qCWarning(lcKeychain) << "the Secret Service did not answer a search:" << reply.error().message();
        return Found::Unknown;
    }
    // SearchItems answers the unlocked paths first and the locked paths second. Any locked item
    // makes the answer Locked, even when unlocked items were found as well.
    if (!reply.argumentAt<1>().isEmpty())
        return Found::Locked;
    return reply.argumentAt<0>().isEmpty() ? Found::Nothing : Found::Unlocked;
}

} // namespace

void SecretServiceItems::find(const QString& service, const QString& account, std::function<void(Found)> done)
{
    // The D-Bus type of the attribute map is registered once, before the first message carries it.
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered)
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        Attributes { { QStringLiteral("server"), service }, { QStringLiteral("user"), account } });
    // The watcher has no parent; its own finished handler frees it with deleteLater once the reply
    // has been handed to done.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [done = std::move(done)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            done(foundOf(*finished));
        });
}

} // namespace lantu
