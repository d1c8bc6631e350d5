/*
 * Hands out Qt Multimedia inputs and outputs, giving each output the host it reports through.
 * hasInput() checks the default input against the default PcmFormat only.
 */
#include "platform/audio/QtAudioDevices.h"

#include "platform/audio/QtAudioFormat.h"
#include "platform/audio/QtAudioInput.h"
#include "platform/audio/QtAudioOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace lantu {

QtAudioDevices::QtAudioDevices(const AudioModuleHost& host)
    : m_host(host)
{
}

std::unique_ptr<AudioInput> QtAudioDevices::createInput()
{
    return std::make_unique<QtAudioInput>();
}

std::unique_ptr<AudioOutput> QtAudioDevices::createOutput()
{
    return std::make_unique<QtAudioOutput>(m_host);
}

bool QtAudioDevices::hasInput() const
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    // An input that exists but cannot take 8000 Hz mono 16-bit as it is counts as none.
    return !device.isNull() && device.isFormatSupported(toQAudioFormat(PcmFormat {}));
}

QString QtAudioDevices::defaultOutputName() const
{
    return QMediaDevices::defaultAudioOutput().description();
}

} // namespace lantu
