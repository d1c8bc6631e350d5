/*
 * Gives a Qt list view a flat list of contacts; setContacts replaces it all at once, and contactAt
 * is the bounds-checked access that data and the row drawer share.
 */
#include "promo/ContactTableModel.h"

#include "promo/ContactList.h"

namespace lantu {

ContactTableModel::ContactTableModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ContactTableModel::setContacts(const QList<TKAddressBook>& contacts)
{
    // A reset makes attached views drop every old row before the new list is read.
    beginResetModel();
    m_contacts = contacts;
    endResetModel();
}

const TKAddressBook* ContactTableModel::contactAt(int row) const
{
    return row >= 0 && row < m_contacts.size() ? &m_contacts.at(row) : nullptr;
}

int ContactTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: valid parents have no children.
    return parent.isValid() ? 0 : int(m_contacts.size());
}

QVariant ContactTableModel::data(const QModelIndex& index, int role) const
{
    const TKAddressBook* contact = contactAt(index.row());
    if (!contact || role != Qt::DisplayRole)
        return {};
    return ContactList::displayName(*contact);
}

} // namespace lantu
