/*
 * Counts the wait between SMS code requests on the Scheduler's repeating timer, reporting each
 * second through ticked() and the end through finished(). m_startedAt marks the start so resume()
 * can work the count out from the clock rather than from ticks that never came while paused.
 */
#include "app/CodeCountdown.h"

#include "platform/Localization.h"

namespace lantu {

CodeCountdown::CodeCountdown(QObject* parent)
    : QObject(parent)
{
}

QString CodeCountdown::title(int secondsLeft)
{
    return QStringLiteral("%1 %2").arg(Localization::text("获取中")).arg(secondsLeft);
}

bool CodeCountdown::isTicking() const
{
    return Scheduler::instance()->isActive(m_timer);
}

void CodeCountdown::startCounting()
{
    // Cancelling first keeps a restart from leaving two repeating timers calling countDown().
    Scheduler::instance()->cancel(m_timer);
    m_count = kSeconds;
    m_counting = true;
    m_startedAt = Scheduler::instance()->monotonicNow();
    startTicks();
    // The immediate call makes the first ticked() carry 59, not 60.
    countDown();
}

void CodeCountdown::startTicks()
{
    m_timer = Scheduler::instance()->repeating(kTickMs, this, [this] { countDown(); });
}

void CodeCountdown::countDown()
{
    // The count never reports 0: going from 1 to 0 calls stopCounting(), which resets it to 60.
    --m_count;
    if (m_count > 0) {
        Q_EMIT ticked(m_count);
        return;
    }
    stopCounting();
}

void CodeCountdown::stopCounting()
{
    Scheduler::instance()->cancel(m_timer);
    m_timer = 0;
    m_count = kSeconds;
    m_counting = false;
    Q_EMIT finished();
}

void CodeCountdown::pause()
{
    // m_counting stays true, which is what lets resume() tell a paused wait from an ended one.
    Scheduler::instance()->cancel(m_timer);
    m_timer = 0;
}

// The first tick came at the start, so after n whole seconds the count reads 59 - n.
void CodeCountdown::resume()
{
    if (!m_counting || isTicking())
        return;
    // Integer division drops part-seconds: 12.7 s elapsed counts as 12, giving 47 left.
    const qint64 elapsedSeconds = (Scheduler::instance()->monotonicNow() - m_startedAt) / kTickMs;
    const qint64 left = kSeconds - 1 - elapsedSeconds;
    if (left <= 0) {
        stopCounting();
        return;
    }
    m_count = int(left);
    startTicks();
    Q_EMIT ticked(m_count);
}

} // namespace lantu
