/*
 * Used by MultimediaModule when the module did not load. It makes the Unavailable input and
 * output, reports no input and gives an empty output name.
 */
#include "platform/audio/UnavailableAudioDevices.h"

#include "platform/audio/UnavailableAudioInput.h"
#include "platform/audio/UnavailableAudioOutput.h"

namespace lantu {

std::unique_ptr<AudioInput> UnavailableAudioDevices::createInput()
{
    return std::make_unique<UnavailableAudioInput>();
}

std::unique_ptr<AudioOutput> UnavailableAudioDevices::createOutput()
{
    return std::make_unique<UnavailableAudioOutput>();
}

bool UnavailableAudioDevices::hasInput() const
{
    return false;
}

QString UnavailableAudioDevices::defaultOutputName() const
{
    return {};
}

} // namespace lantu
