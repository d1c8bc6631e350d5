#pragma once

#include "platform/audio/PcmFormat.h"

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace lantu {

// The end a recording takes its PCM from: the default microphone (QtAudioInput) or, in tests, a script
// (ScriptedAudioInput). Made by AudioDevices and owned by the AudioRecorder that reads it; main thread.
class AudioInput
{
public:
    AudioInput() = default;
    virtual ~AudioInput() = default;
    Q_DISABLE_COPY_MOVE(AudioInput)

    // Starts capturing PCM of the format. Returns the device it arrives on (readyRead), owned by this end and
    // valid until stop() or the end's destruction, or nullptr when no input can capture that format.
    virtual QIODevice* start(const PcmFormat& format) = 0;
    virtual void stop() = 0;
};

} // namespace lantu
