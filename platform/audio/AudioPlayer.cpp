/*
 * Plays parsed WAV data through an AudioOutput. create rejects unreadable bytes, and the
 * constructor keeps the sample bytes in a buffer the output reads. play rewinds and starts the
 * output. The output's finished and failed signals clear the playing flag and tell the delegate.
 */
#include "platform/audio/AudioPlayer.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/Logging.h"

namespace lantu {

std::unique_ptr<AudioPlayer> AudioPlayer::create(
    const QByteArray& data, std::unique_ptr<AudioOutput> output, Error* error)
{
    const std::optional<WaveAudio> wave = readWave(data);
    // A missing output is also reported as NotPlayable.
    if (!wave || !output) {
        if (error)
            *error = AudioError::make(AudioError::Code::NotPlayable);
        return nullptr;
    }
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(*wave, data, std::move(output)));
}

AudioPlayer::AudioPlayer(const WaveAudio& wave, const QByteArray& data, std::unique_ptr<AudioOutput> output)
    : m_wave(wave)
    , m_samples(data.sliced(wave.dataOffset, wave.dataSize))
    , m_output(std::move(output))
{
    m_buffer.setBuffer(&m_samples);
    m_buffer.open(QIODevice::ReadOnly);
    connect(m_output.get(), &AudioOutput::finished, this, &AudioPlayer::outputFinished);
    connect(m_output.get(), &AudioOutput::failed, this, &AudioPlayer::outputFailed);
}

AudioPlayer::~AudioPlayer()
{
    // Disconnecting before stopping keeps any further signal from reaching this player while it is
    // destroyed.
    m_output->disconnect(this);
    m_output->stop();
}

bool AudioPlayer::play()
{
    // Stopping a current play-back first lets play() restart from the beginning.
    stop();
    m_error = {};
    m_buffer.seek(0);
    if (!m_output->start(m_wave.format, &m_buffer)) {
        m_error = AudioError::make(AudioError::Code::NoDevice);
        return false;
    }
    m_playing = true;
    return true;
}

void AudioPlayer::stop()
{
    if (!m_playing)
        return;
    m_output->stop();
    m_playing = false;
}

// The delegate may destroy this player: nothing of it is touched after the call.
void AudioPlayer::outputFinished()
{
    m_playing = false;
    if (AudioPlayerDelegate* delegate = m_delegate.get())
        delegate->audioPlayerDidFinishPlayingSuccessfully(this, true);
}

void AudioPlayer::outputFailed()
{
    m_playing = false;
    m_error = AudioError::make(AudioError::Code::DeviceFailed);
    qCWarning(lcAudio) << "the audio output failed while playing";
    // Copied before the call, since the delegate may destroy the player and m_error with it.
    const Error error = m_error;
    if (AudioPlayerDelegate* delegate = m_delegate.get())
        delegate->audioPlayerDecodeErrorDidOccurError(this, error);
}

} // namespace lantu
