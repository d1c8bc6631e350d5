#pragma once

#include "platform/audio/AudioInput.h"
#include "platform/audio/AudioOutput.h"

#include <QString>

#include <memory>

namespace lantu {

// Makes the audio ends that recordings and play-backs use. The default instance is the system's default
// input and output through Qt Multimedia, made by the multimedia module (MultimediaModule) on first use, or
// devices that have none when the module is missing; tests install ScriptedAudioDevices with setInstance().
// Main thread only.
class AudioDevices
{
public:
    AudioDevices() = default;
    virtual ~AudioDevices() = default;
    Q_DISABLE_COPY_MOVE(AudioDevices)

    virtual std::unique_ptr<AudioInput> createInput() = 0;
    virtual std::unique_ptr<AudioOutput> createOutput() = 0;
    // Whether an input is there that can capture the voice format (PcmFormat's defaults), asked before a
    // recording is offered.
    virtual bool hasInput() const = 0;
    // The name the system gives its default output ("Headphones", "Built-in Audio Analog Stereo"); empty
    // when there is none.
    virtual QString defaultOutputName() const = 0;

    static AudioDevices* instance();
    static void setInstance(AudioDevices* devices);
};

} // namespace lantu
