#pragma once

#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace lantu {

// The production scheduler: one QTimer per task, on the thread that scheduled it (the main thread).
class TimerScheduler final : public Scheduler
{
public:
    TimerScheduler();
    ~TimerScheduler() override;

    void cancel(Handle handle) override;
    void cancelAll(const QObject* owner) override;
    bool isActive(Handle handle) const override;
    qint64 now() const override;
    qint64 monotonicNow() const override;

protected:
    Handle add(qint64 delayMs, bool repeat, QObject* owner, Task task) override;

private:
    struct Entry
    {
        QTimer* timer;
        QPointer<QObject> owner;
        bool hasOwner;
    };

    QObject m_context;
    QElapsedTimer m_clock;
    QHash<Handle, Entry> m_entries;
    Handle m_nextHandle = 1;
};

} // namespace lantu
