// The life-cycle call-backs, the device token and the delegate's own requests of the life cycle.

#include "app/AppDelegate.h"

#include "app/AppLifecycle.h"
#include "app/CnMsgSendCenter.h"
#include "app/StoreOperations.h"
#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "platform/RemoteNotifications.h"
#include "platform/views/Application.h"

namespace lantu {

void AppDelegate::applicationWillResignActive(Application* application)
{
    Q_UNUSED(application)
}

void AppDelegate::applicationDidEnterBackground(Application* application)
{
    Q_UNUSED(application)
    m_lifecycle->didEnterBackground();
}

void AppDelegate::applicationWillEnterForeground(Application* application)
{
    // The badge is reset to zero on every return to the foreground, before the life cycle is told.
    application->setApplicationIconBadgeNumber(0);
    m_lifecycle->willEnterForeground();
}

void AppDelegate::applicationDidBecomeActive(Application* application)
{
    Q_UNUSED(application)
    m_lifecycle->didBecomeActive();
}

void AppDelegate::applicationWillTerminate(Application* application)
{
    Q_UNUSED(application)
    if (m_msgSendCenter)
        m_msgSendCenter->unInit();
    // Counting stops before the manager's instance is released.
    AdvManager::sharedInstance()->stopAllAdvCounting();
    AdvManager::releaseInstance();
}

// The token reaches the service with the next sign-in, or now with a token check whose reply nobody reads.
void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    Application* application, const QByteArray& deviceToken)
{
    Q_UNUSED(application)
    CnLoginInfo* account = CnLoginInfo::instance();
    // The token is saved even when nobody is signed in, so it survives a restart.
    account->setDeviceToken(RemoteNotifications::tokenDescription(deviceToken));
    account->save();
    // With no uid there is no token check.
    if (!CnHelper::isEmpty(account->uid()))
        CnNetworkEngine::sharedInstance()->verifyTokenDelegate(account->uid(), nullptr);
}

void AppDelegate::doApplicationInRealBackground()
{
    m_lifecycle->doApplicationInRealBackground();
}

void AppDelegate::saveCurrentActiveOrder()
{
    m_storeOperations->saveCurrentActiveOrder();
}

void AppDelegate::checkForUpdate(const QString& city)
{
    // The answer comes back through this object's network-engine call-backs.
    CnNetworkEngine::sharedInstance()->checkUpdateDelegate(city, this);
}

} // namespace lantu
