#include "platform/audio/QtAudioDevices.h"
#include "platform/audio/QtSoundEffectPlayer.h"

// The entries of the multimedia module, looked up by name when audio is first used (MultimediaModule).

extern "C" Q_DECL_EXPORT lantu::AudioDevices* lantu_create_audio_devices(const lantu::AudioModuleHost* host)
{
    return new lantu::QtAudioDevices(*host);
}

extern "C" Q_DECL_EXPORT lantu::SoundEffectPlayer* lantu_create_sound_effect_player()
{
    return new lantu::QtSoundEffectPlayer;
}
