#pragma once

#include "promo/TKAddressBook.h"

#include <QAbstractListModel>
#include <QList>

namespace lantu {

// The rows of the contact list: the full list or the search results, whichever the screen shows. The
// contacts are copied in (cheaply: their texts are shared). Owned by the invitation screen; main thread.
class ContactTableModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ContactTableModel(QObject* parent = nullptr);

    void setContacts(const QList<TKAddressBook>& contacts);
    const TKAddressBook* contactAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<TKAddressBook> m_contacts;
};

} // namespace lantu
