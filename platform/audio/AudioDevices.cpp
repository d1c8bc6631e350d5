#include "platform/audio/AudioDevices.h"

#include "platform/InstanceSlot.h"
#include "platform/audio/QtAudioFormat.h"
#include "platform/audio/QtAudioInput.h"
#include "platform/audio/QtAudioOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace lantu {

namespace {

InstanceSlot<AudioDevices>& slot()
{
    static InstanceSlot<AudioDevices> instance;
    return instance;
}

} // namespace

std::unique_ptr<AudioInput> AudioDevices::createInput()
{
    return std::make_unique<QtAudioInput>();
}

std::unique_ptr<AudioOutput> AudioDevices::createOutput()
{
    return std::make_unique<QtAudioOutput>();
}

bool AudioDevices::hasInput() const
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    return !device.isNull() && device.isFormatSupported(toQAudioFormat(PcmFormat {}));
}

QString AudioDevices::defaultOutputName() const
{
    return QMediaDevices::defaultAudioOutput().description();
}

AudioDevices* AudioDevices::instance()
{
    return slot().get();
}

void AudioDevices::setInstance(AudioDevices* devices)
{
    slot().set(devices);
}

} // namespace lantu
