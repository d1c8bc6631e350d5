/*
 * Exercises VoiceRequest's hold-to-talk flow against scripted audio devices, a counting sound
 * player, recorded analytics and the View below, with every timer driven by the environment's
 * manual clock. Each test starts from init(), which installs the audio, sound and analytics
 * instances before building the request, and ends in cleanup(), which tears them down in reverse
 * order. A test presses and releases the talk button, advances the clock, and then checks the
 * overlay state, which bars take touches, the toasts the view got, the AMR file in the order
 * folder, the stored length and the sounds played. The playback, confirm, cancel, switch-to-text
 * and mute tests use the private record() helper to get a waiting recording.
 */
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "platform/Analytics.h"
#include "platform/AppPaths.h"
#include "platform/SystemSound.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "ride/VoiceRequest.h"
#include "ride/VoiceRequestView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToneSweep.h"
#include "trip/AmrFile.h"
#include "trip/AudioTime.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

using namespace lantu;

// Registers PickUp with the meta-type system so it can be a QTest data column and be QFETCHed in
// the touch-down tests.
Q_DECLARE_METATYPE(VoiceRequest::PickUp)

namespace {

using Overlay = VoiceRequest::Overlay;

// An accepted pick-up for tests where the touch-down should go through: both coordinates above 1,
// a non-blank address text, then the placeholder as the fourth field.
const VoiceRequest::PickUp kResolved { 39.9, 116.4, QStringLiteral("王府井大街138号"), QStringLiteral("请输入起点") };

// Records what VoiceRequest reports to its view so the tests can compare it; overlay changes are
// ignored because the tests read overlay() directly.
struct View final : VoiceRequestView
{
    // Last image name the level meter sent; tests clear it and then check whether the meter writes
    // again.
    QString level;
    QStringList windowToasts;
    QStringList viewToasts;
    // Counts voiceConfirmed calls: the confirm test expects one, the failing paths expect zero.
    int confirmed = 0;

    void voiceOverlayChanged() override { }
    void voiceLevelChanged(const QString& imageName) override { level = imageName; }
    void voiceWindowToast(const QString& text) override { windowToasts << text; }
    void voiceViewToast(const QString& text) override { viewToasts << text; }
    void voiceConfirmed() override { ++confirmed; }
};

QStringList filesIn(const QString& folder)
{
    // File names only, without folders, so tests can compare against an empty list or build a path
    // from first().
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class TestVoiceRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The environment comes first: soundFile() below writes into its root.
        m_env = std::make_unique<TestEnvironment>();
        m_fakes = std::make_unique<Fakes>();
        // Twelve times the 8000 samples that levelMeter uses for its one-second tone, so every
        // hold in these tests has input left to read.
        m_fakes->devices.setInputPcm(toneSweep(8000 * 12));
        // All three instances are installed before the request exists.
        AudioDevices::setInstance(&m_fakes->devices);
        SystemSound::setInstance(&m_fakes->sound);
        Analytics::setInstance(&m_fakes->analytics);
        m_touchSound = m_fakes->sound.createSystemSoundId(soundFile(QStringLiteral("record.wav")));
        m_sentSound = m_fakes->sound.createSystemSoundId(soundFile(QStringLiteral("msg_sent.wav")));
        // Distinct ids let playCount tell the touch sound from the sent sound.
        QVERIFY(m_touchSound != m_sentSound);
        m_request = std::make_unique<VoiceRequest>(&m_fakes->view);
        m_request->setSounds(m_touchSound, m_sentSound);
    }

    void cleanup()
    {
        // The request goes first so it never outlives the instances it uses; the global instances
        // are cleared before the objects they point at are destroyed.
        m_request.reset();
        Analytics::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
        AudioDevices::setInstance(nullptr);
        m_fakes.reset();
        m_env.reset();
    }

