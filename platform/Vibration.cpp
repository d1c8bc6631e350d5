/*
 * instance() and setInstance() read and write one function-local InstanceSlot of the device tier,
 * created on first call.
 */
#include "platform/Vibration.h"

#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<Vibration>& slot()
{
    static InstanceSlot<Vibration> instance(SharedServices::Tier::Device);
    return instance;
}

} // namespace

Vibration* Vibration::instance()
{
    return slot().get();
}

void Vibration::setInstance(Vibration* vibration)
{
    slot().set(vibration);
}

} // namespace lantu
