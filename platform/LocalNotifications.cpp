/*
 * Keeps the presented list in the base and passes each present or cancel to the virtual show() or
 * withdrawAll(), recording before showing and clearing before withdrawing. The shared instance
 * defaults to a device-tier FreedesktopNotifications.
 */
#include "platform/LocalNotifications.h"

#include "platform/FreedesktopNotifications.h"
#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<LocalNotifications>& slot()
{
    static InstanceSlot<LocalNotifications> instance(
        SharedServices::Tier::Device, [] { return std::make_unique<FreedesktopNotifications>(); });
    return instance;
}

} // namespace

void LocalNotifications::presentLocalNotificationNow(const LocalNotification& notification)
{
    m_presented.append(notification);
    show(notification);
}

void LocalNotifications::cancelAllLocalNotifications()
{
    m_presented.clear();
    withdrawAll();
}

LocalNotifications* LocalNotifications::instance()
{
    return slot().get();
}

void LocalNotifications::setInstance(LocalNotifications* notifications)
{
    slot().set(notifications);
}

} // namespace lantu
