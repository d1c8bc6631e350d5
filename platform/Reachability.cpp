/*
 * Tells from Qt's network information whether the network can be reached, and keeps the
 * process-wide Reachability in a device-tier slot.
 */
#include "platform/Reachability.h"

#include "platform/InstanceSlot.h"

#include <QNetworkInformation>

namespace lantu {

namespace {

InstanceSlot<Reachability>& slot()
{
    static InstanceSlot<Reachability> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

bool Reachability::isReachable() const
{
    // The static loads the backend on the first call only, so a load that fails is never retried
    // and every later call answers reachable.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!loaded || !information)
        return true;
    // Only Disconnected counts as unreachable; Unknown, Local, Site and Online all answer true.
    return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

Reachability* Reachability::instance()
{
    return slot().get();
}

void Reachability::setInstance(Reachability* reachability)
{
    slot().set(reachability);
}

} // namespace lantu
