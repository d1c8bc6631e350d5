/*
 * Holds the process-wide Keychain in a keychain-tier InstanceSlot; unless a test installs its own,
 * the first instance() builds a QueuedKeychain over a shared QtKeychainStore.
 */
#include "platform/Keychain.h"

#include "platform/InstanceSlot.h"
#include "platform/QtKeychainStore.h"
#include "platform/QueuedKeychain.h"

namespace lantu {

namespace {

InstanceSlot<Keychain>& slot()
{
    static InstanceSlot<Keychain> instance(SharedServices::Tier::Keychain,
        [] { return std::make_unique<QueuedKeychain>(std::make_shared<QtKeychainStore>()); });
    return instance;
}

} // namespace

Keychain* Keychain::instance()
{
    return slot().get();
}

void Keychain::setInstance(Keychain* keychain)
{
    slot().set(keychain);
}

} // namespace lantu
