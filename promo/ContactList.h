#pragma once

#include "platform/AddressBookPerson.h"
#include "promo/TKAddressBook.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lantu {

// The invitation screen's list without a screen: which contacts of the address book are listed (those
// with a Chinese mobile number, the last such number of each), their order (by the locale's alphabetic
// index, book order within a section), the name a row shows, and the search by name (a prefix, compared
// without regard to letter case and diacritics). Owned by the screen; main thread.
class ContactList final
{
public:
    ContactList() = default;
    Q_DISABLE_COPY_MOVE(ContactList)

    // The row's name for a contact without one.
    static QString noNameText();
    // The composite name, else the given and family names joined by a space (either alone when the other
    // is missing).
    static QString nameOf(const AddressBookPerson& person);
    // The last number that, cleaned of "-", " ", "(" and ")", passes as a Chinese mobile number; empty
    // when none does.
    static QString mobileOf(const QStringList& phones);
    static QString displayName(const TKAddressBook& contact);
    // Whether the name begins with the search text, ignoring letter case and diacritics; an empty text
    // matches every contact.
    static bool matches(const QString& name, const QString& searchText);

    // Replaces the list with the people of the book that have a mobile number.
    void load(const QList<AddressBookPerson>& people, const QString& localeName);
    const QList<TKAddressBook>& listContent() const { return m_listContent; }
    const QList<TKAddressBook>& filteredListContent() const { return m_filtered; }
    void filterContentForSearchText(const QString& searchText);

private:
    static QString searchKey(const QString& text);

    QList<TKAddressBook> m_listContent;
    QStringList m_keys;
    QList<TKAddressBook> m_filtered;
};

} // namespace lantu
