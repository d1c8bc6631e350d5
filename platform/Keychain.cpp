#include "Keychain.h"

#include "InstanceSlot.h"
#include "QtKeychainStore.h"

namespace {

InstanceSlot<Keychain>& slot()
{
    static InstanceSlot<Keychain> instance([] { return std::make_unique<QtKeychainStore>(); });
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
