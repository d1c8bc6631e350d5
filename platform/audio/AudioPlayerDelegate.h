#pragma once

#include "platform/Error.h"

namespace lantu {

class AudioPlayer;

// What an AudioPlayer tells its owner about a play-back that ends on its own. Every operation is optional.
// Calls come from the event loop or the Scheduler, never from inside the player's own operations, and the
// receiver may destroy the player while handling one.
class AudioPlayerDelegate
{
public:
    AudioPlayerDelegate() = default;
    virtual ~AudioPlayerDelegate() = default;
    Q_DISABLE_COPY_MOVE(AudioPlayerDelegate)

    // The whole sound has been played.
    virtual void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer* player, bool flag);
    // The output stopped working while playing; the play-back is over.
    virtual void audioPlayerDecodeErrorDidOccurError(AudioPlayer* player, const Error& error);
};

} // namespace lantu
