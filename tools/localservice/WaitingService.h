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
//   50305  a tip raised by "price" yuan: the order's new tip, counted from the tip its publication gave it;
//          past 50 yuan 3050 with the tip held
//   30002  a cancel: 0 while no driver has the order (which is then dropped), 3003 with the acceptance once
//          one has (without it when told so); in a race the driver accepts as the cancel arrives, its push
//          going out a moment before or after the refusal
//   50303  nearby drivers: "dripos" of a handful of positions around the asked point and a "dripn"
// Who accepted what comes from the driver through the acceptance look-up; the orders the nearby-driver query
// names are told to the driver, who may take them. Kept by LocalHttpService; main thread only.
class WaitingService final
{
public:
    static constexpr int kMaxTip = 50;
    static constexpr int kNearbyDrivers = 8;
    static constexpr int kReachedDrivers = 37;
    // How far apart the acceptance's push and the refused cancel go out in a race (Scheduler clock).
    static constexpr int kRaceGapMs = 500;

    // Whether a cancel crosses an acceptance, and which of the two reaches the passenger first.
    enum class Race { Off, PushFirst, RefusalFirst };

    using AcceptanceOf = std::function<std::optional<QVariantMap>(const QString& orderId)>;
    // The driver takes the order now and pushes the acceptance after the delay given; answers its result.
    using AcceptNow = std::function<QVariantMap(const QString& orderId, int pushDelayMs)>;
    using OrderHeardOf = std::function<void(const QString& orderId)>;

    void setAcceptanceOf(AcceptanceOf acceptanceOf) { m_acceptanceOf = std::move(acceptanceOf); }
    void setAcceptNow(AcceptNow acceptNow) { m_acceptNow = std::move(acceptNow); }
    void setOrderHeardOf(OrderHeardOf heardOf) { m_heardOf = std::move(heardOf); }
    // A refused cancel then carries an empty "result" instead of the acceptance.
    void setBareRefusal(bool bare) { m_bareRefusal = bare; }
    bool bareRefusal() const { return m_bareRefusal; }
    void setRace(Race race) { m_race = race; }
    Race race() const { return m_race; }
    bool isCancelled(const QString& orderId) const { return m_cancelled.contains(orderId); }
    // Keeps the tip a publication (30001, 30015) offered, its "price", for the order its reply hands out.
    void notePublication(const ReceivedRequest& request, const ScriptedReply& reply);
    // The tip the order was published with plus its raises; for an order this start of the service did not
    // publish (one of an earlier start), the raises it was sent.
    int tipOf(const QString& orderId) const { return m_tips.value(orderId); }

    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request);

private:
    ScriptedReply tipReply(const ReceivedRequest& request);
    ScriptedReply cancelReply(const ReceivedRequest& request);
    static ScriptedReply nearbyReply(const ReceivedRequest& request);

    AcceptanceOf m_acceptanceOf;
    AcceptNow m_acceptNow;
    OrderHeardOf m_heardOf;
    bool m_bareRefusal = false;
    Race m_race = Race::Off;
    QHash<QString, int> m_tips;
    QSet<QString> m_cancelled;
};

} // namespace lantu
