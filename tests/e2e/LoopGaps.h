#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace lantu {

// Measures how long the main thread holds its event loop, by a timer that should fire every 10 ms of real time, from
// its making on. Each stretch between two turns of the loop counts but for the time the thread waited for a
// processor (the kernel's scheduler statistics tell it): the thread's own work, the app's and the test's steps
// alike, holds the loop as a call that waits on another process does, while a busy machine that keeps the thread
// off the processor delays the loop without holding it. Where the statistics are missing, the whole stretch counts.
// Main thread only.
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
    // Nanoseconds since the start, and the thread's time waiting for a processor.
    struct Reading
    {
        qint64 wallNs = 0;
        qint64 waitedNs = 0;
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
