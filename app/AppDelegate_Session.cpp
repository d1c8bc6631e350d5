// The signed-in session's screens: the session (SignedInSession) decides, the application object builds the
// home navigation, closes and shows the alerts and shows the toasts.

#include "app/AppDelegate.h"

#include "app/AppNotifications.h"
#include "app/HomeScreen.h"
#include "app/PushSession.h"
#include "app/SignedInSession.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

namespace lantu {

void AppDelegate::loginOk(const Notification* notification)
{
    m_session->loginOk(notification && notification->userInfo.contains(AppNotifications::kNewLoginKey));
}

void AppDelegate::logOut()
{
    m_session->logOut();
}

void AppDelegate::startSignedOut()
{
    m_session->startSignedOut();
}

void AppDelegate::loginFailed()
{
    m_session->loginFailed();
}

void AppDelegate::accountFreezed()
{
    m_session->accountFreezed();
}

void AppDelegate::invalidToken()
{
    m_session->invalidToken();
}

void AppDelegate::setUserNickName(const QString& name)
{
    m_session->setUserNickName(name);
}

// A home screen that shows the passenger signed out goes back to its root when the passenger signs in.
void AppDelegate::showHomeSignedIn(bool newRegistUser)
{
    HomeScreen* home = homeViewController();
    if (m_rootNaviViewController) {
        if (home && !home->isLoggedIn()) {
            jumpHome(Presented::Kept);
            home->setIsLoggedIn(true);
        }
    } else {
        buildHomeNavigation();
        home = homeViewController();
        setHomeLoggedIn(true);
    }
    if (home)
        home->setNewRegistUser(newRegistUser);
    if (m_window->rootViewController() != m_rootNaviViewController)
        makeRoot(m_rootNaviViewController);
}

// The home screen shows the passenger signed out, with nothing over it; made when there is none (the guide
// was the root). The alert that announced this sign-out stays: closed half a second after it came, it would
// leave the passenger signed out without a word.
void AppDelegate::showHomeSignedOut(bool waitingScreenUp)
{
    const QList<Window*> windows = Window::windows();
    QWidget* lastWindow = windows.isEmpty() ? nullptr : windows.last();
    for (AlertView* alert : AlertView::visibleAlerts()) {
        if (alert->parentWidget() == lastWindow && !alert->property(kOutlivesSignOut).toBool())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }
    if (!m_rootNaviViewController) {
        buildHomeNavigation();
        setHomeLoggedIn(false);
        makeRoot(m_rootNaviViewController);
        return;
    }
    setHomeLoggedIn(false);
    jumpHome(waitingScreenUp ? Presented::DismissedAfter : Presented::DismissedFirst);
}

void AppDelegate::markHomeSignedOut()
{
    if (!m_rootNaviViewController) {
        showHomeSignedOut(false);
        return;
    }
    setHomeLoggedIn(false);
}

void AppDelegate::refreshQuickCallTaxiView()
{
    if (HomeScreen* home = homeViewController())
        home->refreshQuickCallTaxiView(-1);
}

bool AppDelegate::isAlertUp() const
{
    return checkAlertExist() != nullptr;
}

void AppDelegate::showSharedToast(const QString& text)
{
    CnToastView::showToastText(m_window.get(), text);
}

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
