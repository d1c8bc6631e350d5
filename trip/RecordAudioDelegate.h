#pragma once

#include <QtGlobal>

namespace lantu {

// What RecordAudio tells the screen that owns it about play-back. Every operation is optional. Calls come on
// the main thread, from inside play() and stopPlay() or later from the player; the instance is idle again
// (isPlaying() false) by the time PlayStop or PlayError is called, so the receiver may start a new play-back.
class RecordAudioDelegate
{
public:
    RecordAudioDelegate() = default;
    virtual ~RecordAudioDelegate() = default;
    Q_DISABLE_COPY_MOVE(RecordAudioDelegate)

    // The play-back has begun.
    virtual void PlayStart();
    // The play-back has ended, was stopped, or could not begin; RecordAudio::playError() tells why it could
    // not begin.
    virtual void PlayStop();
    // The output failed while playing; the play-back is over and no PlayStop follows.
    virtual void PlayError();
};

} // namespace lantu
