/*
 * Empty default bodies, so a delegate overrides only the calls it cares about.
 */
#include "platform/audio/AudioPlayerDelegate.h"

namespace lantu {

void AudioPlayerDelegate::audioPlayerDidFinishPlayingSuccessfully(AudioPlayer*, bool) { }

void AudioPlayerDelegate::audioPlayerDecodeErrorDidOccurError(AudioPlayer*, const Error&) { }

} // namespace lantu
