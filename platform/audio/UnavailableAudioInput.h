#pragma once

#include "platform/audio/AudioInput.h"

namespace lantu {

// The input when the multimedia module could not be loaded: there is none, so start() gives nothing and the
// recording fails as without a microphone.
class UnavailableAudioInput final : public AudioInput
{
public:
    UnavailableAudioInput() = default;

    QIODevice* start(const PcmFormat& format) override;
    void stop() override;
};

} // namespace lantu
