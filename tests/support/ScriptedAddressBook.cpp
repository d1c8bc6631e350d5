/*
 * Becomes the shared address book for its whole lifetime and answers access requests later through
 * the scheduler, never from inside the call itself.
 */
#include "tests/support/ScriptedAddressBook.h"

#include "platform/Scheduler.h"

namespace lantu {

ScriptedAddressBook::ScriptedAddressBook()
{
    AddressBook::setSharedInstance(this);
}

ScriptedAddressBook::~ScriptedAddressBook()
{
    AddressBook::setSharedInstance(nullptr);
}

void ScriptedAddressBook::requestAccess(QObject* context, AccessHandler handler)
{
    ++m_requests;
    // The granted value is captured at request time, so a later change to it does not affect an
    // answer that is already pending.
    Scheduler::instance()->singleShot(
        0, context, [handler = std::move(handler), granted = m_granted] { handler(granted); });
}

} // namespace lantu
