#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace lantu {

// The time an app may go on working after it has left the screen, as a phone grants it: a task begun with
// an expiry handler gets a setting's number of seconds ("app/backgroundseconds", 600 by default); when they
// run out before the task is ended, the handler runs (on the main thread, through the Scheduler). The
// application object owns one; main thread only.
class BackgroundTasks final
{
public:
    using Identifier = quint64;
    using ExpirationHandler = std::function<void()>;

    static inline const QString kAllowanceKey = QStringLiteral("app/backgroundseconds");
    static constexpr int kDefaultAllowanceSeconds = 600;
    // What "no task" reads as.
    static constexpr Identifier kInvalid = 0;

    BackgroundTasks() = default;
    Q_DISABLE_COPY_MOVE(BackgroundTasks)

    Identifier beginBackgroundTaskWithExpirationHandler(ExpirationHandler handler);
    // Ends the task without running its handler; an unknown or ended task is ignored.
    void endBackgroundTask(Identifier task);
    bool isOutstanding(Identifier task) const { return m_expiries.contains(task); }
    int outstandingCount() const { return static_cast<int>(m_expiries.size()); }

    static qint64 allowanceMs();

private:
    QObject m_owner;
    QHash<Identifier, Scheduler::Handle> m_expiries;
    Identifier m_next = 1;
};

} // namespace lantu
