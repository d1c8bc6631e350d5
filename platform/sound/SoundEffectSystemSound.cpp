#include "platform/sound/SoundEffectSystemSound.h"

#include "platform/Logging.h"
#include "platform/audio/MultimediaModule.h"

#include <QFileInfo>

namespace lantu {

// QtMultimedia reaches the sound server through PulseAudio's protocol (PipeWire speaks it too) and warns
// when none answers; the server's socket tells beforehand.
bool SoundEffectSystemSound::soundServerRuns()
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

bool SoundEffectSystemSound::hasOutput()
{
    if (!m_hasOutput) {
        if (soundServerRuns())
            m_player = MultimediaModule::shared().createSoundEffectPlayer();
        m_hasOutput = m_player && m_player->hasOutput();
        if (!*m_hasOutput)
            qCInfo(lcApplication) << "no audio output: sounds stay silent";
    }
    return *m_hasOutput;
}

void SoundEffectSystemSound::play(SoundId id)
{
    if (hasOutput())
        m_player->play(pathOf(id));
}

} // namespace lantu
