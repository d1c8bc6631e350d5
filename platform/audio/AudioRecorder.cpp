/*
 * Records by pairing an AudioInput's QIODevice with a CafWriter. record() opens the file, starts
 * the input and connects readyRead to readInput(), which keeps only whole frames, tracks the
 * channel-0 peak and appends the bytes. stop() drains what is left, stops the input and finishes
 * the file. updateMeters() moves the running peak into the metered one that peakPowerForChannel()
 * converts to decibels.
 */
#include "platform/audio/AudioRecorder.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/CafWriter.h"
#include "platform/audio/Logging.h"

#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstdlib>

namespace lantu {

AudioRecorder::AudioRecorder(
    const QString& path, const PcmFormat& format, std::unique_ptr<AudioInput> input, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_format(format)
    , m_input(std::move(input))
{
    Q_ASSERT(format.bitsPerSample == 16);
}

AudioRecorder::~AudioRecorder()
{
    if (m_input)
        m_input->stop();
}

Error AudioRecorder::record()
{
    // A second record() while recording succeeds without reopening the file.
    if (m_recording)
        return {};
    m_writer = std::make_unique<CafWriter>(m_path);
    if (!m_writer->open(m_format)) {
        qCWarning(lcAudio) << "recording file not created:" << m_path << m_writer->errorString();
        // Dropping the writer leaves duration() at 0 after a failed start.
        m_writer.reset();
        return AudioError::make(AudioError::Code::FileFailed, m_path);
    }
    m_device = m_input ? m_input->start(m_format) : nullptr;
    if (!m_device) {
        m_writer.reset();
        return AudioError::make(AudioError::Code::NoDevice);
    }
    connect(m_device, &QIODevice::readyRead, this, &AudioRecorder::readInput);
    m_recording = true;
    return {};
}

bool AudioRecorder::stop()
{
    if (!m_recording)
        return false;
    // Drains bytes that came after the last readyRead; it must run while m_recording is still
    // true, or readInput() returns at once.
    readInput();
    m_recording = false;
    if (m_device)
        m_device->disconnect(this);
    m_input->stop();
    const bool written = m_writer->finish();
    if (!written)
        qCWarning(lcAudio) << "recording file not written:" << m_path << m_writer->errorString();
    return written;
}

double AudioRecorder::duration() const
{
    // Counts appended bytes only; 16000 bytes at 8000 Hz mono 16-bit (16000 bytes a second) is 1.0
    // s.
    return m_writer ? double(m_writer->audioBytes()) / m_format.bytesPerSecond() : 0.0;
}

void AudioRecorder::updateMeters()
{
    m_meteredPeak = m_peak;
    m_peak = 0;
}

float AudioRecorder::peakPowerForChannel(int channel) const
{
    if (channel != 0 || m_meteredPeak == 0)
        return kSilenceDecibels;
    // A peak of 16384 gives 20·log10(0.5) ≈ -6.02 dB; 32768 (from -32768) gives 0 dB, and the
    // floor keeps tiny peaks at -160.
    return std::max(kSilenceDecibels, float(20.0 * std::log10(m_meteredPeak / 32768.0)));
}

void AudioRecorder::readInput()
{
    if (!m_recording || !m_device)
        return;
    QByteArray bytes = m_partialFrame + m_device->readAll();
    const qsizetype frameBytes = m_format.bytesPerFrame();
    // With 2-byte frames and 7 bytes at hand, whole is 6 and the odd byte waits in m_partialFrame
    // for the next read.
    const qsizetype whole = bytes.size() - bytes.size() % frameBytes;
    m_partialFrame = bytes.sliced(whole);
    bytes.truncate(whole);
    // Channel 0 is the first sample of each frame.
    for (qsizetype at = 0; at < whole; at += frameBytes)
        m_peak = std::max(m_peak, std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + at))));
    // A failed write is reported once, by stop().
    m_writer->append(bytes);
}

} // namespace lantu
