/*
 * Runs voice recording and clip playback for a conversation through one RecordAudio engine, and
 * reports each state change to the delegate. A recording polls the peak level on a timer, then on
 * finish is either dropped or encoded to an AMR file. Playback tracks the single playing message,
 * and the engine's PlayStop and PlayError callbacks clear it. Clearing that message before
 * stopping the engine keeps stopped clips from chiming.
 */
#include "trip/ConversationVoice.h"

#include "app/MessageRinger.h"
#include "app/store/ChatMessage.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "platform/Localization.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioError.h"
#include "trip/AmrFile.h"
#include "trip/Logging.h"
#include "trip/RecordAudio.h"

#include <QFile>

namespace lantu {

namespace {

using ToastPlace = ConversationVoiceDelegate::ToastPlace;

// At most what the AMR functions take in: a bigger file is no clip of ours or the driver's.
QByteArray readClip(const QString& path)
{
    // Reads one byte past the AMR limit, so an oversized file comes back longer than
    // kMaxAmrInputBytes instead of being cut to a size that looks valid. An empty path or a file
    // that cannot be opened gives empty data.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMaxAmrInputBytes + 1);
}

QByteArray readRecording(const QString& path)
{
    QFile file(path);
    // A recording that cannot be opened reaches the encoder as empty data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ConversationVoice::ConversationVoice(ConversationVoiceDelegate* delegate, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_audioEngine(std::make_unique<RecordAudio>())
{
    m_audioEngine->setDelegate(this);
}

ConversationVoice::~ConversationVoice()
{
    // Detaching first means the engine cannot call back into this object while its members are
    // being destroyed.
    m_audioEngine->setDelegate(nullptr);
}

void ConversationVoice::toast(const char* text, ToastPlace place)
{
    if (m_delegate)
        m_delegate->voiceToast(Localization::text(text), place);
}

void ConversationVoice::recordDidStart()
{
    silenceCurrentClip();
    const Error error = m_audioEngine->startRecord();
    if (!error.isNull()) {
        // m_recording stays false on failure, so the matching recordDidFinish returns at once.
        toast(AudioError::is(error, AudioError::Code::NoDevice) ? kNoMicrophoneText : kSaveFailedText,
            ToastPlace::Window);
        return;
    }
    m_recording = true;
    if (m_delegate)
        m_delegate->voiceRecordingDidStart();
    Scheduler* scheduler = Scheduler::instance();
    // Any earlier meter timer is cancelled so two never run; the direct call then gives a reading
    // straight away instead of after 500 ms.
    scheduler->cancel(m_voicePeakTimer);
    m_voicePeakTimer = scheduler->repeating(kPeakIntervalMs, this, [this] { checkVoicePeak(); });
    checkVoicePeak();
}

QString ConversationVoice::peakImageName(float peakPower)
{
    // The peak is shifted by 40. For example, −15 dB gives 25, which shows signal2; −35 dB gives
    // 5, which shows no image.
    const float level = peakPower + 40;
    if (level >= 30)
        return QStringLiteral("signal3");
    if (level >= 20)
        return QStringLiteral("signal2");
    if (level >= 10)
        return QStringLiteral("signal1");
    return QString();
}

void ConversationVoice::checkVoicePeak()
{
    if (m_delegate)
        m_delegate->voicePeakDidChange(peakImageName(m_audioEngine->getPeakPower()));
}

// A clip is kept only when it is a second or longer and its AMR file is written; the recording's own file
// goes in every case.
void ConversationVoice::recordDidFinish()
{
    if (!m_recording)
        return;
    // The flag is cleared first, so a second release is ignored.
    m_recording = false;
    const std::optional<QString> recording = m_audioEngine->stopRecord();
    if (!recording) {
        toast(kSaveFailedText, ToastPlace::Window);
        endRecording();
        return;
    }
    // For example, a 0.6 s clip is under the 1.0 s minimum: its file is deleted and a short-clip
    // toast is shown.
    if (m_audioEngine->recordedDuration() < kShortestClipSeconds) {
        toast(kTooShortText, ToastPlace::View);
        QFile::remove(*recording);
        endRecording();
        return;
    }
    const QString amrPath = QStringLiteral("%1/%2.amr").arg(CnHelper::getRecorderFolder(), CnHelper::stringWithUUID());
    const std::optional<QByteArray> amr = encodeCafToAmr(readRecording(*recording), 1, 16);
    // The raw recording is deleted before the encode result is checked, so no path leaves it
    // behind.
    QFile::remove(*recording);
    if (!amr || !writeAmrFile(amrPath, *amr)) {
        qCWarning(lcVoice) << "voice clip not kept:" << (amr ? "its file could not be written" : "no audio in it");
        toast(kSaveFailedText, ToastPlace::Window);
        endRecording();
        return;
    }
    if (m_delegate)
        m_delegate->voiceClipDidFinish(amrPath, RecordAudio::getAudioTime(*amr));
    endRecording();
}

void ConversationVoice::endRecording()
{
    Scheduler::instance()->cancel(m_voicePeakTimer);
    m_voicePeakTimer = 0;
    if (m_delegate)
        m_delegate->voiceRecordingDidEnd();
}

void ConversationVoice::setPlaying(const std::shared_ptr<ChatMessage>& message)
{
    // Setting the same message again sends no delegate callback.
    if (message == m_playing)
        return;
    m_playing = message;
    if (m_delegate)
        m_delegate->voicePlayingDidChange(message);
}

void ConversationVoice::silenceCurrentClip()
{
    // The playing message is cleared before stopping, so the PlayStop that follows sees nothing
    // playing and skips the chime.
    setPlaying(nullptr);
    m_audioEngine->stopPlay();
}

void ConversationVoice::clickForAudioPlay(const std::shared_ptr<ChatMessage>& message)
{
    if (!message)
        return;
    // A tap on the clip that is playing stops it, without a chime for the same reason.
    if (message == m_playing) {
        m_proximityMonitoring = false;
        m_audioEngine->stopPlay();
        setPlaying(nullptr);
        return;
    }
    silenceCurrentClip();
    m_proximityMonitoring = true;
    // The audio route is chosen before playback starts.
    proximityChange();
    setPlaying(message);
    // The read mark is saved only when it changes.
    if (!message->isread()) {
        message->setIsread(true);
        if (LocalStore* store = message->store())
            store->save();
    }
    m_audioEngine->play(readClip(message->msglocalpath()));
}

void ConversationVoice::PlayStop()
{
    // The chime is due only when a clip was still recorded as playing and the engine reports no
    // play error.
    const bool ended = m_playing != nullptr;
    setPlaying(nullptr);
    m_proximityMonitoring = false;
    // No chime for a clip that never started, nor for one another clip or a recording cut off.
    if (ended && m_audioEngine->playError().isNull())
        Scheduler::instance()->singleShot(kPlayEndDelayMs, this, [this] { playEndSound(); });
}

void ConversationVoice::PlayError()
{
    // A failed clip is shown as stopped and gets no chime.
    setPlaying(nullptr);
}

void ConversationVoice::playEndSound()
{
    if (!MessageRinger::isMuted())
        SystemSound::instance()->playSystemSound(m_playEndId);
}

void ConversationVoice::proximityChange()
{
    // A headset keeps the session route; anything else uses the loudspeaker.
    m_route = hasHeadset() ? AudioRoute::Session : AudioRoute::Speaker;
}

bool ConversationVoice::hasHeadset() const
{
    const QString route = AudioDevices::instance()->defaultOutputName();
    // An empty output name counts as no headset.
    if (route.isEmpty()) {
        qCDebug(lcVoice) << "AudioRoute: SILENT, do nothing!";
        return false;
    }
    qCDebug(lcVoice).noquote() << "AudioRoute:" << route;
    return route.contains(QLatin1String("Headphone"), Qt::CaseInsensitive)
        || route.contains(QLatin1String("Headset"), Qt::CaseInsensitive);
}

} // namespace lantu
