// The signed-in state, the order outcomes and the push session's entry points. The start-up needs only
// the log-out's signed-out home screen so far; the other handlers are filled in with the session and the
// order outcomes.

#include "app/AppDelegate.h"

#include "app/HomeScreen.h"
#include "app/PushSession.h"
#include "platform/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

namespace lantu {

void AppDelegate::loginOk(const Notification* notification)
{
    Q_UNUSED(notification)
}

// The home screen shows the passenger signed out, with nothing over it; made when there is none (the guide
// was the root).
void AppDelegate::logOut()
{
    if (m_rootNaviViewController) {
        setHomeLoggedIn(false);
        m_rootNaviViewController->dismissViewControllerAnimatedCompletion(false);
        m_rootNaviViewController->popToRootViewControllerAnimated(false);
    } else {
        buildHomeNavigation();
        setHomeLoggedIn(false);
        makeRoot(m_rootNaviViewController);
    }
    stopTcpSocket();
}

void AppDelegate::loginFailed() { }

void AppDelegate::accountFreezed() { }

void AppDelegate::invalidToken() { }

void AppDelegate::orderDidExpired() { }

void AppDelegate::orderDidCanceled() { }

void AppDelegate::orderDidFinished() { }

void AppDelegate::onDateOrderHang() { }

void AppDelegate::startTcpSocket()
{
    m_pushSession->startTcpSocket();
}

void AppDelegate::stopTcpSocket()
{
    m_pushSession->stopTcpSocket();
}

AlertView* AppDelegate::checkAlertExist() const
{
    return AlertView::visibleAlerts().value(0);
}

} // namespace lantu
