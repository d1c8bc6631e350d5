/*
 * Logs each call as "kit: call" and keeps it, in order, for calls().
 */
#include "platform/KitStandIn.h"

#include "platform/Logging.h"

namespace lantu {

void KitStandIn::record(const QString& call)
{
    qCInfo(lcKits).noquote() << m_kit + QStringLiteral(": ") + call;
    m_calls.append(call);
}

} // namespace lantu
