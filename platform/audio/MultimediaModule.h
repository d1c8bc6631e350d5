#pragma once

#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioModuleHost.h"
#include "platform/audio/SoundEffectPlayer.h"

#include <QStringList>

#include <memory>

namespace lantu {

// The audio devices and the sound player through Qt Multimedia, which is a module (liblantu_multimedia.so)
// loaded when audio is first used rather than linked into the program: linked, it and the sound libraries it
// brings (the sound server's client, the codecs) are mapped at every start, before any sound plays. Without
// the module (missing, or not loadable), there is no device: recordings and play-backs fail as without
// one and sounds stay silent. Main thread only.
class MultimediaModule final
{
public:
    // Loads the first of candidates that loads and has the module's entries; warns when none does.
    explicit MultimediaModule(const QStringList& candidates);

    bool isLoaded() const;
    // The system's default input and output; without the module, devices that have none.
    std::unique_ptr<AudioDevices> createAudioDevices() const;
    // The sound effects' player; nullptr without the module.
    std::unique_ptr<SoundEffectPlayer> createSoundEffectPlayer() const;

    // The module of the process, from moduleCandidates(), loaded on the first call.
    static const MultimediaModule& shared();
    // Where the module is looked for, in order: beside the program, in the installed library folder, and
    // where this build put it.
    static QStringList moduleCandidates();

private:
    using CreateDevices = AudioDevices* (*)(const AudioModuleHost* host);
    using CreatePlayer = SoundEffectPlayer* (*)();

    CreateDevices m_createDevices = nullptr;
    CreatePlayer m_createPlayer = nullptr;
};

} // namespace lantu
