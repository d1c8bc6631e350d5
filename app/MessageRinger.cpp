/*
 * Plays the incoming-message sound: in the background as a local notification every time, on
 * screen through the system sound at most once per gap, unless the passenger's setting mutes it.
 */
#include "app/MessageRinger.h"

#include "app/AppLifecycle.h"
#include "foundation/CnLoginInfo.h"
#include "platform/LocalNotifications.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"

namespace lantu {

MessageRinger::MessageRinger(const AppLifecycle& lifecycle)
    : m_lifecycle(lifecycle)
{
}

void MessageRinger::ringForMessageIn()
{
    if (m_lifecycle.isInBackground()) {
        LocalNotifications::instance()->presentLocalNotificationNow({ .alertBody = Localization::text("您有新消息"),
            .soundName = QStringLiteral("msg_in.wav"),
            .alertAction = Localization::text("确定") });
        return;
    }
    const qint64 now = Scheduler::instance()->monotonicNow();
    // With the last ring at 0, a message at 1000 ms is skipped (gap ≤ 1000); one at 1001 plays.
    if (m_lastMsgInRingTime && now - *m_lastMsgInRingTime <= kMinimumGapMs)
        return;
    if (!isMuted())
        SystemSound::instance()->playSystemSound(m_msgInId);
    m_lastMsgInRingTime = now;
}

bool MessageRinger::isMuted()
{
    const std::optional<QVariantMap>& settings = CnLoginInfo::instance()->settingInfo();
    // With no settings stored, nothing is muted.
    return settings && settings->value(kMuteKey).toBool();
}

} // namespace lantu
