#pragma once

#include "platform/Scheduler.h"

#include <QPointer>

#include <map>

namespace lantu {

// A scheduler whose clock moves only when a test says so. Tasks due at the same moment run in the
// order they were scheduled; advance() runs every task that falls due on the way, each at its own
// due time (now() reads that time inside the callback), repeating tasks as often as they fall due.
class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(qint64 startMs = 1'700'000'000'000);

    void cancel(Handle handle) override;
    void cancelAll(const QObject* owner) override;
    bool isActive(Handle handle) const override;
    qint64 now() const override { return m_now; }
    // Moves only with advance().
    qint64 monotonicNow() const override { return m_now - m_clockShift; }

    void advance(qint64 ms);
    // Moves the clock without running anything, as a changed system clock would; the monotonic clock stays.
    void setNow(qint64 ms)
    {
        m_clockShift += ms - m_now;
        m_now = ms;
    }
    int pendingCount() const { return static_cast<int>(m_tasks.size()); }
    // Time until the next task falls due, or -1 when none is pending.
    qint64 nextDueIn() const;

protected:
    Handle add(qint64 delayMs, bool repeat, QObject* owner, Task task) override;

private:
    struct Entry
    {
        qint64 due;
        quint64 order;
        qint64 interval;
        bool repeat;
        bool hasOwner;
        QPointer<QObject> owner;
        Task task;
    };

    std::map<Handle, Entry>::iterator nextDue(qint64 until);

    std::map<Handle, Entry> m_tasks;
    qint64 m_now;
    // How far setNow() moved the clock in all, which the monotonic clock leaves out.
    qint64 m_clockShift = 0;
    Handle m_nextHandle = 1;
    quint64 m_nextOrder = 1;
};

} // namespace lantu
