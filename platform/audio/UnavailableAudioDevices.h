#pragma once

#include "platform/audio/AudioDevices.h"

namespace lantu {

// The devices when the multimedia module could not be loaded: no input and no output, so recordings and
// play-backs fail with AudioError::Code::NoDevice and no recording is offered.
class UnavailableAudioDevices final : public AudioDevices
{
public:
    UnavailableAudioDevices() = default;

    std::unique_ptr<AudioInput> createInput() override;
    std::unique_ptr<AudioOutput> createOutput() override;
    bool hasInput() const override;
    QString defaultOutputName() const override;
};

} // namespace lantu
