#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace lantu {

// Measures how long the main thread goes without running its event loop, by a timer that should fire every 10 ms
// of real time, from its making on. Main thread only.
class LoopGaps final
{
public:
    LoopGaps();
    Q_DISABLE_COPY_MOVE(LoopGaps)

    qint64 longestMs() const;

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

} // namespace lantu
