#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"
#include "platform/SystemSound.h"
#include "trip/ConversationVoiceDelegate.h"
#include "trip/RecordAudioDelegate.h"

#include <QObject>

#include <memory>

namespace lantu {

class ChatMessage;
class RecordAudio;

// The conversation's voice: holding to talk records a clip (the level meter every half second, fired at
// once), releasing keeps it as an AMR file in "Send/Audio" when it lasts a second or more, and a tap on a
// clip plays or stops it, one at a time, with the end chime 0.1 s after a clip ends unless the passenger
// muted the sounds. The audio route follows the headset: the desktop has no proximity sensor, so the
// phone is never at the ear and the loudspeaker plays unless the default output is a headset.
//
// The play-back state is set before a clip starts, so one that cannot start shows stopped at once; a clip
// stopped by another clip or by a recording ends without the chime. A recording that cannot begin (no
// audio input) or whose clip cannot be written stores nothing, leaves no file and says so.
// Owned by the conversation screen, its delegate; owns its RecordAudio. Main thread only.
class ConversationVoice final : public QObject, public RecordAudioDelegate
{
    Q_OBJECT
public:
    enum class AudioRoute { Session, Speaker };

    static constexpr qint64 kPeakIntervalMs = 500;
    static constexpr qint64 kPlayEndDelayMs = 100;
    static constexpr double kShortestClipSeconds = 1.0;
    static inline const char* const kTooShortText = "说话时间过短";
    static inline const char* const kNoMicrophoneText = "无法录音，请检查麦克风";
    static inline const char* const kSaveFailedText = "录音保存失败，请重试";

    explicit ConversationVoice(ConversationVoiceDelegate* delegate, QObject* parent = nullptr);
    ~ConversationVoice() override;
    Q_DISABLE_COPY_MOVE(ConversationVoice)

    RecordAudio* audioEngine() const { return m_audioEngine.get(); }
    void setPlayEndId(SystemSound::SoundId id) { m_playEndId = id; }

    // Hold to talk.
    void recordDidStart();
    void recordDidFinish();
    bool isRecording() const { return m_recording; }
    void checkVoicePeak();
    // The level image for a peak in dB below full scale (level = peak + 40).
    static QString peakImageName(float peakPower);

    // A tap on a clip's bubble: stops it when it plays, else plays it (and marks it read).
    void clickForAudioPlay(const std::shared_ptr<ChatMessage>& message);
    std::shared_ptr<ChatMessage> playingMessage() const { return m_playing; }
    // The screen went away: the proximity sensor is no longer followed.
    void stopProximityMonitoring() { m_proximityMonitoring = false; }

    void PlayStop() override;
    void PlayError() override;
    void playEndSound();
    void proximityChange();
    bool hasHeadset() const;
    bool proximityMonitoringEnabled() const { return m_proximityMonitoring; }
    AudioRoute audioRoute() const { return m_route; }

private:
    void toast(const char* text, ConversationVoiceDelegate::ToastPlace place);
    void endRecording();
    void setPlaying(const std::shared_ptr<ChatMessage>& message);
    // Stops what plays without its chime (another clip or a recording takes over).
    void silenceCurrentClip();

    DelegatePointer<ConversationVoiceDelegate> m_delegate;
    std::unique_ptr<RecordAudio> m_audioEngine;
    std::shared_ptr<ChatMessage> m_playing;
    Scheduler::Handle m_voicePeakTimer = 0;
    SystemSound::SoundId m_playEndId = SystemSound::kNoSound;
    AudioRoute m_route = AudioRoute::Session;
    bool m_recording = false;
    bool m_proximityMonitoring = false;
};

} // namespace lantu
