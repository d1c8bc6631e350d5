#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Error.h"
#include "platform/audio/AudioPlayerDelegate.h"
#include "trip/RecordAudioDelegate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lantu {

class AudioPlayer;
class AudioRecorder;

// The voice recorder and player of a screen: records the passenger's voice into a CAF file (linear PCM,
// 8000 Hz, mono, 16 bit, little-endian) in the app's recordings folder, meters its level, and plays AMR voice
// files, one at a time, telling its delegate when a play-back starts and ends. It does not convert
// recordings (the caller passes the finished file to encodeCafToAmr); for play-back it turns AMR into WAV
// itself. The conversation screen and the home screen each own one, as its delegate. The audio ends come from
// AudioDevices. Main thread only.
//
// Failures are reported, never only logged: startRecord() says why no recording began (NoDevice without a
// microphone), stopRecord() gives no path when the file could not be completed, and a play-back that could
// not begin ends with PlayStop and playError() saying why (NoDevice without an audio output).
class RecordAudio final : public QObject, public AudioPlayerDelegate
{
    Q_OBJECT

public:
    // The play-back events that sendStatus() passes on.
    enum PlayStatus {
        PlayStatusStart = 0,
        PlayStatusStop = 1,
        PlayStatusError = 2,
    };

    explicit RecordAudio(QObject* parent = nullptr);
    // Releases the recorder (an unfinished recording leaves no file) and stops the player, telling nobody.
    ~RecordAudio() override;
    Q_DISABLE_COPY_MOVE(RecordAudio)

    // Starts a new recording into a new file named after the time ("%.0f.caf", milliseconds since 2001-01-01
    // UTC by the Scheduler's clock). A recording still running is ended and its file deleted. Returns a null
    // Error once recording, otherwise why not (AudioError NoDevice or FileFailed); nothing records then.
    Error startRecord();
    // Ends the recording and returns its file's path, which the caller reads and deletes; nothing without a
    // recording, or when the file could not be completed (none is left then).
    std::optional<QString> stopRecord();
    bool isRecording() const;
    // Seconds of audio in the file the latest stopRecord() returned (0 before any): the length the callers
    // check a recording against before converting it.
    double recordedDuration() const { return m_recordedDuration; }
    // The loudest sample since the previous call (or the start), in dB below full scale: 0 at full scale,
    // -160 for silence; 0.0 when not recording.
    float getPeakPower();
    const QString& recordedTmpFile() const { return m_recordedTmpFile; }

    // A toggle: while a play-back runs it only stops it, whatever the bytes; otherwise it decodes the AMR (or
    // 3GP) bytes and plays them: PlayStart once playing, PlayStop at once when they cannot be played.
    void play(const QByteArray& amr);
    // Stops a running play-back and sends PlayStop; nothing when idle.
    void stopPlay();
    bool isPlaying() const;
    // Why the latest play() made no sound or broke off: AudioError NotPlayable (no audio in the bytes),
    // NoDevice (no audio output takes it) or DeviceFailed (the output failed while playing); null otherwise.
    const Error& playError() const { return m_playError; }
    // Passes a play-back event to the delegate: 0 PlayStart (the player stays), 1 PlayStop, 2 PlayError; for
    // any status but 0 the player is stopped and released first.
    void sendStatus(int status);

    // The length in seconds of voice bytes (audioTime): the callers pass the AMR file they have just made.
    static double getAudioTime(const QByteArray& bytes);
    // decodeAmrToWave, or nothing for no bytes.
    static std::optional<QByteArray> decodeAmr(const QByteArray& amr);

    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer* player, bool flag) override;
    void audioPlayerDecodeErrorDidOccurError(AudioPlayer* player, const Error& error) override;

    RecordAudioDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(RecordAudioDelegate* delegate) { m_delegate = delegate; }
    // The last failure of a recorder or player, for diagnostics.
    const Error& error() const { return m_error; }

private:
    QString newRecordingPath() const;
    void releasePlayer();

    std::unique_ptr<AudioRecorder> m_recorder;
    QString m_recordedTmpFile;
    double m_recordedDuration = 0.0;
    std::unique_ptr<AudioPlayer> m_avPlayer;
    Error m_error;
    Error m_playError;
    DelegatePointer<RecordAudioDelegate> m_delegate;
};

} // namespace lantu
