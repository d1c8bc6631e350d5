#pragma once

#include "platform/SystemSound.h"

#include <QHash>
#include <QObject>

#include <optional>

class QSoundEffect;

namespace lantu {

// The system sounds played through QtMultimedia's sound effects. A sound is loaded the first time it is
// played, so making ids costs the start-up nothing. Where no sound server runs (no PulseAudio or PipeWire
// socket), QtMultimedia is never asked and playing does nothing, without a warning. Owned by the program's
// start-up, which installs it; main thread only.
class SoundEffectSystemSound final : public SystemSound
{
public:
    SoundEffectSystemSound() = default;
    ~SoundEffectSystemSound() override;

protected:
    void play(SoundId id) override;

private:
    static bool soundServerRuns();
    bool hasOutput();

    QObject m_context;
    QHash<SoundId, QSoundEffect*> m_effects;
    std::optional<bool> m_hasOutput;
};

} // namespace lantu
