#pragma once

#include <QString>
#include <QtGlobal>

namespace lantu {

// One listed contact of the invitation screen: its record id in the address book, its display name (may
// be empty), its cleaned mobile number and its index section. A plain value.
struct TKAddressBook
{
    qint32 recordID = 0;
    QString name;
    QString mobile;
    quint32 sectionNumber = 0;
};

} // namespace lantu
