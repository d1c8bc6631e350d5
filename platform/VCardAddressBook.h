#pragma once

#include "platform/AddressBook.h"

#include <QString>

namespace lantu {

// The desktop's address book: a vCard file (versions 2.1, 3.0 and 4.0) whose path is the setting
// `addressbook/file`, read again each time the people are asked for. An empty setting is a refused access;
// a named file that cannot be read is a granted access to an empty book. The default shared book.
class VCardAddressBook final : public AddressBook
{
public:
    VCardAddressBook() = default;

    void requestAccess(QObject* context, AccessHandler handler) override;
    QList<AddressBookPerson> people() const override;

private:
    static QString filePath();
};

} // namespace lantu