    // Held from touch-down to release; the recorder starts 0.3 s after the touch-down.
    void holdAndRelease_data()
    {
        // holdMs counts from touch-down, so the recorded time is holdMs minus kRecordStartDelayMs
        // (300 ms in these rows); kept says whether the recording survives release, and length is
        // the stored kLengthKey value.
        QTest::addColumn<qint64>("holdMs");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("length");
        // 200 ms is below the start delay, so no input is ever opened.
        QTest::newRow("tap: the recorder never starts") << qint64(200) << false << 0;
        // 1.5 s of recording is still too short and is thrown away with a toast.
        QTest::newRow("1.5 s recorded") << qint64(300 + 1500) << false << 0;
        // 1.7 s is kept. Length 1 here and 4 for 4.9 s in the next row both fit whole seconds with
        // the fraction dropped.
        QTest::newRow("1.7 s recorded") << qint64(300 + 1700) << true << 1;
        QTest::newRow("4.9 s recorded") << qint64(300 + 4900) << true << 4;
    }

    void holdAndRelease()
    {
        QFETCH(qint64, holdMs);
        QFETCH(bool, kept);
        QFETCH(int, length);
        // A file left in the order folder by an earlier request; an accepted touch-down must
        // remove it.
        const QString earlier = CnHelper::getRecorderOrderFolder() + QStringLiteral("/EARLIER.amr");
        QVERIFY(writeAmrFile(earlier, QByteArray(kAmrMagic, kAmrMagicSize)));
        // A stored length of 7 shows that a discarded recording leaves the old value alone.
        m_env->loginInfo().orderInfo().insert(VoiceRequest::kLengthKey, 7);

        m_request->talkTouchDown(kResolved);
        QCOMPARE(m_request->overlay(), Overlay::Recording);
        // While recording, neither the navigation bar nor the word button takes touches.
        QVERIFY(!m_request->navigationBarTakesTouches());
        QVERIFY(!m_request->wordButtonTakesTouches());
        QCOMPARE(m_fakes->sound.playCount(m_touchSound), 1);
        QVERIFY(!QFile::exists(earlier));
        clock().advance(holdMs);
        m_request->talkTouchUp();

        // After release no recorder runs and the recordings folder is empty, whether the recording
        // was kept or discarded.
        QVERIFY(!m_request->startRecord());
        QVERIFY(!m_request->audioEngine().isRecording());
        QVERIFY(m_request->wordButtonTakesTouches());
        QCOMPARE(filesIn(AppPaths::recordings()), QStringList());
        const QStringList amrs = filesIn(CnHelper::getRecorderOrderFolder());
        if (!kept) {
            // The input device was opened once only if the hold outlasted the start delay.
            QCOMPARE(m_fakes->devices.inputsMade(), holdMs < VoiceRequest::kRecordStartDelayMs ? 0 : 1);
            QCOMPARE(m_fakes->view.windowToasts, QStringList { VoiceRequest::kTooShortToast });
            QCOMPARE(m_request->overlay(), Overlay::Hidden);
            QVERIFY(m_request->navigationBarTakesTouches());
            QVERIFY(m_request->audioFile().isEmpty());
            QCOMPARE(amrs, QStringList());
            QCOMPARE(m_fakes->sound.playCount(m_sentSound), 0);
            QCOMPARE(m_env->loginInfo().orderInfo().value(VoiceRequest::kLengthKey), QVariant(7));
            return;
        }
        QCOMPARE(m_fakes->view.windowToasts, QStringList());
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
        QVERIFY(!m_request->navigationBarTakesTouches());
        QCOMPARE(amrs.size(), 1);
        QCOMPARE(m_request->audioFile(), CnHelper::getRecorderOrderFolder() + QLatin1Char('/') + amrs.first());
        QVERIFY(amrs.first().endsWith(QStringLiteral(".amr")));
        QFile amr(m_request->audioFile());
        QVERIFY(amr.open(QIODevice::ReadOnly));
        const QByteArray bytes = amr.readAll();
        // One AMR frame per 20 ms of recording: for 1.7 s, (2000 - 300) / 20 = 85 frames, each
        // kAmrMaxFrameBytes long after the magic header.
        const qint64 frames = (holdMs - VoiceRequest::kRecordStartDelayMs) / 20;
        QCOMPARE(bytes.size(), kAmrMagicSize + kAmrMaxFrameBytes * frames);
        QCOMPARE(m_env->loginInfo().orderInfo().value(VoiceRequest::kLengthKey), QVariant(length));
        QCOMPARE(m_fakes->sound.playCount(m_sentSound), 1);
        // The meter stopped with the recording.
        m_fakes->view.level.clear();
        // Two seconds is four meter periods of 0.5 s, so a running meter would have written at
        // least once.
        clock().advance(2000);
        QCOMPARE(m_fakes->view.level, QString());
    }

