/*
 * Runs each task on its own QTimer parented to m_context and tracks it in m_entries by handle. An
 * entry's presence is what isActive reports, and cancel removes it before stopping the timer and
 * deferring its deletion, so a timeout already queued finds no entry and does nothing.
 */
#include "platform/TimerScheduler.h"

#include <QDateTime>

namespace lantu {

TimerScheduler::TimerScheduler()
{
    m_clock.start();
}

// The timers are children of m_context and go with it.
TimerScheduler::~TimerScheduler() = default;

Scheduler::Handle TimerScheduler::add(qint64 delayMs, bool repeat, QObject* owner, Task task)
{
    const Handle handle = m_nextHandle++;
    auto* timer = new QTimer(&m_context);
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::chrono::milliseconds(delayMs));
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, handle, task = std::move(task)] {
        const auto it = m_entries.constFind(handle);
        if (it == m_entries.constEnd())
            return;
        // An owner that was given but has since been destroyed cancels the task instead of running
        // it.
        if (it->hasOwner && !it->owner) {
            cancel(handle);
            return;
        }
        if (!it->timer->isSingleShot()) {
            task();
            return;
        }
        // A single-shot entry is cancelled before the task runs, so isActive is already false
        // inside the task and the task may schedule or cancel freely.
        cancel(handle);
        task();
    });
    if (owner) {
        QObject::connect(owner, &QObject::destroyed, timer, [this, handle] { cancel(handle); });
    }
    m_entries.insert(handle, { timer, owner, owner != nullptr });
    timer->start();
    return handle;
}

void TimerScheduler::cancel(Handle handle)
{
    const auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return;
    QTimer* timer = it->timer;
    m_entries.erase(it);
    timer->stop();
    timer->deleteLater();
}

void TimerScheduler::cancelAll(const QObject* owner)
{
    QList<Handle> handles;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        // Entries whose owner is gone are swept too. The handles are gathered first because cancel
        // erases from m_entries.
        if (it->hasOwner && (it->owner == owner || !it->owner))
            handles.append(it.key());
    }
    for (Handle handle : std::as_const(handles))
        cancel(handle);
}

bool TimerScheduler::isActive(Handle handle) const
{
    return m_entries.contains(handle);
}

qint64 TimerScheduler::now() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 TimerScheduler::monotonicNow() const
{
    return m_clock.elapsed();
}

} // namespace lantu
