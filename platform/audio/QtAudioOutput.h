#pragma once

#include "platform/audio/AudioModuleHost.h"
#include "platform/audio/AudioOutput.h"

#include <QAudio>
#include <QPointer>

#include <memory>

QT_BEGIN_NAMESPACE
class QAudioSink;
QT_END_NAMESPACE

namespace lantu {

// The system's default audio output through Qt Multimedia. Without an output, or with one that cannot play
// the format as it is, start() fails. Part of the multimedia module: it reports through the app's Scheduler
// by way of the host. Owned by an AudioPlayer; main thread.
class QtAudioOutput final : public AudioOutput
{
    Q_OBJECT

public:
    explicit QtAudioOutput(const AudioModuleHost& host);
    ~QtAudioOutput() override;

    bool start(const PcmFormat& format, QIODevice* source) override;
    void stop() override;

private:
    void stateChanged(QAudio::State state);
    void end(void (AudioOutput::*signal)());

    AudioModuleHost m_host;
    std::unique_ptr<QAudioSink> m_sink;
    QPointer<QIODevice> m_source;
    bool m_ended = false;
};

} // namespace lantu
