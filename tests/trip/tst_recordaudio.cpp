// The case tables join bytes with +, which must give QByteArray values rather than string builders.
#undef QT_USE_QSTRINGBUILDER

#include "platform/AppPaths.h"
#include "platform/ManualScheduler.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestDataConcatenation.h"
#include "tests/support/ToneSweep.h"
#include "trip/AmrFile.h"
#include "trip/RecordAudio.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace lantu;

namespace {

// Tests RecordAudio against a manual clock, scripted audio devices and a temporary app root,
// driving it only through its public calls and checking what the delegate hears. Each test gets
// fresh fixtures from init(), which installs them as global instances before RecordAudio is made,
// and cleanup() removes them. Time moves only when a test calls the scheduler's advance(), so
// playback and recording lengths follow from the milliseconds passed. Events records each delegate
// callback as a word, so tests can compare the exact order of start, stop and error.
const QFile::Permissions kUserOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions kOthersAndGroup
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The manual clock starts at 1'700'000'000'000 ms since 1970.
const QString kFirstRecordingName = QStringLiteral("721692800000.caf");

// Delegate that logs each callback; onStop, if set, runs exactly once on the next stop.
struct Events final : RecordAudioDelegate
{
    QStringList events;
    std::function<void()> onStop;

    void PlayStart() override { events << "start"; }
    void PlayStop() override
    {
        events << "stop";
        if (onStop)
            std::exchange(onStop, nullptr)();
    }
    void PlayError() override { events << "error"; }
};

// Encodes a tone sweep of frames × kAmrFrameSamples samples; the qint64 cast keeps the product
// from overflowing int, and the result is dereferenced assuming encoding succeeds.
QByteArray amrOf(int frames)
{
    return *encodePcmToAmr(toneSweep(qint64(frames) * kAmrFrameSamples), 1, 16);
}

// Four-byte little-endian field, as used for the RIFF and chunk sizes in the WAV case below.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

} // namespace

