/*
 * Refuses every start and has nothing to stop, so it never signals.
 */
#include "platform/audio/UnavailableAudioOutput.h"

namespace lantu {

bool UnavailableAudioOutput::start(const PcmFormat&, QIODevice*)
{
    return false;
}

void UnavailableAudioOutput::stop() { }

} // namespace lantu
