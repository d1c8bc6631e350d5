// The order outcomes that the waiting, conversation and rating screens post, and the screens they lead to.

#include "app/AppDelegate.h"

#include "app/Logging.h"
#include "app/OrderDelegate.h"
#include "app/OrderScreen.h"
#include "app/TripServices.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/views/NavigationController.h"

namespace lantu {

// The screen on top of the home navigation may offer to publish the expired request again.
void AppDelegate::orderDidExpired()
{
    ViewController* top = m_rootNaviViewController ? m_rootNaviViewController->topViewController() : nullptr;
    if (auto* screen = dynamic_cast<OrderDelegate*>(top))
        screen->orderDidExpired();
}

void AppDelegate::orderDidCanceled() { }

void AppDelegate::orderDidFinished()
{
    jumpHome(Presented::Kept);
}

// A booked order was filed in the history: the history opens from the home screen, unless it is on top.
void AppDelegate::onDateOrderHang()
{
    if (!m_rootNaviViewController)
        return;
    const auto* top = dynamic_cast<const OrderScreen*>(m_rootNaviViewController->topViewController());
    if (top && top->orderScreenKind() == ScreensOnTop::Kind::History)
        return;
    jumpHome(Presented::Kept);
    auto* home = dynamic_cast<BaseViewController*>(m_homeViewController.data());
    if (!home || !m_tripServices) {
        qCInfo(lcApp) << "no history screen to open";
        return;
    }
    if (BaseViewController* history = m_tripServices->makeHistoryViewController())
        home->pushViewControllerCustom(history);
    else
        qCInfo(lcApp) << "no history screen to open";
}

} // namespace lantu
