#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace lantu {

// One contact of the address book as its reader found it: the display name, the given and family names,
// the phone numbers in the order the book lists them, and a record id that stays the same while the
// contact is unchanged. Empty texts mean the book gave none.
struct AddressBookPerson
{
    qint32 recordID = 0;
    QString compositeName;
    QString firstName;
    QString lastName;
    QStringList phones;
};

} // namespace lantu