    // Holding on ends the recording when the ring is full; the release that follows does nothing.
    void fullRing()
    {
        m_request->talkTouchDown(kResolved);
        // kRingMs is counted from touch-down here, start delay included; one millisecond short of
        // it the recording still runs.
        clock().advance(VoiceRequest::kRingMs - 1);
        QCOMPARE(m_request->overlay(), Overlay::Recording);
        clock().advance(1);
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
        const QString path = m_request->audioFile();
        QVERIFY(QFile::exists(path));
        // A full ring stores a length of 9.
        QCOMPARE(m_env->loginInfo().orderInfo().value(VoiceRequest::kLengthKey), QVariant(9));

        m_request->talkTouchUp();
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
        QCOMPARE(m_request->audioFile(), path);
        QCOMPARE(m_fakes->sound.playCount(m_sentSound), 1);
        QCOMPARE(m_fakes->view.windowToasts, QStringList());
    }

    void levelIcon_data()
    {
        // The rows bound the thresholds: -10 dB and louder give icon03, -15 to -20 dB give icon02,
        // -25 dB and quieter give icon01; the exact boundaries between rows are not pinned down.
        QTest::addColumn<float>("peak");
        QTest::addColumn<QString>("image");
        QTest::newRow("-10 dB") << -10.0f << "voice_icon03";
        QTest::newRow("full scale") << 0.0f << "voice_icon03";
        QTest::newRow("-15 dB") << -15.0f << "voice_icon02";
        QTest::newRow("-20 dB") << -20.0f << "voice_icon02";
        QTest::newRow("-25 dB") << -25.0f << "voice_icon01";
        QTest::newRow("silence") << -160.0f << "voice_icon01";
        // NaN falls through to the quietest image.
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << "voice_icon01";
    }

    void levelIcon()
    {
        QFETCH(float, peak);
        QFETCH(QString, image);
        QCOMPARE(VoiceRequest::levelImageFor(peak), image);
    }

    // The meter reads the recorder every 0.5 s: a tone at half of full scale (-6 dB), then silence.
    void levelMeter()
    {
        // One second of tone before the input goes quiet, so the readings at 1000 ms and 2500 ms
        // land on either side of it.
        m_fakes->devices.setInputPcm(toneSweep(8000));
        m_request->talkTouchDown(kResolved);
        // Cleared after touch-down so only readings taken by the meter count.
        m_fakes->view.level.clear();
        clock().advance(1000);
        // -6 dB is louder than -10 dB, hence icon03.
        QCOMPARE(m_fakes->view.level, QStringLiteral("voice_icon03"));
        clock().advance(1500);
        QCOMPARE(m_fakes->view.level, QStringLiteral("voice_icon01"));
    }

    void refusedTouchDown_data()
    {
        QTest::addColumn<VoiceRequest::PickUp>("pickUp");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("toast");
        const QString fetching = QStringLiteral("获取地址中...");
        const QString enter = QStringLiteral("请输入起点");
        const QString address = QStringLiteral("北京站");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Both coordinates at 0 means there is no position yet.
        QTest::newRow("no position") << VoiceRequest::PickUp { 0, 0, address, enter } << true
                                     << VoiceRequest::kWaitForPositionToast;
        // NaN coordinates are refused the same way as zero ones.
        QTest::newRow("no number") << VoiceRequest::PickUp { nan, nan, address, enter } << true
                                   << VoiceRequest::kWaitForPositionToast;
        // Whitespace-only text counts as blank; with the fetching placeholder the address is still
        // on its way.
        QTest::newRow("address under way") << VoiceRequest::PickUp { 39.9, 116.4, QStringLiteral("  "), fetching }
                                           << true << VoiceRequest::kWaitForPositionToast;
        // Empty text once the placeholder has settled means the address lookup failed, which gets
        // a different toast.
        QTest::newRow("address failed") << VoiceRequest::PickUp { 39.9, 116.4, QString(), enter } << true
                                        << VoiceRequest::kBadPositionToast;
        // A resolved pick-up is refused only for lack of a microphone input.
        QTest::newRow("no microphone") << kResolved << false << VoiceRequest::kNoMicrophoneToast;
    }

