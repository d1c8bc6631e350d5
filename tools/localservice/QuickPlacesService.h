#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QHash>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The local test service's memory of each passenger's places, keyed by the request's "pid":
//   50312  keeps the uploaded pick-up and destination histories ("fromarray", "toarray")
//   50313  answers them back (empty lists before any upload)
//   50314  keeps the uploaded quick-call places ("homecfg", "workarray", "freqarray")
//   50315  answers them back; a passenger who never uploaded any gets a home and a work place in the
//          service's city, so the quick call works on a fresh machine
// Kept by LocalHttpService; main thread only.
class QuickPlacesService final
{
public:
    QuickPlacesService() = default;
    Q_DISABLE_COPY_MOVE(QuickPlacesService)

    std::optional<ScriptedReply> reply(const ReceivedRequest& request);
    // The places a new passenger starts with.
    static QVariantMap defaultQuickPlaces();

private:
    QHash<QString, QVariantMap> m_histories;
    QHash<QString, QVariantMap> m_quickPlaces;
};

} // namespace lantu
