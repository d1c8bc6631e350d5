#include "platform/sound/SoundEffectSystemSound.h"

#include "platform/Logging.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace lantu {

// The effects are children of m_context and go with it.
SoundEffectSystemSound::~SoundEffectSystemSound() = default;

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
        m_hasOutput = soundServerRuns() && !QMediaDevices::audioOutputs().isEmpty();
        if (!*m_hasOutput)
            qCInfo(lcApplication) << "no audio output: sounds stay silent";
    }
    return *m_hasOutput;
}

void SoundEffectSystemSound::play(SoundId id)
{
    if (!hasOutput())
        return;
    QSoundEffect* effect = m_effects.value(id);
    if (!effect) {
        const QString path = pathOf(id);
        effect = new QSoundEffect(&m_context);
        effect->setSource(
            path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path));
        m_effects.insert(id, effect);
    }
    effect->play();
}

} // namespace lantu
