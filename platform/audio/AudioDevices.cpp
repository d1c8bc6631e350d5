/*
 * The slot is given a factory that has the multimedia module create the devices. setInstance puts
 * another object, such as a test's, in that slot.
 */
#include "platform/audio/AudioDevices.h"

#include "platform/InstanceSlot.h"
#include "platform/audio/MultimediaModule.h"

namespace lantu {

namespace {

InstanceSlot<AudioDevices>& slot()
{
    static InstanceSlot<AudioDevices> instance(
        SharedServices::Tier::Device, [] { return MultimediaModule::shared().createAudioDevices(); });
    return instance;
}

} // namespace

AudioDevices* AudioDevices::instance()
{
    return slot().get();
}

void AudioDevices::setInstance(AudioDevices* devices)
{
    slot().set(devices);
}

} // namespace lantu
