#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

namespace lantu {

// Every timer and delayed call of the app goes through the Scheduler, so tests can replace real time
// with a manual clock (ManualScheduler) and production uses Qt timers (TimerScheduler).
//
// A task belongs to an owner object: it is cancelled when the owner is destroyed, and cancelAll(owner)
// ends every task of one owner. A handle is never reused, so cancelling a handle that already ran or was
// cancelled does nothing. Callbacks run on the main thread; a callback may schedule or cancel tasks,
// its own included.
class Scheduler
{
public:
    using Handle = quint64;
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    Handle singleShot(qint64 delayMs, QObject* owner, Task task);
    Handle repeating(qint64 intervalMs, QObject* owner, Task task);

    virtual void cancel(Handle handle) = 0;
    virtual void cancelAll(const QObject* owner) = 0;
    virtual bool isActive(Handle handle) const = 0;
    // Milliseconds since 1970 (UTC).
    virtual qint64 now() const = 0;
    double nowSeconds() const { return static_cast<double>(now()) / 1000.0; }
    // Milliseconds from an arbitrary start on a clock that only moves forward: a system clock set back or
    // forward does not move it, so intervals measured on it stay true.
    virtual qint64 monotonicNow() const = 0;

    static Scheduler* instance();
    static void setInstance(Scheduler* scheduler);

protected:
    virtual Handle add(qint64 delayMs, bool repeat, QObject* owner, Task task) = 0;
};

} // namespace lantu
