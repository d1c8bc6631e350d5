/*
 * Wraps a QAudioSource on the default input. start() drops any earlier source, checks that the
 * device takes the format unchanged and returns the source's pull-mode QIODevice, which lives only
 * as long as m_source. stop() and the destructor stop and release it.
 */
#include "platform/audio/QtAudioInput.h"

#include "platform/audio/Logging.h"
#include "platform/audio/QtAudioFormat.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

namespace lantu {

QtAudioInput::QtAudioInput() = default;

QtAudioInput::~QtAudioInput()
{
    stop();
}

QIODevice* QtAudioInput::start(const PcmFormat& format)
{
    // Restarting replaces the source, so a device pointer from an earlier start() must not be used
    // after this.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    const QAudioFormat audioFormat = toQAudioFormat(format);
    if (device.isNull() || !device.isFormatSupported(audioFormat)) {
        qCInfo(lcAudio) << "no audio input for" << audioFormat;
        return nullptr;
    }
    m_source = std::make_unique<QAudioSource>(device, audioFormat);
    QIODevice* pcm = m_source->start();
    if (!pcm || m_source->error() != QAudio::NoError) {
        qCWarning(lcAudio) << "the audio input" << device.description() << "did not start:" << m_source->error();
        // Releasing the failed source leaves stop() with nothing to stop.
        m_source.reset();
        return nullptr;
    }
    return pcm;
}

void QtAudioInput::stop()
{
    if (m_source)
        m_source->stop();
    m_source.reset();
}

} // namespace lantu
