#pragma once

#include <QString>

namespace lantu {

// Plays short sound files at once, without waiting for them: the multimedia module implements it with Qt
// Multimedia's sound effects for SoundEffectSystemSound. Main thread only.
//
// Pure interface without a meta-object, so the app and the module share it without linking each other.
class SoundEffectPlayer
{
public:
    SoundEffectPlayer() = default;
    virtual ~SoundEffectPlayer() = default;
    SoundEffectPlayer(const SoundEffectPlayer&) = delete;
    SoundEffectPlayer& operator=(const SoundEffectPlayer&) = delete;

    // Whether the system has an output to play on.
    virtual bool hasOutput() const = 0;
    // A file path or a resource path (":/sounds/msg_in.wav"); the file is loaded the first time it plays.
    virtual void play(const QString& path) = 0;
};

} // namespace lantu
