#pragma once

#include "app/TripServices.h"

namespace lantu {

// The trip subsystem's answers to the application core: the conversation of an order. The history list is
// not built yet, so it opens nothing. Made by the program and handed to the application object.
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
