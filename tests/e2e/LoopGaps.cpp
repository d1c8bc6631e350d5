#include "tests/e2e/LoopGaps.h"

namespace lantu {

LoopGaps::LoopGaps()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
    m_sinceLast.start();
    m_timer.start();
}

qint64 LoopGaps::longestMs() const
{
    return std::max(m_longest, m_sinceLast.elapsed());
}

} // namespace lantu
