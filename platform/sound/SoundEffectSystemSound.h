#pragma once

#include "platform/SystemSound.h"
#include "platform/audio/SoundEffectPlayer.h"

#include <memory>
#include <optional>

namespace lantu {

// The system sounds played through Qt Multimedia's sound effects, from the multimedia module (MultimediaModule)
// loaded with the first play, so making the player and the ids costs the start-up nothing. A sound is loaded
// the first time it is played. Where no sound server runs (no PulseAudio or PipeWire socket), the module is
// never loaded, Qt Multimedia never asked and playing does nothing, without a warning; without the module,
// playing does nothing either. Owned by the program's start-up, which installs it; main thread only.
class SoundEffectSystemSound final : public SystemSound
{
public:
    SoundEffectSystemSound() = default;

protected:
    void play(SoundId id) override;

private:
    static bool soundServerRuns();
    bool hasOutput();

    std::unique_ptr<SoundEffectPlayer> m_player;
    std::optional<bool> m_hasOutput;
};

} // namespace lantu
