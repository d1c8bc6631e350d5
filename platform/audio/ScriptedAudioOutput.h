#pragma once

#include "platform/audio/AudioOutput.h"

#include <QByteArray>
#include <QPointer>

#include <functional>

namespace lantu {

// An audio output for tests: it takes the source's PCM in real-time steps of 20 ms on the Scheduler (a
// ManualScheduler in tests) and hands each step to a sink, so a test sees what was played and when.
// Made by ScriptedAudioDevices; main thread.
class ScriptedAudioOutput final : public AudioOutput
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QByteArray& pcm)>;

    // available false: no output exists, start() fails. failsAfterMs >= 0: the output stops working after
    // playing that long.
    ScriptedAudioOutput(bool available, qint64 failsAfterMs, Sink sink);
    ~ScriptedAudioOutput() override;

    bool start(const PcmFormat& format, QIODevice* source) override;
    void stop() override;

private:
    void step(qsizetype bytes);

    bool m_available;
    qint64 m_failsAfterMs;
    Sink m_sink;
    QPointer<QIODevice> m_source;
    qint64 m_playedMs = 0;
};

} // namespace lantu
