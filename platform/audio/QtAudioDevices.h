#pragma once

#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioModuleHost.h"

namespace lantu {

// The system's default audio input and output through Qt Multimedia: the devices the multimedia module
// makes. Main thread only.
class QtAudioDevices final : public AudioDevices
{
public:
    explicit QtAudioDevices(const AudioModuleHost& host);

    std::unique_ptr<AudioInput> createInput() override;
    std::unique_ptr<AudioOutput> createOutput() override;
    bool hasInput() const override;
    QString defaultOutputName() const override;

private:
    AudioModuleHost m_host;
};

} // namespace lantu