    // A refused touch-down records nothing and leaves the waiting request's file alone.
    void refusedTouchDown()
    {
        QFETCH(VoiceRequest::PickUp, pickUp);
        QFETCH(bool, microphone);
        QFETCH(QString, toast);
        // Set before touch-down so the microphone check at touch-down sees it.
        m_fakes->devices.setHasInput(microphone);
        const QString earlier = CnHelper::getRecorderOrderFolder() + QStringLiteral("/EARLIER.amr");
        QVERIFY(writeAmrFile(earlier, QByteArray(kAmrMagic, kAmrMagicSize)));
        m_request->talkTouchDown(pickUp);
        // 3 s is long enough that an accepted touch-down would have recorded.
        clock().advance(3000);
        m_request->talkTouchUp();
        QCOMPARE(m_fakes->view.windowToasts, QStringList { toast });
        QCOMPARE(m_request->overlay(), Overlay::Hidden);
        QVERIFY(m_request->navigationBarTakesTouches());
        QCOMPARE(m_fakes->devices.inputsMade(), 0);
        QCOMPARE(m_fakes->sound.playCount(m_touchSound), 0);
        // Unlike in holdAndRelease, the earlier file survives because nothing was accepted.
        QVERIFY(QFile::exists(earlier));
    }

    // Only both coordinates at 1 or below stop a recording; a pick-up text or a settled placeholder passes.
    void acceptedTouchDown_data()
    {
        QTest::addColumn<VoiceRequest::PickUp>("pickUp");
        // Latitude 0.5 alone is not enough to refuse, because the longitude is above 1.
        QTest::newRow("latitude below 1") << VoiceRequest::PickUp { 0.5, 116.4, QStringLiteral("x"), QString() };
        // Non-blank text passes even while the fetching placeholder shows.
        QTest::newRow("text while resolving")
            << VoiceRequest::PickUp { 39.9, 116.4, QStringLiteral("北京站"), QStringLiteral("获取地址中...") };
        // Empty text passes when the placeholder is neither of the two used by the refusal rows.
        QTest::newRow("blank, other placeholder")
            << VoiceRequest::PickUp { 39.9, 116.4, QString(), QStringLiteral("请搜索起点") };
    }

    void acceptedTouchDown()
    {
        QFETCH(VoiceRequest::PickUp, pickUp);
        m_request->talkTouchDown(pickUp);
        // Recording has begun once exactly kRecordStartDelayMs has passed since touch-down.
        clock().advance(VoiceRequest::kRecordStartDelayMs);
        QVERIFY(m_request->audioEngine().isRecording());
        QCOMPARE(m_fakes->view.windowToasts, QStringList());
    }

    // A microphone that is gone by the time the recorder starts ends the attempt there.
    void recorderFailsToStart()
    {
        m_request->talkTouchDown(kResolved);
        // The input vanishes between touch-down and the delayed start.
        m_fakes->devices.setHasInput(false);
        clock().advance(VoiceRequest::kRecordStartDelayMs);
        QCOMPARE(m_fakes->view.windowToasts, QStringList { VoiceRequest::kNoMicrophoneToast });
        QCOMPARE(m_request->overlay(), Overlay::Hidden);
        QVERIFY(!m_request->startRecord());
        QVERIFY(m_request->navigationBarTakesTouches());
        QVERIFY(m_request->wordButtonTakesTouches());
        // The later release, plus a full ring's worth of time, adds no second toast and no
        // automatic stop.
        m_request->talkTouchUp();
        clock().advance(VoiceRequest::kRingMs);
        QCOMPARE(m_fakes->view.windowToasts.size(), 1);
        QCOMPARE(filesIn(AppPaths::recordings()), QStringList());
    }

