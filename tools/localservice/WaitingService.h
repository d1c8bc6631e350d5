#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace lantu {

// The local test service's answers to the waiting screen's commands:
//   50305  a tip raised by "price" yuan: the order's new tip; past 50 yuan 3050 with the tip held
//   30002  a cancel: 0 while no driver has the order (which is then dropped), 3003 with the acceptance once
//          one has (without it when told so)
//   50303  nearby drivers: "dripos" of a handful of positions around the asked point and a "dripn"
// Who accepted what comes from the driver through the acceptance look-up. Kept by LocalHttpService; main
// thread only.
class WaitingService final
{
public:
    static constexpr int kMaxTip = 50;
    static constexpr int kNearbyDrivers = 8;
    static constexpr int kReachedDrivers = 37;

    using AcceptanceOf = std::function<std::optional<QVariantMap>(const QString& orderId)>;

    void setAcceptanceOf(AcceptanceOf acceptanceOf) { m_acceptanceOf = std::move(acceptanceOf); }
    // A refused cancel then carries no "result".
    void setBareRefusal(bool bare) { m_bareRefusal = bare; }
    bool isCancelled(const QString& orderId) const { return m_cancelled.contains(orderId); }
    int tipOf(const QString& orderId) const { return m_tips.value(orderId); }

    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request);

private:
    ScriptedReply tipReply(const ReceivedRequest& request);
    ScriptedReply cancelReply(const ReceivedRequest& request);
    static ScriptedReply nearbyReply(const ReceivedRequest& request);

    AcceptanceOf m_acceptanceOf;
    bool m_bareRefusal = false;
    QHash<QString, int> m_tips;
    QSet<QString> m_cancelled;
};

} // namespace lantu
