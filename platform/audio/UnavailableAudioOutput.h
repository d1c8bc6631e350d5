#pragma once

#include "platform/audio/AudioOutput.h"

namespace lantu {

// The output when the multimedia module could not be loaded: there is none, so start() fails and the
// play-back fails as without a loudspeaker. It never signals.
class UnavailableAudioOutput final : public AudioOutput
{
    Q_OBJECT

public:
    UnavailableAudioOutput() = default;

    bool start(const PcmFormat& format, QIODevice* source) override;
    void stop() override;
};

} // namespace lantu
