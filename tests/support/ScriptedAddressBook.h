#pragma once

#include "platform/AddressBook.h"

namespace lantu {

// An address book whose people and answer a test sets. The answer comes through the scheduler (a test's
// manual clock runs it with advance(0)), as a real book answers later. Installs itself as the shared
// book while it lives.
class ScriptedAddressBook final : public AddressBook
{
public:
    ScriptedAddressBook();
    ~ScriptedAddressBook() override;

    void setPeople(const QList<AddressBookPerson>& people) { m_people = people; }
    void setGranted(bool granted) { m_granted = granted; }
    int accessRequests() const { return m_requests; }

    void requestAccess(QObject* context, AccessHandler handler) override;
    QList<AddressBookPerson> people() const override { return m_granted ? m_people : QList<AddressBookPerson>(); }

private:
    QList<AddressBookPerson> m_people;
    bool m_granted = true;
    int m_requests = 0;
};

} // namespace lantu
