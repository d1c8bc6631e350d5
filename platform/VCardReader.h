#pragma once

#include "platform/AddressBookPerson.h"

#include <QByteArray>
#include <QList>
#include <QSet>

class QIODevice;

namespace lantu {

// Reads the people of a vCard stream (versions 2.1, 3.0 and 4.0) line by line: folded lines, quoted-printable
// values, "tel:" addresses and a last card without END are understood. Only the display name (FN), the
// structured name (N), the numbers (TEL) and the identity (UID) are kept; every other property, photos
// included, is skipped without being held in memory. Control characters are taken out of names.
//
// A record id comes from the card's UID, or else from its names and numbers, hashed into 1 … 2^31 − 1, so
// an unchanged contact keeps its id when others are added or removed; on a collision the next free value
// is taken. Names and numbers are never logged. Not shared; any thread.
class VCardReader final
{
public:
    VCardReader() = default;
    Q_DISABLE_COPY_MOVE(VCardReader)

    static QList<AddressBookPerson> read(QIODevice* device);

    // One physical line without its line end. Cards end up in people().
    void addLine(const QByteArray& line);
    void finish();
    const QList<AddressBookPerson>& people() const { return m_people; }

    static qint32 recordIdFor(const QByteArray& identity);

private:
    struct Card
    {
        AddressBookPerson person;
        QByteArray uid;
    };

    void takeLogicalLine();
    void takeProperty(const QByteArray& name, const QList<QByteArray>& params, const QByteArray& rawValue);
    void endCard();
    qint32 freeRecordId(qint32 id);

    QByteArray m_logical;
    bool m_logicalKept = false;
    bool m_softBreak = false;
    bool m_inCard = false;
    Card m_card;
    QList<AddressBookPerson> m_people;
    QSet<qint32> m_usedIds;
};

} // namespace lantu
