/*
 * Turns address-book people into the invitation list and searches it. load keeps people that have
 * a mobile number, names them, and sorts them into the buckets of a ContactSectionIndex. It then
 * flattens the buckets into m_listContent, with each contact's search key at the same position in
 * m_keys. filterContentForSearchText reads those keys to fill m_filtered, which load empties.
 */
#include "promo/ContactList.h"

#include "foundation/CnHelper.h"
#include "platform/Localization.h"
#include "promo/ContactSectionIndex.h"
#include "promo/TKUtilities.h"

#include <vector>

namespace lantu {

QString ContactList::noNameText()
{
    return Localization::text("没有名字");
}

QString ContactList::nameOf(const AddressBookPerson& person)
{
    if (!person.compositeName.isEmpty())
        return person.compositeName;
    // Both names empty gives an empty name, which displayName later shows as the no-name text.
    if (person.firstName.isEmpty() || person.lastName.isEmpty())
        return person.firstName.isEmpty() ? person.lastName : person.firstName;
    return person.firstName + QLatin1Char(' ') + person.lastName;
}

QString ContactList::mobileOf(const QStringList& phones)
{
    QString mobile;
    // No early exit: each passing number replaces the one before, so with two passing numbers the
    // second is kept, in its cleaned form.
    for (const QString& phone : phones) {
        const QString cleaned = TKUtilities::telephoneWithReformat(phone);
        if (CnHelper::verifyMobile(cleaned))
            mobile = cleaned;
    }
    return mobile;
}

QString ContactList::displayName(const TKAddressBook& contact)
{
    // A name of spaces alone also counts as missing.
    return contact.name.trimmed().isEmpty() ? noNameText() : contact.name;
}

// Case folded, with the marks of decomposed letters dropped: "Ábc" and "abc" give the same key.
QString ContactList::searchKey(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    // Decomposition splits "Á" into "A" and a combining accent; the accent is a non-spacing mark
    // and is dropped, and case folding turns "A" into "a".
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            key.append(c.toCaseFolded());
    }
    return key;
}

bool ContactList::matches(const QString& name, const QString& searchText)
{
    return searchText.isEmpty() || searchKey(name).startsWith(searchKey(searchText));
}

void ContactList::load(const QList<AddressBookPerson>& people, const QString& localeName)
{
    const ContactSectionIndex index(localeName);
    // Sized past the last title, so any section number sectionForName returns indexes a bucket.
    std::vector<QList<TKAddressBook>> buckets(size_t(index.titles().size()) + 1);
    for (const AddressBookPerson& person : people) {
        TKAddressBook contact;
        contact.mobile = mobileOf(person.phones);
        if (contact.mobile.isEmpty())
            continue;
        contact.recordID = person.recordID;
        contact.name = nameOf(person);
        contact.sectionNumber = index.sectionForName(contact.name);
        // Appending keeps book order inside each section.
        buckets[contact.sectionNumber].append(contact);
    }
    // m_keys must stay parallel to m_listContent, since the filter reads both by the same index.
    m_listContent.clear();
    m_keys.clear();
    for (const QList<TKAddressBook>& bucket : buckets) {
        for (const TKAddressBook& contact : bucket) {
            m_listContent.append(contact);
            m_keys.append(searchKey(contact.name));
        }
    }
    m_filtered.clear();
}

void ContactList::filterContentForSearchText(const QString& searchText)
{
    m_filtered.clear();
    const QString key = searchKey(searchText);
    for (qsizetype i = 0; i < m_listContent.size(); ++i) {
        // An empty key, also from a text made only of marks, matches every contact.
        if (key.isEmpty() || m_keys.at(i).startsWith(key))
            m_filtered.append(m_listContent.at(i));
    }
}

} // namespace lantu
