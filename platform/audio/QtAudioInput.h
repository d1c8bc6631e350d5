#pragma once

#include "platform/audio/AudioInput.h"

#include <memory>

QT_BEGIN_NAMESPACE
class QAudioSource;
QT_END_NAMESPACE

namespace lantu {

// The system's default audio input through Qt Multimedia. Without an input, or with one that cannot
// capture the format as it is (it is not converted), start() gives nothing. Owned by an AudioRecorder;
// main thread.
class QtAudioInput final : public AudioInput
{
public:
    QtAudioInput();
    ~QtAudioInput() override;

    QIODevice* start(const PcmFormat& format) override;
    void stop() override;

private:
    std::unique_ptr<QAudioSource> m_source;
};

} // namespace lantu
