// The pushed events, the order-state poll and the pushed media, which components do; the screens on top and
// the alerts, which only the application object knows.

#include "app/AppDelegate.h"

#include "app/MediaDownloads.h"
#include "app/OrderScreen.h"
#include "app/PushedEvents.h"
#include "platform/views/NavigationController.h"

namespace lantu {

void AppDelegate::onDriverComing(const QVariantMap& result)
{
    m_pushedEvents->onDriverComing(result);
}

void AppDelegate::onReceiveTcpData(const QVariantMap& result)
{
    m_pushedEvents->onReceiveTcpData(result);
}

void AppDelegate::onSystemMsg(const QVariantMap& result)
{
    m_pushedEvents->onSystemMsg(result);
}

void AppDelegate::onOrderCanelled(const QVariantMap& result)
{
    m_pushedEvents->onOrderCanelled(result);
}

void AppDelegate::getOrderStatusByHttp()
{
    m_pushedEvents->getOrderStatusByHttp();
}

void AppDelegate::getOrderStatusByHttp(const QString& orderId)
{
    m_pushedEvents->getOrderStatusByHttp(orderId);
}

std::optional<QVariantMap> AppDelegate::hasUnHandledAcceptOrder(const QString& orderId)
{
    return m_pushedEvents->hasUnHandledAcceptOrder(orderId);
}

QImage AppDelegate::createThumbnail(const QImage& picture)
{
    return MediaDownloads::createThumbnail(picture);
}

// What the passenger sees: a screen presented over the home navigation (from it or from its top screen),
// else the navigation's top screen.
ScreensOnTop AppDelegate::screensOnTop() const
{
    ScreensOnTop screens;
    if (!m_rootNaviViewController)
        return screens;
    ViewController* shown = m_rootNaviViewController->topViewController();
    ViewController* presented = m_rootNaviViewController->presentedViewController();
    if (!presented && shown)
        presented = shown->presentedViewController();
    if (presented) {
        const auto* navigation = qobject_cast<NavigationController*>(presented);
        screens.presentsModally = true;
        screens.presentedIsNavigation = navigation != nullptr;
        shown = navigation ? navigation->topViewController() : nullptr;
    }
    if (const auto* screen = dynamic_cast<const OrderScreen*>(shown)) {
        screens.kind = screen->orderScreenKind();
        screens.orderId = screen->orderId();
    }
    return screens;
}

void AppDelegate::showAlert(const AppAlert& alert)
{
    if (alert.closesOpenAlert) {
        if (AlertView* open = checkAlertExist())
            open->dismissWithClickedButtonIndexAnimated(-1, true);
    }
    auto* view = new AlertView(alert.title, alert.message, this, alert.cancelButtonTitle, alert.otherButtonTitles);
    view->setTag(alert.tag);
    view->setProperty(kOutlivesSignOut, alert.outlivesSignOut);
    view->show();
}

} // namespace lantu
