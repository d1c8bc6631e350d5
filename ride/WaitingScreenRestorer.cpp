#include "ride/WaitingScreenRestorer.h"

#include "app/AppDelegate.h"
#include "app/store/HistroyList.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "ride/Logging.h"
#include "ride/WaitViewController.h"

namespace lantu {

WaitingScreenRestorer::WaitingScreenRestorer(AppDelegate& application)
    : m_application(application)
{
}

// The relaunch knows no polling period, so the screen listens on the push channel alone. The screen is made
// only when it can be shown: making it names its order the current one, which drops the launch keys.
void WaitingScreenRestorer::presentWaitingScreen(const std::shared_ptr<HistroyList>& row)
{
    Window* window = m_application.window();
    ViewController* root = window ? window->rootViewController() : nullptr;
    if (!row || !root)
        return;
    if (root->presentedViewController()) {
        qCInfo(lcWait) << "a kept order's waiting screen is not shown: another screen is presented";
        return;
    }
    auto* wait = new WaitViewController(row->orderid());
    wait->setHistroyListItem(row);
    wait->setOrderId(row->orderid());
    root->presentViewControllerAnimatedCompletion(new NavigationController(wait), true);
}

} // namespace lantu
