/*
 * Shares one background-task identifier between leaving and returning: the expiration handler
 * clears it after closing the push channel, and becoming active either ends a task still running
 * or, once it is cleared, reopens the channel.
 */
#include "app/AppLifecycle.h"

#include "app/Logging.h"
#include "app/PushSession.h"
#include "app/StoreOperations.h"
#include "foundation/AdvManager.h"
#include "platform/LocalNotifications.h"
#include "platform/ShareKit.h"

namespace lantu {

AppLifecycle::AppLifecycle(BackgroundTasks& tasks, PushSession& push, StoreOperations& store)
    : m_tasks(tasks)
    , m_push(push)
    , m_store(store)
{
}

void AppLifecycle::didEnterBackground()
{
    m_store.saveCurrentActiveOrder();
    // The handler resets m_bgTask to kInvalid, so a later didBecomeActive takes the reopening
    // branch instead of ending a task already ended.
    m_bgTask = m_tasks.beginBackgroundTaskWithExpirationHandler([this] {
        doApplicationInRealBackground();
        m_tasks.endBackgroundTask(m_bgTask);
        m_bgTask = BackgroundTasks::kInvalid;
    });
    AdvManager::sharedInstance()->pauseInstance();
}

void AppLifecycle::willEnterForeground()
{
    LocalNotifications::instance()->cancelAllLocalNotifications();
    AdvManager::sharedInstance()->resumeInstance();
}

void AppLifecycle::didBecomeActive()
{
    // kInvalid here also covers a first activation, when no task was begun; an open socket is left
    // alone.
    if (m_bgTask == BackgroundTasks::kInvalid) {
        if (!m_push.tcpActive())
            m_push.startTcpSocket();
    } else {
        m_tasks.endBackgroundTask(m_bgTask);
        m_bgTask = BackgroundTasks::kInvalid;
    }
    ShareKit::instance()->applicationDidBecomeActive();
    LocalNotifications::instance()->cancelAllLocalNotifications();
}

void AppLifecycle::doApplicationInRealBackground()
{
    if (!m_push.tcpActive())
        return;
    qCInfo(lcApp) << "background allowance over: closing the push channel";
    m_push.stopTcpSocket();
}

} // namespace lantu
