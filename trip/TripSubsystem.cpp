/*
 * Builds an order's conversation screen and sets its history row, order id and new-room flag
 * before returning it; the history screen comes back null.
 */
#include "trip/TripSubsystem.h"

#include "trip/ChatMainViewController.h"

namespace lantu {

BaseViewController* TripSubsystem::makeChatMainViewController(
    const std::shared_ptr<HistroyList>& row, const QString& orderId, bool isNewRoom)
{
    auto* chat = new ChatMainViewController;
    chat->setHistroyListItem(row);
    chat->setOrderId(orderId);
    chat->setIsNewRoom(isNewRoom);
    return chat;
}

BaseViewController* TripSubsystem::makeHistoryViewController()
{
    // Returns null instead of a screen, so callers must check the result before using it.
    return nullptr;
}

} // namespace lantu
