#pragma once

#include "promo/TKAddressBook.h"

namespace lantu {

// What a contact row asks of its screen when its check mark is toggled.
class ContactTableCellDelegate
{
public:
    virtual ~ContactTableCellDelegate() = default;

    virtual void selectContactWithPerson(const TKAddressBook& person) = 0;
    virtual void deselectContactWithPerson(const TKAddressBook& person) = 0;

protected:
    ContactTableCellDelegate() = default;
};

} // namespace lantu
