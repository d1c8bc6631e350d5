/*
 * Runs the spoken ride request. A press checks the pick-up position and the microphone, shows the
 * recording overlay, starts recording after a short delay and polls the voice level. A release, or
 * the end of the ring timer, stops the recording, rejects short takes and saves the rest as AMR.
 * The overlay's buttons then play, stop, cancel or confirm that file. m_audioFile, m_overlay and
 * the touch flags are shared by all steps, and each change of overlay reaches the view through
 * voiceOverlayChanged. The engine has this object as its delegate from construction until
 * destruction.
 */
#include "ride/VoiceRequest.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "platform/Analytics.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioError.h"
#include "ride/NextStepRules.h"
#include "ride/VoiceRequestView.h"
#include "trip/AmrFile.h"
#include "trip/Logging.h"

#include <QFile>

#include <cmath>

namespace lantu {

namespace {

const QString kFetchingAddressPlaceholder = QStringLiteral("获取地址中...");
const QString kEnterPickUpPlaceholder = QStringLiteral("请输入起点");
const QString kMuteKey = QStringLiteral("mute");
constexpr float kLevelOffset = 40.0f;

} // namespace

VoiceRequest::VoiceRequest(VoiceRequestView* view, QObject* parent)
    : QObject(parent)
    , m_view(view)
{
    m_audioEngine.setDelegate(this);
}

// The engine drops an unfinished recording without a file and stops its player without telling anyone.
VoiceRequest::~VoiceRequest()
{
    m_audioEngine.setDelegate(nullptr);
    // Drops any pending start, ring or level call that would otherwise run on this object after it
    // is gone.
    Scheduler::instance()->cancelAll(this);
}

void VoiceRequest::setSounds(SystemSound::SoundId touchSoundId, SystemSound::SoundId msgSentId)
{
    m_touchSoundId = touchSoundId;
    m_msgSentId = msgSentId;
}

void VoiceRequest::talkTouchDown(const PickUp& pickUp)
{
    const bool blank = CnHelper::isBlank(NextStepRules::withoutSpaces(pickUp.text));
    // A coordinate that is not a number counts as unusable too.
    if (!(pickUp.lat > 1) && !(pickUp.lng > 1)) {
        m_view->voiceWindowToast(kWaitForPositionToast);
        return;
    }
    // Blank text with this placeholder means the address is still being fetched, so the user is
    // asked to wait.
    if (blank && pickUp.placeholder == kFetchingAddressPlaceholder) {
        m_view->voiceWindowToast(kWaitForPositionToast);
        return;
    }
    // Blank text with the input prompt means no pick-up was found for the position.
    if (blank && pickUp.placeholder == kEnterPickUpPlaceholder) {
        m_view->voiceWindowToast(kBadPositionToast);
        return;
    }
    if (!AudioDevices::instance()->hasInput()) {
        m_view->voiceWindowToast(kNoMicrophoneToast);
        return;
    }
    if (!isMuted())
        SystemSound::instance()->playSystemSound(m_touchSoundId);
    showStartRecordView();
    // A new attempt discards the previous file and empties the order folder first.
    m_audioFile.clear();
    CnHelper::clearRcorderOrderFolder();
    m_startRecord = true;
    Scheduler* scheduler = Scheduler::instance();
    // Only one delayed start may be pending, so an earlier one is cancelled before a new one is
    // scheduled.
    scheduler->cancel(m_recordStartCall);
    // m_startRecord covers the delay before the engine records, so a release within that delay
    // ends with the too-short toast.
    m_recordStartCall = scheduler->singleShot(kRecordStartDelayMs, this, [this] { recordStart(); });
    stopPeakTimer();
    m_voicePeakTimer = scheduler->repeating(kPeakIntervalMs, this, [this] { checkVoicePeak(); });
    // Shows a level at once rather than after the first interval.
    checkVoicePeak();
}

void VoiceRequest::talkTouchUp()
{
    // A release with neither a recording nor a pending start is ignored, as happens after
    // endAttempt.
    if (!m_audioEngine.isRecording() && !m_startRecord)
        return;
    showStopRecordView();
    if (!m_audioEngine.isRecording()) {
        endAttempt(kTooShortToast);
        return;
    }
    m_startRecord = false;
    const std::optional<QString> caf = m_audioEngine.stopRecord();
    if (!caf) {
        endAttempt(kSaveFailedToast);
        return;
    }
    // Takes under kShortestSeconds are deleted and never reach keepRecording.
    if (m_audioEngine.recordedDuration() < kShortestSeconds) {
        QFile::remove(*caf);
        endAttempt(kTooShortToast);
        return;
    }
    keepRecording(*caf);
}

// The recording becomes "<uuid>.amr" in the order folder, written whole or not at all; without a file
// nothing is kept and "length" stays as it was, so confirming can never hand over a path without a file.
void VoiceRequest::keepRecording(const QString& cafPath)
{
    const QString target
        = QStringLiteral("%1/%2.amr").arg(CnHelper::getRecorderOrderFolder(), CnHelper::stringWithUUID());
    QByteArray recording;
    if (QFile file(cafPath); file.open(QIODevice::ReadOnly))
        recording = file.readAll();
    const std::optional<QByteArray> amr = encodeCafToAmr(recording, 1, 16);
    // The source file is removed whether or not encoding worked, so only the AMR copy is ever
    // kept.
    QFile::remove(cafPath);
    if (!amr || !writeAmrFile(target, *amr)) {
        qCWarning(lcVoice) << "the spoken request could not be saved as AMR";
        endAttempt(kSaveFailedToast);
        return;
    }
    // The order's length is read from the encoded bytes and stored only after the file was
    // written.
    CnLoginInfo::instance()->orderInfo().insert(kLengthKey, int(RecordAudio::getAudioTime(*amr)));
    stopPeakTimer();
    m_audioFile = target;
    if (!isMuted())
        SystemSound::instance()->playSystemSound(m_msgSentId);
    m_view->voiceOverlayChanged();
}

void VoiceRequest::recordStart()
{
    // The call has fired, so its id is no longer pending.
    m_recordStartCall = 0;
    const Error error = m_audioEngine.startRecord();
    if (error.isNull())
        return;
    qCInfo(lcVoice) << "the spoken request's recording did not start:" << error.description();
    endAttempt(kNoMicrophoneToast);
}

void VoiceRequest::checkVoicePeak()
{
    m_view->voiceLevelChanged(levelImageFor(m_audioEngine.getPeakPower()));
}

void VoiceRequest::didUpdateProgressView()
{
    // The ring timer ran out, so the recording ends as if the finger were lifted; this caps a
    // press at kRingMs.
    m_ringTimer = 0;
    talkTouchUp();
}

// The buttons change first: a play-back that cannot begin reports its end from inside play().
void VoiceRequest::playBtnPressed()
{
    if (m_audioFile.isEmpty()) {
        m_view->voiceViewToast(kPlayMissingToast);
        return;
    }
    QByteArray bytes;
    if (QFile file(m_audioFile); file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    setOverlay(Overlay::Playing);
    m_audioEngine.play(bytes);
}

void VoiceRequest::stopBtnPressed()
{
    if (m_audioFile.isEmpty())
        return;
    m_audioEngine.stopPlay();
    if (m_overlay == Overlay::Playing)
        setOverlay(Overlay::Recorded);
}

void VoiceRequest::PlayStop()
{
    if (m_overlay == Overlay::Playing)
        setOverlay(Overlay::Recorded);
    // Only a missing output device gets a toast; any other end just restores the buttons.
    if (AudioError::is(m_audioEngine.playError(), AudioError::Code::NoDevice))
        m_view->voiceViewToast(kNoOutputToast);
}

void VoiceRequest::PlayError()
{
    if (m_overlay == Overlay::Playing)
        setOverlay(Overlay::Recorded);
}

void VoiceRequest::cancelButtonPressed()
{
    m_audioEngine.stopPlay();
    m_navigationBarTakesTouches = true;
    setOverlay(Overlay::Hidden);
    CnLoginInfo::instance()->setAudioFile(QString());
}

void VoiceRequest::defButtonPressed(bool signedIn)
{
    m_audioEngine.stopPlay();
    if (m_audioFile.isEmpty()) {
        m_view->voiceViewToast(kConfirmMissingToast);
        return;
    }
    CnLoginInfo::instance()->setAudioFile(m_audioFile);
    Analytics::instance()->event(QStringLiteral("VoiceConfirmed"));
    m_view->voiceConfirmed();
    // When signed out, the overlay stays open, and the flag lets resumeAfterSignIn close it once
    // sign-in is done.
    if (!signedIn) {
        m_confirmedSignedOut = true;
        return;
    }
    m_navigationBarTakesTouches = true;
    setOverlay(Overlay::Hidden);
}

// The navigation bar takes touches again: with the overlay gone nothing else would give them back, and the
// side menus would stay shut.
void VoiceRequest::hideRecordView()
{
    Scheduler::instance()->cancel(m_ringTimer);
    m_audioFile.clear();
    m_navigationBarTakesTouches = true;
    setOverlay(Overlay::Hidden);
}

bool VoiceRequest::resumeAfterSignIn()
{
    if (!m_confirmedSignedOut)
        return false;
    m_audioEngine.stopPlay();
    m_navigationBarTakesTouches = true;
    setOverlay(Overlay::Hidden);
    return true;
}

bool VoiceRequest::dropRecording()
{
    if (!m_audioEngine.isRecording())
        return false;
    // A recording cut short is discarded, not saved.
    if (const std::optional<QString> caf = m_audioEngine.stopRecord())
        QFile::remove(*caf);
    Scheduler::instance()->cancel(m_recordStartCall);
    Scheduler::instance()->cancel(m_ringTimer);
    stopPeakTimer();
    m_startRecord = false;
    m_navigationBarTakesTouches = true;
    m_wordButtonTakesTouches = true;
    setOverlay(Overlay::Hidden);
    return true;
}

QString VoiceRequest::levelImageFor(float peakDecibels)
{
    // With the offset of 40, a peak of -15 dB gives level 25 and the middle icon. A peak of -25 dB
    // gives 15 and the lowest icon.
    const float level = peakDecibels + kLevelOffset;
    if (level >= 30)
        return QStringLiteral("voice_icon03");
    if (level >= 20)
        return QStringLiteral("voice_icon02");
    return QStringLiteral("voice_icon01");
}

bool VoiceRequest::isMuted()
{
    const std::optional<QVariantMap>& settings = CnLoginInfo::instance()->settingInfo();
    // Having no settings at all counts as sound on.
    return settings && settings->value(kMuteKey).toBool();
}

void VoiceRequest::showStartRecordView()
{
    // While recording, neither the navigation bar nor the word button takes touches.
    m_navigationBarTakesTouches = false;
    m_wordButtonTakesTouches = false;
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_ringTimer);
    m_ringTimer = scheduler->singleShot(kRingMs, this, [this] { didUpdateProgressView(); });
    setOverlay(Overlay::Recording);
}

// Not drawn yet: the caller decides whether the overlay stays.
void VoiceRequest::showStopRecordView()
{
    Scheduler::instance()->cancel(m_ringTimer);
    m_wordButtonTakesTouches = true;
    // Sets the field without setOverlay, so the view hears nothing and a signed-out confirmation
    // stays.
    m_overlay = Overlay::Recorded;
}

void VoiceRequest::endAttempt(const QString& toast)
{
    // Undoes every part of a started attempt, whichever step failed, then tells the user why.
    Scheduler::instance()->cancel(m_recordStartCall);
    Scheduler::instance()->cancel(m_ringTimer);
    stopPeakTimer();
    m_startRecord = false;
    m_navigationBarTakesTouches = true;
    m_wordButtonTakesTouches = true;
    setOverlay(Overlay::Hidden);
    m_view->voiceWindowToast(toast);
}

void VoiceRequest::stopPeakTimer()
{
    Scheduler::instance()->cancel(m_voicePeakTimer);
    // Zeroed so the field never names a timer that was cancelled.
    m_voicePeakTimer = 0;
}

// A confirmation holds for the recording in the overlay; a closed overlay or a new recording ends it.
void VoiceRequest::setOverlay(Overlay overlay)
{
    if (overlay == Overlay::Hidden || overlay == Overlay::Recording)
        m_confirmedSignedOut = false;
    m_overlay = overlay;
    m_view->voiceOverlayChanged();
}

} // namespace lantu
