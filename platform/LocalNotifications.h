#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace lantu {

// A notice the app raises itself while it is in the background (the phone's local notification): its
// text, the sound to go with it and the text of its action button.
struct LocalNotification
{
    QString alertBody;
    QString soundName;
    QString alertAction;
};

// Delivers local notifications. This base keeps what was presented since the last cancel and shows
// nothing (what tests install); the process's default, FreedesktopNotifications, also shows each one as a
// desktop notification. Main thread only.
class LocalNotifications
{
public:
    LocalNotifications() = default;
    virtual ~LocalNotifications() = default;
    Q_DISABLE_COPY_MOVE(LocalNotifications)

    // Delivered at once, as a notification without a fire date is.
    void presentLocalNotificationNow(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    const QList<LocalNotification>& presented() const { return m_presented; }

    static LocalNotifications* instance();
    static void setInstance(LocalNotifications* notifications);

protected:
    virtual void show(const LocalNotification&) { }
    virtual void withdrawAll() { }

private:
    QList<LocalNotification> m_presented;
};

} // namespace lantu
