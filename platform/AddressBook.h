#pragma once

#include "platform/AddressBookPerson.h"

#include <QList>
#include <QObject>

#include <functional>

namespace lantu {

// The passenger's address book. Access is asked for first and answered later through a call-back on the
// main thread (never while the asker waits); only then are the people read. The desktop book reads the
// vCard file named by the setting `addressbook/file`, and no file named means the passenger refused
// access. Tests install a scripted book with setSharedInstance(). Main thread only.
class AddressBook
{
public:
    using AccessHandler = std::function<void(bool granted)>;

    static inline const QString kFileKey = QStringLiteral("addressbook/file");

    virtual ~AddressBook() = default;
    Q_DISABLE_COPY_MOVE(AddressBook)

    static AddressBook* sharedInstance();
    static void setSharedInstance(AddressBook* book);

    // The handler runs once, in a later turn of the event loop, unless the context is destroyed first.
    virtual void requestAccess(QObject* context, AccessHandler handler) = 0;
    // Every person in the book's order; empty without access.
    virtual QList<AddressBookPerson> people() const = 0;

protected:
    AddressBook() = default;
};

} // namespace lantu
