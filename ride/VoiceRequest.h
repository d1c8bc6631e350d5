#pragma once

#include "platform/Scheduler.h"
#include "platform/SystemSound.h"
#include "trip/RecordAudio.h"
#include "trip/RecordAudioDelegate.h"

#include <QObject>
#include <QString>

namespace lantu {

class VoiceRequestView;

// The spoken ride request of the home screen without its views: the checks before a recording, the
// recorder's delayed start, the level meter, the 10-second limit, the too-short rule, the conversion into an
// AMR file in the order folder ("Send/Order", emptied by every new recording), play-back, and the overlay's
// states with the touch states of the navigation bar and the switch to text. It owns the recorder and
// player (audioEngine) and is its delegate; its timers go through the Scheduler.
//
// Owned by the home screen, which is its view (not owned, outlives it), passes the button events on and
// draws what overlay() and the touch states say. Main thread only.
class VoiceRequest final : public QObject, public RecordAudioDelegate
{
    Q_OBJECT

public:
    enum class Overlay {
        Hidden,
        Recording, // ring and level icon
        Recorded, // cancel, confirm and play
        Playing, // cancel, confirm and stop
    };

    // The pick-up point as the home screen holds it when the talk button goes down.
    struct PickUp
    {
        double lat = 0;
        double lng = 0;
        QString text; // the pick-up field's text
        QString placeholder; // the pick-up field's placeholder
    };

    static constexpr qint64 kRecordStartDelayMs = 300;
    static constexpr qint64 kPeakIntervalMs = 500;
    static constexpr qint64 kRingMs = 10000;
    static constexpr double kShortestSeconds = 1.7;
    static inline const QString kLengthKey = QStringLiteral("length");
    static inline const QString kWaitForPositionToast = QStringLiteral("请等待定位...");
    static inline const QString kBadPositionToast = QStringLiteral("定位有误，请拖动地图调整起点位置");
    static inline const QString kNoMicrophoneToast = QStringLiteral("无法录音，请检查麦克风");
    static inline const QString kTooShortToast = QStringLiteral("录音时间过短，请说清楚起点和终点哦");
    static inline const QString kSaveFailedToast = QStringLiteral("录音保存失败，请重试");
    static inline const QString kNoOutputToast = QStringLiteral("无法播放，请检查音频输出");
    static inline const QString kPlayMissingToast = QStringLiteral("文件已损坏");
    static inline const QString kConfirmMissingToast = QStringLiteral("音频文件损坏");

    explicit VoiceRequest(VoiceRequestView* view, QObject* parent = nullptr);
    ~VoiceRequest() override;
    Q_DISABLE_COPY_MOVE(VoiceRequest)

    // The sounds of a recording's start and of its successful end (both silent while "mute" is set).
    void setSounds(SystemSound::SoundId touchSoundId, SystemSound::SoundId msgSentId);

    // The talk button went down: after the checks of the pick-up point and the microphone, the overlay's
    // recording state, the order folder emptied, the recorder started 0.3 s later and the level meter on.
    void talkTouchDown(const PickUp& pickUp);
    // The talk button was let go (inside or outside), the ring is full or the application resigns active:
    // too short, failed, or an AMR file waiting in the overlay. Nothing when no recording is under way.
    void talkTouchUp();
    void recordStart();
    void checkVoicePeak();
    // The ring ran full.
    void didUpdateProgressView();

    void playBtnPressed();
    void stopBtnPressed();
    void cancelButtonPressed();
    // signedIn: the overlay closes; otherwise it stays behind the sign-in screen.
    void defButtonPressed(bool signedIn);
    // Closes the overlay and forgets the waiting recording (the switch to text).
    void hideRecordView();
    // A sign-in came. A recording confirmed while nobody was signed in closes its overlay and gives the
    // navigation bar back: the request goes on (true). A recording under way or one not confirmed yet stays
    // as it is until the passenger ends it (false).
    bool resumeAfterSignIn();
    // A driver took an order while the passenger speaks: the recording ends unused and the overlay closes.
    // Nothing (false) when no recording runs, so a recorded request waiting for confirmation stays.
    bool dropRecording();

    void PlayStart() override { }
    void PlayStop() override;
    void PlayError() override;

    Overlay overlay() const { return m_overlay; }
    bool navigationBarTakesTouches() const { return m_navigationBarTakesTouches; }
    bool wordButtonTakesTouches() const { return m_wordButtonTakesTouches; }
    bool startRecord() const { return m_startRecord; }
    // The AMR file of the recording that waits in the overlay; empty when none.
    const QString& audioFile() const { return m_audioFile; }
    RecordAudio& audioEngine() { return m_audioEngine; }

    // The level icon for a peak in dB below full scale: level = peak + 40; 30 or more "voice_icon03", 20
    // up to 30 "voice_icon02", below 20 or not a number "voice_icon01".
    static QString levelImageFor(float peakDecibels);
    static bool isMuted();

private:
    void showStartRecordView();
    void showStopRecordView();
    // Ends a recording that leaves nothing in the overlay: timers off, overlay closed, touches back, toast.
    void endAttempt(const QString& toast);
    void keepRecording(const QString& cafPath);
    void stopPeakTimer();
    void setOverlay(Overlay overlay);

    VoiceRequestView* m_view;
    RecordAudio m_audioEngine;
    Overlay m_overlay = Overlay::Hidden;
    bool m_navigationBarTakesTouches = true;
    bool m_wordButtonTakesTouches = true;
    bool m_startRecord = false;
    // Confirmed while nobody was signed in: the overlay waits behind the sign-in screen.
    bool m_confirmedSignedOut = false;
    QString m_audioFile;
    SystemSound::SoundId m_touchSoundId = SystemSound::kNoSound;
    SystemSound::SoundId m_msgSentId = SystemSound::kNoSound;
    Scheduler::Handle m_recordStartCall = 0;
    Scheduler::Handle m_voicePeakTimer = 0;
    Scheduler::Handle m_ringTimer = 0;
};

} // namespace lantu