    // An order folder that cannot be made (a file holds its name): no path, no sound, "length" kept.
    void saveFails()
    {
        m_env->loginInfo().orderInfo().insert(VoiceRequest::kLengthKey, 7);
        m_request->talkTouchDown(kResolved);
        // Built here to name the order folder; a plain file under that name makes creating the
        // folder fail.
        const QString folder = CnHelper::documentPath() + QStringLiteral("/Send/Order");
        QDir().mkpath(CnHelper::documentPath() + QStringLiteral("/Send"));
        // The blocker appears after the touch-down, so only the save at release runs into it.
        QFile blocker(folder);
        // Opening for writing creates an empty file under the folder's name.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        clock().advance(3000);
        m_request->talkTouchUp();
        QCOMPARE(m_fakes->view.windowToasts, QStringList { VoiceRequest::kSaveFailedToast });
        QCOMPARE(m_request->overlay(), Overlay::Hidden);
        QVERIFY(m_request->audioFile().isEmpty());
        QCOMPARE(m_fakes->sound.playCount(m_sentSound), 0);
        QCOMPARE(m_env->loginInfo().orderInfo().value(VoiceRequest::kLengthKey), QVariant(7));
        QCOMPARE(filesIn(AppPaths::recordings()), QStringList());
        // With no file waiting, the confirm button confirms nothing.
        m_request->defButtonPressed(true);
        QCOMPARE(m_fakes->view.confirmed, 0);
    }

    void playBack()
    {
        // record() leaves 3 s of recording waiting.
        record();
        m_request->playBtnPressed();
        QCOMPARE(m_request->overlay(), Overlay::Playing);
        QVERIFY(m_request->audioEngine().isPlaying());
        // Stopping returns to Recorded with the recording still waiting.
        m_request->stopBtnPressed();
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
        QVERIFY(!m_request->audioEngine().isPlaying());

        m_request->playBtnPressed();
        // 4 s outlasts the 3 s recording, so play-back ends by itself and the overlay returns to
        // Recorded.
        clock().advance(4000);
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
        // The scripted output received samples.
        QVERIFY(!m_fakes->devices.played().isEmpty());
        QCOMPARE(m_fakes->view.viewToasts, QStringList());
    }

    // Without an output the play-back ends inside play(): the play button shows again, with a toast.
    void playBackWithoutOutput()
    {
        record();
        // The output is removed after recording, so only play-back is affected.
        m_fakes->devices.setHasOutput(false);
        m_request->playBtnPressed();
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
        QCOMPARE(m_fakes->view.viewToasts, QStringList { VoiceRequest::kNoOutputToast });
    }

    void playAndConfirmWithoutFile()
    {
        // Neither button has a file to use: the play toast comes first, then the confirm toast, in
        // call order.
        m_request->playBtnPressed();
        m_request->defButtonPressed(true);
        QCOMPARE(m_fakes->view.viewToasts,
            (QStringList { VoiceRequest::kPlayMissingToast, VoiceRequest::kConfirmMissingToast }));
        QCOMPARE(m_fakes->view.confirmed, 0);
        // Nothing reaches login info.
        QVERIFY(m_env->loginInfo().audioFile().isNull());
    }

