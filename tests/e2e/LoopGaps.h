#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace lantu {

// Measures how long the main thread holds its event loop waiting on something, by a timer that should fire every
// 10 ms of real time, from its making on. Of each stretch between two turns of the loop it counts only the time the
// thread slept off the processor (the kernel's scheduler statistics tell the time it ran and the time it waited for a
// processor): a busy machine delays the loop without holding it, a call that waits on another process holds it while
// it sleeps. Where the statistics are missing, the whole stretch counts. Main thread only.
class LoopGaps final
{
public:
    LoopGaps();
    Q_DISABLE_COPY_MOVE(LoopGaps)

    // The longest time the loop was held, the stretch going on now included.
    qint64 longestMs() const;
    // The time the loop was held in all since the making, the stretch going on now included.
    qint64 totalMs() const;

private:
    // Nanoseconds since the start, and of them the thread's time on a processor or waiting for one.
    struct Reading
    {
        qint64 wallNs = 0;
        qint64 scheduledNs = 0;
    };

    Reading now() const;
    qint64 heldNsSince(const Reading& before) const;

    QTimer m_timer;
    QElapsedTimer m_clock;
    Reading m_last;
    qint64 m_longestNs = 0;
    qint64 m_totalNs = 0;
};

} // namespace lantu
