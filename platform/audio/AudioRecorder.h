#pragma once

#include "platform/Error.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/PcmFormat.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace lantu {

class CafWriter;

// Records 16-bit linear PCM from an audio input into a CAF file (CafWriter) and meters its level on the
// way: the desktop stand-in for the phone's audio recorder. The file appears whole when stop() succeeds and
// never before; a recorder destroyed while it records leaves no file. Owned by RecordAudio; main thread.
class AudioRecorder final : public QObject
{
    Q_OBJECT

public:
    // The level of silence, as the phone's meters give it.
    static constexpr float kSilenceDecibels = -160.0f;

    AudioRecorder(
        const QString& path, const PcmFormat& format, std::unique_ptr<AudioInput> input, QObject* parent = nullptr);
    ~AudioRecorder() override;

    // Creates the file and starts the input. Fails with NoDevice when no input captures the format and with
    // FileFailed when the file cannot be created; nothing is recorded then.
    Error record();
    // Ends the recording and completes the file; false when it could not be written (there is no file then).
    bool stop();
    bool isRecording() const { return m_recording; }
    const QString& url() const { return m_path; }
    // Seconds of audio taken so far.
    double duration() const;

    // Takes the peak of the samples since the last call as the metered value.
    void updateMeters();
    // The metered peak of the channel in dB below full scale (0), kSilenceDecibels for silence.
    float peakPowerForChannel(int channel) const;

private:
    void readInput();

    QString m_path;
    PcmFormat m_format;
    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<CafWriter> m_writer;
    QPointer<QIODevice> m_device;
    QByteArray m_partialFrame;
    int m_peak = 0;
    int m_meteredPeak = 0;
    bool m_recording = false;
};

} // namespace lantu