    void confirm_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in: the overlay closes") << true;
        QTest::newRow("signed out: it stays behind the sign-in screen") << false;
    }

    void confirm()
    {
        QFETCH(bool, signedIn);
        record();
        // Confirming during play-back must stop it.
        m_request->playBtnPressed();
        // The argument tells whether a user is signed in.
        m_request->defButtonPressed(signedIn);
        QVERIFY(!m_request->audioEngine().isPlaying());
        // The confirmed path is handed to login info.
        QCOMPARE(m_env->loginInfo().audioFile(), m_request->audioFile());
        QCOMPARE(m_fakes->view.confirmed, 1);
        QVERIFY(m_fakes->analytics.calls().contains(QStringLiteral("event VoiceConfirmed")));
        // When signed out, the overlay stays Recorded and the navigation bar stays blocked.
        QCOMPARE(m_request->overlay(), signedIn ? Overlay::Hidden : Overlay::Recorded);
        QCOMPARE(m_request->navigationBarTakesTouches(), signedIn);
    }

    void cancel()
    {
        // A path already held by login info; cancel must clear it.
        m_env->loginInfo().setAudioFile(QStringLiteral("/earlier.amr"));
        record();
        m_request->playBtnPressed();
        m_request->cancelButtonPressed();
        QVERIFY(!m_request->audioEngine().isPlaying());
        QCOMPARE(m_request->overlay(), Overlay::Hidden);
        QVERIFY(m_request->navigationBarTakesTouches());
        // isNull rather than isEmpty: cancel resets login info's audio file outright.
        QVERIFY(m_env->loginInfo().audioFile().isNull());
    }

    // The switch to text closes the overlay and forgets the waiting recording, not the confirmed one; the
    // navigation bar takes touches again.
    void switchToText()
    {
        m_env->loginInfo().setAudioFile(QStringLiteral("/confirmed.amr"));
        record();
        m_request->hideRecordView();
        QCOMPARE(m_request->overlay(), Overlay::Hidden);
        QVERIFY(m_request->audioFile().isEmpty());
        QCOMPARE(m_env->loginInfo().audioFile(), QStringLiteral("/confirmed.amr"));
        QVERIFY(m_request->navigationBarTakesTouches());
        // Play after the switch finds no file.
        m_request->playBtnPressed();
        QCOMPARE(m_fakes->view.viewToasts, QStringList { VoiceRequest::kPlayMissingToast });
    }

    void mute()
    {
        // The mute setting silences both sounds but still keeps the recording.
        m_env->loginInfo().setSettingInfo(QVariantMap { { QStringLiteral("mute"), true } });
        record();
        QCOMPARE(m_fakes->sound.playCount(m_touchSound), 0);
        QCOMPARE(m_fakes->sound.playCount(m_sentSound), 0);
        QVERIFY(!m_request->audioFile().isEmpty());
    }

private:
    // The stand-ins of one test: audio ends, sounds and analytics that count, the screen's side.
    struct Fakes
    {
        // One Fakes is built per test in init() and destroyed in cleanup(), so counts never carry
        // over between tests.
        ScriptedAudioDevices devices;
        SystemSound sound;
        Analytics analytics;
        View view;
    };

    // The timers in these tests move only when clock().advance() is called.
    ManualScheduler& clock() { return m_env->scheduler(); }

    // The sound stand-in needs a file to hand out an id.
    QString soundFile(const QString& name) const
    {
        const QString path = m_env->root() + QLatin1Char('/') + name;
        QFile file(path);
        // Opening creates an empty file; the QFile closes it when it goes out of scope.
        file.open(QIODevice::WriteOnly);
        return path;
    }

    // A recording of 3 s waiting in the overlay.
    void record()
    {
        m_request->talkTouchDown(kResolved);
        // The 300 ms start delay plus 3000 ms of recording.
        clock().advance(3300);
        m_request->talkTouchUp();
        QCOMPARE(m_request->overlay(), Overlay::Recorded);
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Fakes> m_fakes;
    // kNoSound until init() asks for real ids.
    SystemSound::SoundId m_touchSound = SystemSound::kNoSound;
    SystemSound::SoundId m_sentSound = SystemSound::kNoSound;
    // Declared last, so it is destroyed before the fakes even if cleanup() did not reset it.
    std::unique_ptr<VoiceRequest> m_request;
};

// Runs under a QCoreApplication, so no widgets are needed.
QTEST_GUILESS_MAIN(TestVoiceRequest)
#include "tst_voicerequest.moc"
