#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Error.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayerDelegate.h"
#include "platform/audio/WaveFile.h"

#include <QBuffer>
#include <QObject>

#include <memory>

namespace lantu {

// Plays one WAV file through an audio output: the desktop stand-in for the phone's audio player. It reads
// the WAV itself (readWave: integer PCM only) and gives the samples to the output as they are. Owned by
// RecordAudio; main thread.
class AudioPlayer final : public QObject
{
    Q_OBJECT

public:
    // A player for the WAV bytes; nullptr, with *error set to NotPlayable, for bytes it does not read.
    static std::unique_ptr<AudioPlayer> create(
        const QByteArray& data, std::unique_ptr<AudioOutput> output, Error* error = nullptr);
    ~AudioPlayer() override;

    // Starts from the beginning; false, with error() NoDevice, when no output plays the format.
    bool play();
    // Ends the play-back at once; the delegate hears nothing of it.
    void stop();
    bool isPlaying() const { return m_playing; }
    double duration() const { return m_wave.duration(); }
    // Why the latest play() did not start or the play-back broke off; null otherwise.
    const Error& error() const { return m_error; }

    AudioPlayerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AudioPlayerDelegate* delegate) { m_delegate = delegate; }

private:
    AudioPlayer(const WaveAudio& wave, const QByteArray& data, std::unique_ptr<AudioOutput> output);
    void outputFinished();
    void outputFailed();

    WaveAudio m_wave;
    QByteArray m_samples;
    QBuffer m_buffer;
    std::unique_ptr<AudioOutput> m_output;
    DelegatePointer<AudioPlayerDelegate> m_delegate;
    Error m_error;
    bool m_playing = false;
};

} // namespace lantu
