#include "platform/audio/QtAudioOutput.h"

#include "platform/audio/Logging.h"
#include "platform/audio/QtAudioFormat.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace lantu {

QtAudioOutput::QtAudioOutput(const AudioModuleHost& host)
    : m_host(host)
{
}

QtAudioOutput::~QtAudioOutput()
{
    stop();
}

bool QtAudioOutput::start(const PcmFormat& format, QIODevice* source)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const QAudioFormat audioFormat = toQAudioFormat(format);
    if (device.isNull() || !device.isFormatSupported(audioFormat)) {
        qCInfo(lcAudio) << "no audio output for" << audioFormat;
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, audioFormat);
    m_source = source;
    m_ended = false;
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &QtAudioOutput::stateChanged);
    m_sink->start(source);
    if (m_sink->error() != QAudio::NoError) {
        qCWarning(lcAudio) << "the audio output" << device.description() << "did not start:" << m_sink->error();
        stop();
        return false;
    }
    return true;
}

void QtAudioOutput::stop()
{
    m_host.cancelAll(this);
    m_ended = true;
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
    }
    m_sink.reset();
}

void QtAudioOutput::stateChanged(QAudio::State state)
{
    // The sink goes idle when the source has nothing more to give: at its end, that is the end of the sound.
    if (state == QAudio::IdleState && m_source && m_source->atEnd())
        end(&AudioOutput::finished);
    else if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
        end(&AudioOutput::failed);
}

// Reported from the Scheduler rather than from inside the sink's own signal, so the receiver may destroy
// this end, and the sink with it.
void QtAudioOutput::end(void (AudioOutput::*signal)())
{
    if (m_ended)
        return;
    m_ended = true;
    m_host.soon(this, [this, signal] { Q_EMIT(this->*signal)(); });
}

} // namespace lantu
