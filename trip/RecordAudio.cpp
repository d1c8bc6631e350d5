/*
 * Records voice into files named after the time and plays decoded AMR bytes. A recording or a
 * play-back is under way only while its unique_ptr is set. The recorder is kept only once record()
 * succeeds, and stopRecord() takes it out whatever the outcome. Every end of a play-back goes
 * through sendStatus(), which releases the player before the delegate hears of it. Callbacks from
 * any player but the current one are ignored.
 */
#include "trip/RecordAudio.h"

#include "platform/AppPaths.h"
#include "platform/Scheduler.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/AudioRecorder.h"
#include "trip/AmrFile.h"
#include "trip/AudioTime.h"
#include "trip/Logging.h"

#include <QDir>

namespace lantu {

namespace {

// 2001-01-01 00:00 UTC in milliseconds since 1970: recordings are named after the time since then.
constexpr qint64 kReferenceDateMs = 978'307'200'000;

} // namespace

RecordAudio::RecordAudio(QObject* parent)
    : QObject(parent)
{
}

RecordAudio::~RecordAudio()
{
    // The recorder goes first; releasePlayer() sends no status, so the delegate is not called
    // during destruction.
    m_recorder.reset();
    releasePlayer();
}

Error RecordAudio::startRecord()
{
    if (m_recorder) {
        qCInfo(lcVoice) << "a new recording ends the one under way; its file is dropped";
        m_recorder.reset();
    }
    // The path is stored before the recorder exists, so recordedTmpFile() names it even when
    // record() fails.
    m_recordedTmpFile = newRecordingPath();
    qCDebug(lcVoice).noquote() << "Using File called:" << m_recordedTmpFile;
    auto recorder
        = std::make_unique<AudioRecorder>(m_recordedTmpFile, PcmFormat {}, AudioDevices::instance()->createInput());
    const Error error = recorder->record();
    if (!error.isNull()) {
        qCInfo(lcVoice) << "recording not started:" << error.description();
        m_error = error;
        return error;
    }
    // Only a recorder that started is kept; a failed one is destroyed on return, so isRecording()
    // and stopRecord() see nothing after a failure.
    m_recorder = std::move(recorder);
    return {};
}

std::optional<QString> RecordAudio::stopRecord()
{
    if (!m_recorder)
        return std::nullopt;
    // Moving the recorder out first leaves the instance idle whatever stop() returns, so a second
    // stopRecord() gives nothing.
    const std::unique_ptr<AudioRecorder> recorder = std::move(m_recorder);
    const bool written = recorder->stop();
    // A failed stop resets the length to 0, so the previous recording's length does not survive
    // it.
    m_recordedDuration = written ? recorder->duration() : 0.0;
    if (!written) {
        m_error = AudioError::make(AudioError::Code::FileFailed, recorder->url());
        return std::nullopt;
    }
    return recorder->url();
}

bool RecordAudio::isRecording() const
{
    return m_recorder && m_recorder->isRecording();
}

float RecordAudio::getPeakPower()
{
    if (!isRecording())
        return 0.0f;
    m_recorder->updateMeters();
    return m_recorder->peakPowerForChannel(0);
}

void RecordAudio::play(const QByteArray& amr)
{
    // Toggle: the bytes are ignored while a play-back runs.
    if (m_avPlayer) {
        stopPlay();
        return;
    }
    qCDebug(lcVoice) << "start decode";
    const std::optional<QByteArray> wave = decodeAmr(amr);
    qCDebug(lcVoice) << "end decode";
    Error error;
    // Bytes that are empty or cannot be decoded reach AudioPlayer::create as an empty array, which
    // leaves any failure to be reported through error.
    m_avPlayer = AudioPlayer::create(wave.value_or(QByteArray()), AudioDevices::instance()->createOutput(), &error);
    if (m_avPlayer) {
        // The delegate is set before play(), so callbacks raised while starting already reach this
        // object.
        m_avPlayer->setDelegate(this);
        if (m_avPlayer->play()) {
            // playError() is cleared only when a play-back really starts.
            m_playError = {};
            sendStatus(PlayStatusStart);
            return;
        }
        // The player was made but would not start: its own error is the reason, and
        // sendStatus(PlayStatusStop) below releases it.
        error = m_avPlayer->error();
    }
    qCInfo(lcVoice) << "play-back not started:" << error.description();
    m_error = error;
    m_playError = error;
    sendStatus(PlayStatusStop);
}

void RecordAudio::stopPlay()
{
    if (!m_avPlayer)
        return;
    releasePlayer();
    sendStatus(PlayStatusStop);
}

bool RecordAudio::isPlaying() const
{
    return m_avPlayer && m_avPlayer->isPlaying();
}

// The player goes before the delegate hears of the end, so a delegate that plays again from PlayStop
// starts a new play-back instead of stopping the old one a second time.
void RecordAudio::sendStatus(int status)
{
    if (status != PlayStatusStart)
        releasePlayer();
    // The delegate is read only after the release, so it finds isPlaying() false.
    RecordAudioDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    switch (status) {
    case PlayStatusStart:
        delegate->PlayStart();
        break;
    case PlayStatusStop:
        delegate->PlayStop();
        break;
    case PlayStatusError:
        delegate->PlayError();
        break;
    default:
        break;
    }
}

double RecordAudio::getAudioTime(const QByteArray& bytes)
{
    return audioTime(bytes);
}

std::optional<QByteArray> RecordAudio::decodeAmr(const QByteArray& amr)
{
    if (amr.isEmpty())
        return std::nullopt;
    return decodeAmrToWave(amr);
}

void RecordAudio::audioPlayerDidFinishPlayingSuccessfully(AudioPlayer* player, bool)
{
    // A finish from a player already replaced or released is stale and ignored.
    if (player == m_avPlayer.get())
        sendStatus(PlayStatusStop);
}

void RecordAudio::audioPlayerDecodeErrorDidOccurError(AudioPlayer* player, const Error& error)
{
    if (player != m_avPlayer.get())
        return;
    m_error = error;
    m_playError = error;
    sendStatus(PlayStatusError);
}

QString RecordAudio::newRecordingPath() const
{
    // The offset is formatted with no decimals: a clock reading 5000 ms after the reference gives
    // "5000.caf".
    const double sinceReference = double(Scheduler::instance()->now() - kReferenceDateMs);
    return QDir(AppPaths::recordings()).filePath(QString::asprintf("%.0f.caf", sinceReference));
}

void RecordAudio::releasePlayer()
{
    if (!m_avPlayer)
        return;
    // The player is stopped before it is destroyed.
    m_avPlayer->stop();
    m_avPlayer.reset();
}

} // namespace lantu
