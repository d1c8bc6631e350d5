/*
 * Keeps the idle-timer flag and passes each real change to apply(); setting the value it already
 * holds does nothing, so a subclass sees only changes. The shared instance defaults to a
 * device-tier ScreenSaverIdleTimer.
 */
#include "platform/IdleTimer.h"

#include "platform/InstanceSlot.h"
#include "platform/ScreenSaverIdleTimer.h"

namespace lantu {

namespace {

InstanceSlot<IdleTimer>& slot()
{
    static InstanceSlot<IdleTimer> instance(
        SharedServices::Tier::Device, [] { return std::make_unique<ScreenSaverIdleTimer>(); });
    return instance;
}

} // namespace

void IdleTimer::setIdleTimerDisabled(bool disabled)
{
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    apply(disabled);
}

IdleTimer* IdleTimer::instance()
{
    return slot().get();
}

void IdleTimer::setInstance(IdleTimer* timer)
{
    slot().set(timer);
}

} // namespace lantu
