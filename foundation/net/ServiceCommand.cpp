/*
 * Reads the command number of a message into ServiceCommand, with 0 for anything unusable.
 */
#include "foundation/net/ServiceCommand.h"

#include <limits>

namespace lantu {

ServiceCommand commandOf(const QVariantMap& message)
{
    bool isNumber = false;
    const qlonglong number = message.value(QStringLiteral("cmd")).toLongLong(&isNumber);
    // Out-of-range numbers give 0 rather than being cut down to a wrong int.
    if (!isNumber || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return ServiceCommand {};
    return static_cast<ServiceCommand>(number);
}

} // namespace lantu
