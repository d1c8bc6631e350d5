#pragma once

#include "platform/audio/PcmFormat.h"

#include <QObject>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace lantu {

// The end a play-back gives its PCM to: the default loudspeaker (QtAudioOutput) or, in tests, a script
// (ScriptedAudioOutput). Made by AudioDevices and owned by the AudioPlayer that feeds it; main thread.
// Its signals come from the event loop or the Scheduler, never from inside start() or stop(), so a
// receiver may destroy the end while handling one.
class AudioOutput : public QObject
{
    Q_OBJECT

public:
    AudioOutput() = default;
    Q_DISABLE_COPY_MOVE(AudioOutput)

    // Starts playing what source gives (the source stays the caller's and must outlive the play-back);
    // false when no output can play the format.
    virtual bool start(const PcmFormat& format, QIODevice* source) = 0;
    // Ends a play-back at once, without a signal.
    virtual void stop() = 0;

Q_SIGNALS:
    // The source ran out and its audio has gone to the output.
    void finished();
    // The output stopped working while playing.
    void failed();
};

} // namespace lantu
