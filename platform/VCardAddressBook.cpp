/*
 * Reads the people of the vCard file named by the `addressbook/file` setting, afresh on each call.
 * Access is granted exactly when that setting is non-empty, and the answer is passed to the
 * scheduler rather than given to the handler directly.
 */
#include "platform/VCardAddressBook.h"

#include "platform/AppSettings.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"
#include "platform/VCardReader.h"

#include <QFile>

namespace lantu {

QString VCardAddressBook::filePath()
{
    return AppSettings::value(kFileKey, QString());
}

void VCardAddressBook::requestAccess(QObject* context, AccessHandler handler)
{
    const bool granted = !filePath().isEmpty();
    // Whether access is granted is fixed at request time and captured by value. The handler is
    // moved into the task, so it runs from the scheduler and not inside this call.
    Scheduler::instance()->singleShot(0, context, [handler = std::move(handler), granted] { handler(granted); });
}

QList<AddressBookPerson> VCardAddressBook::people() const
{
    const QString path = filePath();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAddressBook) << "the address book file cannot be read:" << file.errorString();
        return {};
    }
    return VCardReader::read(&file);
}

} // namespace lantu
