#pragma once

#include "platform/LocalNotifications.h"

#include <QObject>

namespace lantu {

// Local notifications as desktop notifications (org.freedesktop.Notifications over the session bus):
// the app's name as the summary, the alert text as the body and the action text as the default action.
// Cancelling closes the ones still up. Without a session bus or a notification service nothing is shown
// and nothing is reported beyond a debug line. The sound of a notification is the desktop's own.
class FreedesktopNotifications final : public LocalNotifications
{
public:
    FreedesktopNotifications() = default;

protected:
    void show(const LocalNotification& notification) override;
    void withdrawAll() override;

private:
    QObject m_context;
    QList<quint32> m_shown;
    // Moves on at every cancel, so a notification whose id arrives after it is closed at once.
    quint64 m_generation = 0;
};

} // namespace lantu
