// Feeds arbitrary bytes to the contacts reader, as an address book file from another program would come,
// and checks what the reader promises of every person: a record id of its own in 1 … 2^31 − 1, names
// without control characters or surrounding blanks, and no empty number.
#include "platform/VCardReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QBuffer>
#include <QSet>

#include <cstdint>

using namespace lantu;

namespace {

void checkName(const QString& name)
{
    check(name == name.trimmed());
    for (const QChar c : name)
        check(c.category() != QChar::Other_Control);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSet<qint32> ids;
    for (const AddressBookPerson& person : VCardReader::read(&buffer)) {
        check(person.recordID > 0);
        check(!ids.contains(person.recordID));
        ids.insert(person.recordID);
        checkName(person.compositeName);
        checkName(person.firstName);
        checkName(person.lastName);
        for (const QString& phone : person.phones)
            check(!phone.isEmpty());
    }
    return 0;
}
