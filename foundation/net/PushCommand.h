#pragma once

#include <QVariantMap>

namespace lantu {

// The kinds of message on the push channel ("cmd"), named once: the client's authentication, heartbeat and
// acknowledgement, and the events the service pushes.
enum class PushCommand : int {
    Authenticate = 1,
    HeartbeatInterval = 2,
    Heartbeat = 7,
    Acknowledge = 10,
    OrderAccepted = 8003,
    DriverMessage = 8006,
    SystemMessage = 8010,
    OrderClosed = 8012,
    DriverNearby = 8013,
    AccountStatus = 8020,
};

constexpr int commandNumber(PushCommand command)
{
    return static_cast<int>(command);
}

// The "cmd" of a push message; a missing, non-numeric or out-of-range one reads as 0, which names no kind.
PushCommand pushCommandOf(const QVariantMap& message);

} // namespace lantu
