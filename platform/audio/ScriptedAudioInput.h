#pragma once

#include "platform/audio/AudioInput.h"

#include <QByteArray>

#include <memory>

namespace lantu {

// An audio input for tests: it captures the given PCM and then silence, 20 ms at a time on the Scheduler
// (a ManualScheduler in tests), as a microphone delivers it. Made by ScriptedAudioDevices; main thread.
class ScriptedAudioInput final : public AudioInput
{
public:
    // available false: no input exists, start() gives nothing.
    ScriptedAudioInput(QByteArray pcm, bool available);
    ~ScriptedAudioInput() override;

    QIODevice* start(const PcmFormat& format) override;
    void stop() override;

private:
    void deliver(qsizetype bytes);

    QByteArray m_pcm;
    qsizetype m_delivered = 0;
    bool m_available;
    std::unique_ptr<QIODevice> m_pipe;
};

} // namespace lantu
