/*
 * Gives no device on start and has nothing to release on stop.
 */
#include "platform/audio/UnavailableAudioInput.h"

namespace lantu {

QIODevice* UnavailableAudioInput::start(const PcmFormat&)
{
    return nullptr;
}

void UnavailableAudioInput::stop() { }

} // namespace lantu
