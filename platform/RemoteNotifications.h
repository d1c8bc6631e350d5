#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace lantu {

// Registration for pushed notifications and the device token that names this installation to a push
// service. The desktop has no such service: registering records the types asked for and no token ever
// comes, which the app treats like a phone whose registration has not answered. A test (or a future push
// service) hands a token in with deliverDeviceToken(). Main thread only.
class RemoteNotifications : public QObject
{
    Q_OBJECT
public:
    enum Type { TypeBadge = 1, TypeSound = 2, TypeAlert = 4 };
    Q_DECLARE_FLAGS(Types, Type)

    RemoteNotifications() = default;
    ~RemoteNotifications() override = default;
    Q_DISABLE_COPY_MOVE(RemoteNotifications)

    void registerForRemoteNotificationTypes(Types types);
    Types registeredTypes() const { return m_types; }

    void deliverDeviceToken(const QByteArray& token);

    // The token's text as the phone writes a data object: lower-case hexadecimal digits in groups of four
    // bytes, separated by blanks, between angle brackets ("<0a1b2c3d 4e5f6071>").
    static QString tokenDescription(const QByteArray& token);

    static RemoteNotifications* instance();
    static void setInstance(RemoteNotifications* notifications);

Q_SIGNALS:
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token);

private:
    Types m_types;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RemoteNotifications::Types)

} // namespace lantu