class TestRecordAudio : public QObject
{
    Q_OBJECT

private:
    QString recordings() const { return QDir(m_tmp->path()).filePath(QStringLiteral("Recordings")); }

private Q_SLOTS:
    // The root, scheduler and devices are installed before RecordAudio is constructed, so it is
    // built with all of them in place.
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        AppPaths::setRoot(m_tmp->path());
        m_scheduler = std::make_unique<ManualScheduler>();
        Scheduler::setInstance(m_scheduler.get());
        m_devices = std::make_unique<ScriptedAudioDevices>();
        AudioDevices::setInstance(m_devices.get());
        m_audio = std::make_unique<RecordAudio>();
        m_events = std::make_unique<Events>();
        m_audio->setDelegate(m_events.get());
    }

    // m_audio goes first, while the delegate, devices and scheduler it was given still exist; each
    // global is cleared before its object is destroyed.
    void cleanup()
    {
        m_audio.reset();
        m_events.reset();
        AudioDevices::setInstance(nullptr);
        m_devices.reset();
        Scheduler::setInstance(nullptr);
        m_scheduler.reset();
        AppPaths::setRoot(QString());
        m_tmp.reset();
    }

    void playToggles()
    {
        const QByteArray amr = amrOf(50);
        m_audio->play(amr);
        QCOMPARE(m_events->events, QStringList { "start" });
        QVERIFY(m_audio->isPlaying());
        m_scheduler->advance(200);
        // Playing the same bytes while they play acts as a toggle and stops, and a third call
        // starts again.
        m_audio->play(amr);
        QCOMPARE(m_events->events, (QStringList { "start", "stop" }));
        QVERIFY(!m_audio->isPlaying());
        m_audio->play(amr);
        QCOMPARE(m_events->events, (QStringList { "start", "stop", "start" }));
        QVERIFY(m_audio->isPlaying());
    }

    void otherBytesWhilePlayingOnlyStop()
    {
        m_audio->play(amrOf(50));
        m_audio->play(amrOf(10));
        QCOMPARE(m_events->events, (QStringList { "start", "stop" }));
        QVERIFY(!m_audio->isPlaying());
        // Only one output was ever opened: the new bytes stop the old playback without starting
        // themselves.
        QCOMPARE(m_devices->outputsMade(), 1);
    }

    void stopPlayWhileIdleSendsNothing()
    {
        m_audio->stopPlay();
        QVERIFY(m_events->events.isEmpty());
    }

    void playsToTheEndOnce()
    {
        const QByteArray amr = amrOf(10);
        m_audio->play(amr);
        // Ten frames last 200 ms, so 10 s is far past the end; the device must have received
        // exactly the decoded PCM, without the WAV header.
        m_scheduler->advance(10'000);
        QCOMPARE(m_events->events, (QStringList { "start", "stop" }));
        QVERIFY(!m_audio->isPlaying());
        QCOMPARE(m_devices->played(), decodeAmrToWave(amr)->sliced(kWaveHeaderBytes));
        QVERIFY(m_audio->playError().isNull());
        // After a natural end this starts again rather than toggling off.
        m_audio->play(amr);
        QCOMPARE(m_events->events.last(), "start");
    }

    void unplayableEndsWithOneStop_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<int>("code");

        const int notPlayable = int(AudioError::Code::NotPlayable);
        QTest::newRow("neither AMR nor 3GP") << QByteArray("not a voice file") << true << notPlayable;
        QTest::newRow("AMR without a whole frame") << QByteArray(kAmrMagic) + "\x3c\x01" << true << notPlayable;
        QTest::newRow("no bytes") << QByteArray() << true << notPlayable;
        QTest::newRow("no audio output") << amrOf(10) << false << int(AudioError::Code::NoDevice);
    }

    void unplayableEndsWithOneStop()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hasOutput);
        QFETCH(int, code);
        m_devices->setHasOutput(hasOutput);
        m_audio->play(bytes);
        m_scheduler->advance(1000);
        // Failing input gives a stop without any start.
        QCOMPARE(m_events->events, QStringList { "stop" });
        QVERIFY(!m_audio->isPlaying());
        QCOMPARE(m_audio->playError().domain, AudioError::kDomain);
        QCOMPARE(m_audio->playError().code, qint64(code));
    }

    void outputFailingWhilePlayingEndsWithOneError()
    {
        m_devices->setOutputFailsAfterMs(100);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed while playing"));
        m_audio->play(amrOf(50));
        m_scheduler->advance(5000);
        // A device failure after 100 ms reports error in place of stop, and the next play clears
        // playError.
        QCOMPARE(m_events->events, (QStringList { "start", "error" }));
        QVERIFY(!m_audio->isPlaying());
        QVERIFY(AudioError::is(m_audio->playError(), AudioError::Code::DeviceFailed));
        m_devices->setOutputFailsAfterMs(-1);
        m_audio->play(amrOf(5));
        QVERIFY(m_audio->isPlaying());
        QVERIFY(m_audio->playError().isNull());
    }

    void playsWithADelegateThatAnswersNothing()
    {
        // The base delegate is used as it stands, and a null delegate must work as well.
        RecordAudioDelegate silent;
        m_audio->setDelegate(&silent);
        m_audio->play(amrOf(5));
        QVERIFY(m_audio->isPlaying());
        m_scheduler->advance(1000);
        QVERIFY(!m_audio->isPlaying());
        m_audio->setDelegate(nullptr);
        m_audio->play(amrOf(5));
        QVERIFY(m_audio->isPlaying());
    }

    void delegateMayPlayAgainFromStop()
    {
        const QByteArray amr = amrOf(5);
        m_events->onStop = [&] { m_audio->play(amr); };
        m_audio->play(amr);
        // Five frames last 100 ms, so 110 ms passes the end and the stop callback restarts
        // playback.
        m_scheduler->advance(110);
        QCOMPARE(m_events->events, (QStringList { "start", "stop", "start" }));
        QVERIFY(m_audio->isPlaying());
    }

    void sendStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("playing");

        QTest::newRow("0: start, the player stays") << 0 << QStringList { "start" } << true;
        QTest::newRow("1: stop") << 1 << QStringList { "stop" } << false;
        QTest::newRow("2: error") << 2 << QStringList { "error" } << false;
        // Per these rows, a status outside 0–2 sends no event yet still leaves the player stopped.
        QTest::newRow("another number") << 7 << QStringList() << false;
    }

    void sendStatus()
    {
        QFETCH(int, status);
        QFETCH(QStringList, events);
        QFETCH(bool, playing);
        m_audio->play(amrOf(50));
        m_events->events.clear();
        m_audio->sendStatus(status);
        QCOMPARE(m_events->events, events);
        QCOMPARE(m_audio->isPlaying(), playing);
    }

    void destructionTellsNobody()
    {
        m_audio->play(amrOf(50));
        m_audio.reset();
        // Once destroyed, the player must not reach the delegate even as the clock runs past the
        // end.
        m_scheduler->advance(5000);
        QCOMPARE(m_events->events, QStringList { "start" });
    }

    void recordsIntoATimeNamedCaf()
    {
        const QByteArray sweep = toneSweep(16000);
        m_devices->setInputPcm(sweep);
        QVERIFY(m_audio->startRecord().isNull());
        QVERIFY(m_audio->isRecording());
        // 16000 samples over 2000 ms give the expected 2.0 s, the rate these tests assume.
        m_scheduler->advance(2000);
        const std::optional<QString> path = m_audio->stopRecord();
        QVERIFY(!m_audio->isRecording());
        QCOMPARE(path, std::optional(QDir(recordings()).filePath(kFirstRecordingName)));
        QCOMPARE(m_audio->recordedDuration(), 2.0);
        const QByteArray caf = FileBytes::read(*path);
        // The data after the CAF header must be the scripted PCM unchanged.
        QCOMPARE(caf.sliced(skipCafHeader(caf)), sweep);
        QCOMPARE(encodeCafToAmr(caf, 1, 16), encodePcmToAmr(sweep, 1, 16));
        QVERIFY(!m_audio->stopRecord());
    }

    void recordsIntoAFolderOnlyTheUserEnters_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("new folder") << false;
        QTest::newRow("folder left open by an earlier build") << true;
    }

    void recordsIntoAFolderOnlyTheUserEnters()
    {
        QFETCH(bool, leftOpen);
        if (leftOpen) {
            QVERIFY(QDir().mkpath(recordings()));
            // 0x7777 sets every read, write and execute flag for owner, user, group and others,
            // opening the folder to all.
            QVERIFY(QFile::setPermissions(recordings(), QFile::Permissions(0x7777)));
        }
        QVERIFY(m_audio->startRecord().isNull());
        QCOMPARE(QFileInfo(m_audio->recordedTmpFile()).absolutePath(), recordings());
        // Whether the folder is new or left open, startRecord must strip all group and other
        // permissions and keep the owner's.
        QCOMPARE(QFileInfo(recordings()).permissions() & kOthersAndGroup, QFile::Permissions());
        QVERIFY(QFileInfo(recordings()).permissions().testFlags(kUserOnly));
        m_scheduler->advance(500);
        QVERIFY(m_audio->stopRecord());
    }

    void metersThePeakSinceTheLastCall()
    {
        QCOMPARE(m_audio->getPeakPower(), 0.0f);
        // 160 silent 16-bit samples with one sample of 16384 at byte 100.
        QByteArray loud(320, '\0');
        qToLittleEndian<qint16>(16384, loud.data() + 100);
        m_devices->setInputPcm(loud);
        QVERIFY(m_audio->startRecord().isNull());
        m_scheduler->advance(500);
        // The peak 16384 is half of 32768, and 20·log10(0.5) ≈ −6.0206 dB.
        QVERIFY(qAbs(m_audio->getPeakPower() + 6.0206f) < 0.001f);
        m_scheduler->advance(500);
        // No louder sample arrived since the previous read, so the meter reports −160.
        QCOMPARE(m_audio->getPeakPower(), -160.0f);
        m_audio->stopRecord();
        QCOMPARE(m_audio->getPeakPower(), 0.0f);
    }

    void recordsNothingWithoutAMicrophone()
    {
        m_devices->setHasInput(false);
        QVERIFY(AudioError::is(m_audio->startRecord(), AudioError::Code::NoDevice));
        QVERIFY(!m_audio->isRecording());
        QCOMPARE(m_audio->getPeakPower(), 0.0f);
        m_scheduler->advance(1000);
        QVERIFY(!m_audio->stopRecord());
        // The failed start must leave no file behind.
        QCOMPARE(QDir(recordings()).entryList(QDir::Files), QStringList());
    }

    void recordsNothingWhereNoFileCanBeMade()
    {
        // A recordings "folder" that is a file: no file can be made inside it, not even by root.
        QFile file(recordings());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recording file not created"));
        QVERIFY(AudioError::is(m_audio->startRecord(), AudioError::Code::FileFailed));
        QVERIFY(!m_audio->isRecording());
    }

    void aNewRecordingDropsTheOneUnderWay()
    {
        QVERIFY(m_audio->startRecord().isNull());
        m_scheduler->advance(500);
        // The second start comes at 500 ms, so the kept file is named 500 ms past the first name
        // and lasts 1200 − 500 = 700 ms.
        QVERIFY(m_audio->startRecord().isNull());
        m_scheduler->advance(700);
        const std::optional<QString> path = m_audio->stopRecord();
        QVERIFY(path);
        QCOMPARE(QFileInfo(*path).fileName(), QStringLiteral("721692800500.caf"));
        QCOMPARE(m_audio->recordedDuration(), 0.7);
        // Only the second recording's file remains; the dropped one was removed.
        QCOMPARE(QDir(recordings()).entryList(QDir::Files), QStringList { QFileInfo(*path).fileName() });
    }

    void tellsTheLengthOfVoiceFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("seconds");

        const QByteArray amr = amrOf(49);
        // An mdat box with size 0 holding the AMR frames without their magic.
        const QByteArray mdat = QByteArray("\0\0\0\0mdat", 8) + amr.sliced(kAmrMagicSize);
        // ftyp box of 0x14 = 20 bytes with major brand 3gp4 and compatible brand isom.
        const QByteArray threeGp = QByteArray("\0\0\0\x14"
                                              "ftyp3gp4\0\0\0\0isom",
                                       20)
            + mdat;
        // PCM format 1, 2 channels, 22050 Hz, 44100 bytes per second, block align 2, 8 bits; 22050
        // data bytes are 11025 frames, which is 0.5 s.
        const QByteArray wave8 = "RIFF" + littleEndian32(36 + 22050) + "WAVEfmt " + littleEndian32(16)
            + QByteArray::fromHex("0100"
                                  "0200"
                                  "22560000"
                                  "44ac0000"
                                  "0200"
                                  "0800")
            + "data" + littleEndian32(22050) + QByteArray(22050, '\x80');
        QByteArray caf = QByteArray("caff\0\1\0\0", 8);
        caf += QByteArray("desc\0\0\0\0\0\0\0\x20", 12) + QByteArray(32, '\0');
        caf += QByteArray("free\0\0\0\0\0\0\0\x04", 12) + QByteArray(4, '\0');
        // Data chunk size 0x3e84 = 16004: a four-byte field then 16000 bytes, whose length
        // getAudioTime must still report as 0.
        caf += QByteArray("data\0\0\0\0\0\0\x3e\x84", 12) + QByteArray(4 + 16000, '\0');

        // The expected times imply 20 ms per AMR frame: 49 frames are 0.98 s.
        QTest::newRow("AMR: 49 frames") << amr << 0.98;
        QTest::newRow("3GP") << threeGp << 0.98;
        QTest::newRow("WAV from the decoder") << *decodeAmrToWave(amrOf(50)) << 1.0;
        QTest::newRow("8-bit stereo WAV at 22050 Hz") << wave8 << 0.5;
        QTest::newRow("CAF: not read") << caf << 0.0;
        QTest::newRow("neither") << QByteArray("voice") << 0.0;
        QTest::newRow("empty") << QByteArray() << 0.0;
    }

    void tellsTheLengthOfVoiceFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, seconds);
        QCOMPARE(RecordAudio::getAudioTime(bytes), seconds);
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ManualScheduler> m_scheduler;
    std::unique_ptr<ScriptedAudioDevices> m_devices;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<RecordAudio> m_audio;
};

QTEST_GUILESS_MAIN(TestRecordAudio)
#include "tst_recordaudio.moc"
