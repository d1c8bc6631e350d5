#include "tests/e2e/LoopGaps.h"

#include <QFile>

namespace lantu {

namespace {

// The time the calling thread has waited for a processor, in nanoseconds; -1 when the kernel does not tell. The
// statistics are its time on a processor, its time waiting for one, and how many times it ran.
qint64 waitedForProcessorNs()
{
    QFile statistics(QStringLiteral("/proc/thread-self/schedstat"));
    if (!statistics.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statistics.readAll().simplified().split(' ');
    bool told = false;
    const qint64 waited = fields.value(1).toLongLong(&told);
    return told ? waited : -1;
}

} // namespace

LoopGaps::LoopGaps()
{
    m_clock.start();
    m_last = now();
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 held = heldNsSince(m_last);
        m_longestNs = std::max(m_longestNs, held);
        m_totalNs += held;
        m_last = now();
    });
    m_timer.start();
}

qint64 LoopGaps::longestMs() const
{
    return std::max(m_longestNs, heldNsSince(m_last)) / 1000000;
}

qint64 LoopGaps::totalMs() const
{
    return (m_totalNs + heldNsSince(m_last)) / 1000000;
}

LoopGaps::Reading LoopGaps::now() const
{
    return Reading { m_clock.nsecsElapsed(), waitedForProcessorNs() };
}

qint64 LoopGaps::heldNsSince(const Reading& before) const
{
    const Reading after = now();
    qint64 heldNs = after.wallNs - before.wallNs;
    if (before.waitedNs >= 0 && after.waitedNs >= 0)
        heldNs -= after.waitedNs - before.waitedNs;
    return std::max<qint64>(0, heldNs);
}

} // namespace lantu
