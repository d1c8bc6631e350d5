/*
 * Relays the engine's success or failure callback to the Outcome with the asker's lookup number,
 * passing nothing on failure, and then disposes of itself.
 */
#include "ride/PickUpWebAsker.h"

namespace lantu {

PickUpWebAsker::PickUpWebAsker(quint64 lookup, Outcome outcome, QObject* parent)
    : QObject(parent)
    , m_lookup(lookup)
    , m_outcome(std::move(outcome))
{
}

void PickUpWebAsker::cnNetworkEngineGdResultDataSuccess(CnNetworkEngine*, const QVariant& result)
{
    finish(result);
}

void PickUpWebAsker::cnNetworkEngineGdResultDataFailed(CnNetworkEngine*, const QVariant&)
{
    finish(std::nullopt);
}

void PickUpWebAsker::finish(const std::optional<QVariant>& answer)
{
    // Deletion is deferred to the event loop, so the object and m_outcome stay valid while the
    // callback runs.
    deleteLater();
    if (m_outcome)
        m_outcome(m_lookup, answer);
}

} // namespace lantu
