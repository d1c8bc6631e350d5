#pragma once

#include "platform/audio/AudioInput.h"
#include "platform/audio/AudioOutput.h"

#include <QString>

#include <memory>

namespace lantu {

// Makes the audio ends that recordings and play-backs use: the system's default input and output through
// Qt Multimedia; tests install ScriptedAudioDevices with setInstance(). Main thread only.
class AudioDevices
{
public:
    AudioDevices() = default;
    virtual ~AudioDevices() = default;
    Q_DISABLE_COPY_MOVE(AudioDevices)

    virtual std::unique_ptr<AudioInput> createInput();
    virtual std::unique_ptr<AudioOutput> createOutput();
    // Whether an input is there that can capture the voice format (PcmFormat's defaults), asked before a
    // recording is offered.
    virtual bool hasInput() const;
    // The name the system gives its default output ("Headphones", "Built-in Audio Analog Stereo"); empty
    // when there is none.
    virtual QString defaultOutputName() const;

    static AudioDevices* instance();
    static void setInstance(AudioDevices* devices);
};

} // namespace lantu
