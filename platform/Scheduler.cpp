#include "Scheduler.h"

#include "InstanceSlot.h"
#include "TimerScheduler.h"

#include <algorithm>

namespace {

InstanceSlot<Scheduler>& slot()
{
    static InstanceSlot<Scheduler> instance([] { return std::make_unique<TimerScheduler>(); });
    return instance;
}

} // namespace

Scheduler::Handle Scheduler::singleShot(qint64 delayMs, QObject* owner, Task task)
{
    return add(std::max<qint64>(delayMs, 0), false, owner, std::move(task));
}

Scheduler::Handle Scheduler::repeating(qint64 intervalMs, QObject* owner, Task task)
{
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
