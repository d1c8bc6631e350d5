#include "platform/BackgroundTasks.h"

#include "platform/AppSettings.h"

namespace lantu {

qint64 BackgroundTasks::allowanceMs()
{
    const int seconds = AppSettings::intValue(kAllowanceKey, kDefaultAllowanceSeconds);
    return qint64(seconds < 0 ? kDefaultAllowanceSeconds : seconds) * 1000;
}

BackgroundTasks::Identifier BackgroundTasks::beginBackgroundTaskWithExpirationHandler(ExpirationHandler handler)
{
    const Identifier task = m_next++;
    // The task counts as ended before its handler runs, so the handler may end it again or begin another.
    const Scheduler::Handle expiry
        = Scheduler::instance()->singleShot(allowanceMs(), &m_owner, [this, task, handler = std::move(handler)] {
              m_expiries.remove(task);
              if (handler)
                  handler();
          });
    m_expiries.insert(task, expiry);
    return task;
}

void BackgroundTasks::endBackgroundTask(Identifier task)
{
    const auto it = m_expiries.constFind(task);
    if (it == m_expiries.constEnd())
        return;
    Scheduler::instance()->cancel(it.value());
    m_expiries.erase(it);
}

} // namespace lantu
