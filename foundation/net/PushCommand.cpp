#include "foundation/net/PushCommand.h"

#include "foundation/net/ServiceCommand.h"

namespace lantu {

PushCommand pushCommandOf(const QVariantMap& message)
{
    // Both channels carry the number under the same key with the same rules.
    return static_cast<PushCommand>(commandNumber(commandOf(message)));
}

} // namespace lantu
