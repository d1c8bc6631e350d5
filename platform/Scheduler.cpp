/*
 * Clamps the delay of each new task before handing it to the subclass's add(), and keeps the
 * process-wide Scheduler in a clock-tier slot whose factory makes a TimerScheduler.
 */
#include "platform/Scheduler.h"

#include "platform/InstanceSlot.h"
#include "platform/TimerScheduler.h"

#include <algorithm>

namespace lantu {

namespace {

InstanceSlot<Scheduler>& slot()
{
    static InstanceSlot<Scheduler> instance(
        SharedServices::Tier::Clock, [] { return std::make_unique<TimerScheduler>(); });
    return instance;
}

} // namespace

Scheduler::Handle Scheduler::singleShot(qint64 delayMs, QObject* owner, Task task)
{
    // A negative delay becomes 0, so -5 runs as 0.
    return add(std::max<qint64>(delayMs, 0), false, owner, std::move(task));
}

Scheduler::Handle Scheduler::repeating(qint64 intervalMs, QObject* owner, Task task)
{
    // Held at 1 ms at least, so a repeating task is never added with an interval of 0 or less.
    return add(std::max<qint64>(intervalMs, 1), true, owner, std::move(task));
}

Scheduler* Scheduler::instance()
{
    return slot().get();
}

void Scheduler::setInstance(Scheduler* scheduler)
{
    slot().set(scheduler);
}

} // namespace lantu
