#pragma once

#include "app/TripServices.h"

#include <QtGlobal>

namespace lantu {

// The trip subsystem's screens for the application core: the conversation of an order and the order
// history. Made by the program and kept for the whole run; main thread only.
class TripSubsystem final : public TripServices
{
public:
    TripSubsystem() = default;
    Q_DISABLE_COPY_MOVE(TripSubsystem)

    BaseViewController* makeChatMainViewController(
        const std::shared_ptr<HistroyList>& row, const QString& orderId, bool isNewRoom) override;
    BaseViewController* makeHistoryViewController() override;
};

} // namespace lantu
