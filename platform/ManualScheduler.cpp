/*
 * A scheduler driven by hand for tests. Tasks sit in a map keyed by handle, each with a due time
 * on a virtual clock, and advance() runs every task due by its target. They run earliest first
 * and, at equal times, in the order they were added or rescheduled, with the clock moved to each
 * due time. A task whose owner has gone is dropped instead of run.
 */
#include "platform/ManualScheduler.h"

#include <algorithm>

namespace lantu {

ManualScheduler::ManualScheduler(qint64 startMs)
    : m_now(startMs)
{
}

Scheduler::Handle ManualScheduler::add(qint64 delayMs, bool repeat, QObject* owner, Task task)
{
    const Handle handle = m_nextHandle++;
    m_tasks.emplace(
        handle, Entry { m_now + delayMs, m_nextOrder++, delayMs, repeat, owner != nullptr, owner, std::move(task) });
    return handle;
}

void ManualScheduler::cancel(Handle handle)
{
    m_tasks.erase(handle);
}

void ManualScheduler::cancelAll(const QObject* owner)
{
    std::erase_if(m_tasks, [owner](const auto& item) {
        // Also drops every owned task whose owner is already gone, whatever owner is passed.
        return item.second.hasOwner && (item.second.owner == owner || !item.second.owner);
    });
}

bool ManualScheduler::isActive(Handle handle) const
{
    const auto it = m_tasks.find(handle);
    return it != m_tasks.end() && (!it->second.hasOwner || it->second.owner);
}

qint64 ManualScheduler::nextDueIn() const
{
    qint64 earliest = -1;
    for (const auto& [handle, entry] : m_tasks) {
        if (earliest < 0 || entry.due < earliest)
            earliest = entry.due;
    }
    // Never negative: a task already past due reads as 0, and -1 means nothing is scheduled.
    return earliest < 0 ? -1 : std::max<qint64>(earliest - m_now, 0);
}

std::map<Scheduler::Handle, ManualScheduler::Entry>::iterator ManualScheduler::nextDue(qint64 until)
{
    auto best = m_tasks.end();
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->second.due > until)
            continue;
        if (best == m_tasks.end() || it->second.due < best->second.due
            || (it->second.due == best->second.due && it->second.order < best->second.order))
            best = it;
    }
    return best;
}

void ManualScheduler::advance(qint64 ms)
{
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    // Looked up again after each task, since a task may add or cancel others. Example: at now 0, a
    // repeating 100 ms task with advance(250) runs at 100 and 200, leaving it due at 300 and the
    // clock at 250.
    for (auto it = nextDue(target); it != m_tasks.end(); it = nextDue(target)) {
        Entry& entry = it->second;
        m_now = std::max(m_now, entry.due);
        if (entry.hasOwner && !entry.owner) {
            m_tasks.erase(it);
            continue;
        }
        // The task is copied and the entry updated before it runs, since the task may cancel its
        // own handle and erase the entry.
        Task task = entry.task;
        if (entry.repeat) {
            entry.due += entry.interval;
            entry.order = m_nextOrder++;
        } else {
            m_tasks.erase(it);
        }
        task();
    }
    m_now = target;
}

} // namespace lantu
