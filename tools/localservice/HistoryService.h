#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QHash>

#include <optional>

namespace lantu {

// The local test service's answers to the history and rating screens:
//   30010  deleting an order on the service, answered with code 0
//   30009  a rating, answered with code 0
// Each of those and 30002 (cancelling an order) can be steered to refuse with a code, with or without a
// text in "msg" and a record in "result" (2001 or 3014 for a deletion, 3011 with its text for a rating, 3002,
// 3003 or 3014 for a cancel), or to hold its reply until the test releases it. Every reply carries the
// whole envelope: "cmd", "code", "msg" and "result". Without steering, 30002 is left to
// whatever else answers it. Kept by LocalHttpService; main thread only.
class HistoryService final
{
public:
    struct Refusal
    {
        qint64 code = 0;
        // An empty "msg" when nothing.
        std::optional<QString> msg;
        // An empty dictionary as "result" when not valid.
        QVariant result;
    };

    HistoryService() = default;

    void setRefusal(ServiceCommand cmd, const std::optional<Refusal>& refusal);
    void setHeld(ServiceCommand cmd, bool held);
    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request) const;

private:
    QHash<ServiceCommand, Refusal> m_refusals;
    QHash<ServiceCommand, bool> m_held;
};

} // namespace lantu
