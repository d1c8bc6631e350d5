/*
 * Records the notification types asked for, hands a token given from outside to listeners through
 * a signal, formats a token as text, and keeps the process-wide instance in a device-tier slot.
 */
#include "platform/RemoteNotifications.h"

#include "platform/InstanceSlot.h"
#include "platform/Logging.h"

namespace lantu {

namespace {

InstanceSlot<RemoteNotifications>& slot()
{
    static InstanceSlot<RemoteNotifications> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

void RemoteNotifications::registerForRemoteNotificationTypes(Types types)
{
    m_types = types;
    qCInfo(lcApplication) << "no push service on the desktop: no device token will come";
}

void RemoteNotifications::deliverDeviceToken(const QByteArray& token)
{
    Q_EMIT didRegisterForRemoteNotificationsWithDeviceToken(token);
}

QString RemoteNotifications::tokenDescription(const QByteArray& token)
{
    QString text = QStringLiteral("<");
    // Steps four bytes at a time and the last group may be shorter: six bytes 0a1b2c3d4e5f give
    // "<0a1b2c3d 4e5f>", and an empty token gives "<>".
    for (qsizetype i = 0; i < token.size(); i += 4) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(token.mid(i, 4).toHex());
    }
    return text + QLatin1Char('>');
}

RemoteNotifications* RemoteNotifications::instance()
{
    return slot().get();
}

void RemoteNotifications::setInstance(RemoteNotifications* notifications)
{
    slot().set(notifications);
}

} // namespace lantu
