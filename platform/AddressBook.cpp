/*
 * Serves the shared address book from a function-local slot. The slot is built on first call with
 * the Device tier and a factory that makes a VCardAddressBook. setSharedInstance replaces the book
 * in the slot.
 */
#include "platform/AddressBook.h"

#include "platform/InstanceSlot.h"
#include "platform/VCardAddressBook.h"

namespace lantu {

namespace {

InstanceSlot<AddressBook>& slot()
{
    static InstanceSlot<AddressBook> instance(
        SharedServices::Tier::Device, [] { return std::make_unique<VCardAddressBook>(); });
    return instance;
}

} // namespace

AddressBook* AddressBook::sharedInstance()
{
    return slot().get();
}

void AddressBook::setSharedInstance(AddressBook* book)
{
    slot().set(book);
}

} // namespace lantu
