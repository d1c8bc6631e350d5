/*
 * Plays by pulling from the source on a repeating 20 ms Scheduler task owned by this object. Each
 * step reads one period's bytes, hands them to the sink and adds 20 ms. It emits finished at the
 * source's end, or failed once the set failure time is reached. stop() cancels the task.
 */
#include "platform/audio/ScriptedAudioOutput.h"

#include "platform/Scheduler.h"

#include <QIODevice>

namespace lantu {

namespace {

constexpr qint64 kPeriodMs = 20;

} // namespace

ScriptedAudioOutput::ScriptedAudioOutput(bool available, qint64 failsAfterMs, Sink sink)
    : m_available(available)
    , m_failsAfterMs(failsAfterMs)
    , m_sink(std::move(sink))
{
}

ScriptedAudioOutput::~ScriptedAudioOutput() = default;

bool ScriptedAudioOutput::start(const PcmFormat& format, QIODevice* source)
{
    stop();
    if (!m_available)
        return false;
    m_source = source;
    m_playedMs = 0;
    const qsizetype perPeriod = qsizetype(format.bytesPerSecond()) * kPeriodMs / 1000;
    Scheduler::instance()->repeating(kPeriodMs, this, [this, perPeriod] { step(perPeriod); });
    return true;
}

void ScriptedAudioOutput::stop()
{
    Scheduler::instance()->cancelAll(this);
}

void ScriptedAudioOutput::step(qsizetype bytes)
{
    // Checked before reading, so 40 ms plays two steps and fails on the third; 0 fails before any
    // PCM.
    if (m_failsAfterMs >= 0 && m_playedMs >= m_failsAfterMs) {
        stop();
        Q_EMIT failed();
        return;
    }
    const QByteArray pcm = m_source ? m_source->read(bytes) : QByteArray();
    m_playedMs += kPeriodMs;
    if (m_sink && !pcm.isEmpty())
        m_sink(pcm);
    // A source that has been destroyed (QPointer null) also counts as finished.
    if (!m_source || m_source->atEnd()) {
        stop();
        Q_EMIT finished();
    }
}

} // namespace lantu
