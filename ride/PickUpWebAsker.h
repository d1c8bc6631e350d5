#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

namespace lantu {

// The asker of one request to the reverse-geocoding web service on behalf of a pick-up lookup: it hands the
// outcome on with the number of the lookup, so that PickUpResolution can tell an answer of an earlier
// lookup. The home screen makes one per request as its child and hands it the request to own; it deletes
// itself after the outcome. Main thread only.
class PickUpWebAsker final : public QObject, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    // The service's parsed answer, or nothing when the request failed.
    using Outcome = std::function<void(quint64 lookup, const std::optional<QVariant>& answer)>;

    PickUpWebAsker(quint64 lookup, Outcome outcome, QObject* parent);
    Q_DISABLE_COPY_MOVE(PickUpWebAsker)

    quint64 lookup() const { return m_lookup; }

    void cnNetworkEngineGdResultDataSuccess(CnNetworkEngine* engine, const QVariant& result) override;
    void cnNetworkEngineGdResultDataFailed(CnNetworkEngine* engine, const QVariant& result) override;

private:
    void finish(const std::optional<QVariant>& answer);

    quint64 m_lookup;
    Outcome m_outcome;
};

} // namespace lantu
