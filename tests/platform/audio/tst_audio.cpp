// The case tables join bytes with +, which must give QByteArray values rather than string builders.
#undef QT_USE_QSTRINGBUILDER

#include "platform/ManualScheduler.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/CafWriter.h"
#include "platform/audio/MultimediaModule.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "platform/audio/WaveFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestDataConcatenation.h"
#include "tests/support/ToneSweep.h"

#include <QAudioDevice>
#include <QLibraryInfo>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <typeinfo>

using namespace lantu;

namespace {

// Writes the low bytes of value, least significant first; littleEndian(0x1234, 2) gives 34 12.
QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * i));
    return out;
}

// Builds a RIFF chunk from a four-character id, a 32-bit little-endian length and the content,
// with no pad byte. size overrides the length so that rows can declare more than they hold, as in
// the data size 2^32-1 case.
QByteArray riffChunk(const char* type, const QByteArray& content, qint64 size = -1)
{
    return QByteArray(type, 4) + littleEndian(size < 0 ? quint32(content.size()) : quint32(size), 4) + content;
}

// The 16 bytes of a PCM format block; byteRate and blockAlign 0 are worked out.
QByteArray pcmFormat(int rate, int channels, int bits, quint32 byteRate = 0, int blockAlign = 0, int tag = 1)
{
    // For 8000 Hz, one channel and 16 bits the defaults come to blockAlign 2 and byteRate 16000.
    // Passing either one explicitly lets rows build headers whose fields disagree.
    blockAlign = blockAlign ? blockAlign : channels * bits / 8;
    byteRate = byteRate ? byteRate : quint32(rate * blockAlign);
    return littleEndian(tag, 2) + littleEndian(channels, 2) + littleEndian(rate, 4) + littleEndian(byteRate, 4)
        + littleEndian(blockAlign, 2) + littleEndian(bits, 2);
}

QByteArray wave(const QByteArray& chunks)
{
    // The RIFF length counts the WAVE tag plus the chunks, but not the eight-byte RIFF head
    // itself.
    return "RIFF" + littleEndian(4 + chunks.size(), 4) + "WAVE" + chunks;
}

// Encodes the given samples as 16-bit little-endian values and repeats the group; samples({ 0,
// -32768 }, 80) yields 160 samples, 320 bytes.
QByteArray samples(std::initializer_list<qint16> values, int repeat)
{
    QByteArray one;
    for (qint16 value : values)
        one.append(littleEndian(quint16(value), 2));
    return one.repeated(repeat);
}

// Records each delegate callback as a string, so tests can compare the exact sequence and count of
// notifications.
struct PlayerEvents final : AudioPlayerDelegate
{
    QStringList events;
    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer*, bool flag) override
    {
        events << (flag ? "finished" : "finished badly");
    }
    void audioPlayerDecodeErrorDidOccurError(AudioPlayer*, const Error& error) override
    {
        events << "error " + QString::number(error.code);
    }
};

// Audio ends as the multimedia module's devices make them, or as those that stand in without the module:
// with no device, recordings and play-backs fail with NoDevice and nothing crashes.
void verifyNoDevice(AudioDevices& devices)
{
    QTemporaryDir dir;
    QVERIFY(!devices.hasInput());
    AudioRecorder deaf(dir.filePath("r.caf"), PcmFormat {}, devices.createInput());
    QVERIFY(AudioError::is(deaf.record(), AudioError::Code::NoDevice));
    QVERIFY(!deaf.isRecording());
    // A failed record must not leave a file behind.
    QVERIFY(QDir(dir.path()).isEmpty());
    // A valid 8000 Hz mono wave is used, so play can fail only for lack of an output.
    std::unique_ptr<AudioPlayer> mute = AudioPlayer::create(
        wave(riffChunk("fmt ", pcmFormat(8000, 1, 16)) + riffChunk("data", toneSweep(800))), devices.createOutput());
    QVERIFY(!mute->play());
    QVERIFY(AudioError::is(mute->error(), AudioError::Code::NoDevice));
    QVERIFY(!mute->isPlaying());
}

// The voice format as Qt Multimedia names it.
QAudioFormat voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Every test gets a fresh manual clock installed as the global scheduler, so time passes
        // only when a test calls advance.
        m_scheduler = std::make_unique<ManualScheduler>();
        Scheduler::setInstance(m_scheduler.get());
        m_devices = std::make_unique<ScriptedAudioDevices>();
    }

    void cleanup()
    {
        // The devices are destroyed while the scheduler is still installed, and the global
        // instance is cleared before the scheduler it points at is freed.
        m_devices.reset();
        Scheduler::setInstance(nullptr);
        m_scheduler.reset();
    }

    void readsWaves_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rate"); // 0: not read
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("dataOffset");
        QTest::addColumn<int>("dataSize");

        // A 640-byte data chunk shared by the rows; after the 12-byte RIFF head, the 24-byte
        // format chunk and the 8-byte data head, its samples start at offset 44.
        const QByteArray data = riffChunk("data", QByteArray(640, '\x01'));
        const QByteArray mono = pcmFormat(8000, 1, 16);
        QTest::newRow("format block of 16") << wave(riffChunk("fmt ", mono) + data) << 8000 << 1 << 16 << 44 << 640;
        // Four extra bytes in the format block move the data to 48.
        QTest::newRow("format block of 20, as the decoder writes")
            << wave(riffChunk("fmt ", mono + QByteArray(4, '\0')) + data) << 8000 << 1 << 16 << 48 << 640;
        // The 3-byte LIST chunk takes 8 + 3 bytes plus one pad byte to stay on an even boundary,
        // pushing the data to 44 + 12 = 56.
        QTest::newRow("odd chunk before the data, padded")
            << wave(riffChunk("fmt ", mono) + riffChunk("LIST", "abc") + '\0' + data) << 8000 << 1 << 16 << 56 << 640;
        QTest::newRow("8-bit stereo at 22050")
            << wave(riffChunk("fmt ", pcmFormat(22050, 2, 8)) + data) << 22050 << 2 << 8 << 44 << 640;
        // The 3-byte data chunk holds one whole 2-byte frame, so dataSize is cut to 2.
        QTest::newRow("partial frame dropped")
            << wave(riffChunk("fmt ", mono) + riffChunk("data", "abc")) << 8000 << 1 << 16 << 44 << 2;

        // Every row from here on must be rejected, which rate 0 marks.
        const int no = 0;
        // Format tag 3 instead of 1 is refused even though the other fields agree.
        QTest::newRow("float samples") << wave(riffChunk("fmt ", pcmFormat(8000, 1, 16, 0, 0, 3)) + data) << no << 0
                                       << 0 << 0 << 0;
        QTest::newRow("format block of 14") << wave(riffChunk("fmt ", mono.left(14)) + data) << no << 0 << 0 << 0 << 0;
        QTest::newRow("24 bits") << wave(riffChunk("fmt ", pcmFormat(8000, 1, 24)) + data) << no << 0 << 0 << 0 << 0;
        // Byte rate and block align are given explicitly, so only the channel count is wrong.
        QTest::newRow("no channels") << wave(riffChunk("fmt ", pcmFormat(8000, 0, 16, 16000, 2)) + data) << no << 0 << 0
                                     << 0 << 0;
        QTest::newRow("sample rate 0") << wave(riffChunk("fmt ", pcmFormat(0, 1, 16, 1, 2)) + data) << no << 0 << 0 << 0
                                       << 0;
        // The byte rate 0xfffffffe is twice the rate, so the fields agree and the rate alone is
        // out of range; working the byte rate out in int would overflow.
        QTest::newRow("sample rate 2^31-1")
            << wave(riffChunk("fmt ", pcmFormat(0x7fffffff, 1, 16, 0xfffffffe, 2)) + data) << no << 0 << 0 << 0 << 0;
        // 8000 is half the 16000 that the rate and block align imply.
        QTest::newRow("byte rate disagrees")
            << wave(riffChunk("fmt ", pcmFormat(8000, 1, 16, 8000)) + data) << no << 0 << 0 << 0 << 0;
        // Byte rate 32000 matches a block align of 4, but 4 disagrees with one channel of 16 bits.
        QTest::newRow("block align disagrees")
            << wave(riffChunk("fmt ", pcmFormat(8000, 1, 16, 32000, 4)) + data) << no << 0 << 0 << 0 << 0;
        QTest::newRow("data before the format") << wave(data + riffChunk("fmt ", mono)) << no << 0 << 0 << 0 << 0;
        // Cutting the data chunk to 600 bytes leaves its head still declaring 640.
        QTest::newRow("data past the end") << wave(riffChunk("fmt ", mono) + data.left(600)) << no << 0 << 0 << 0 << 0;
        QTest::newRow("data size 2^32-1")
            << wave(riffChunk("fmt ", mono) + riffChunk("data", "ab", 0xffffffff)) << no << 0 << 0 << 0 << 0;
        QTest::newRow("no data") << wave(riffChunk("fmt ", mono)) << no << 0 << 0 << 0 << 0;
        // Two bytes are too few for the next chunk's eight-byte head.
        QTest::newRow("cut inside a chunk head") << wave(riffChunk("fmt ", mono) + "da") << no << 0 << 0 << 0 << 0;
        // The form type after the RIFF head must be WAVE.
        QTest::newRow("not WAVE") << QByteArray("RIFF\0\0\0\0AVI ", 12) + riffChunk("fmt ", mono) + data << no << 0 << 0
                                  << 0 << 0;
        QTest::newRow("empty") << QByteArray() << no << 0 << 0 << 0 << 0;
    }

    void readsWaves()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, dataOffset);
        QFETCH(int, dataSize);

        const std::optional<WaveAudio> audio = readWave(bytes);
        // Rate 0 marks a row where readWave must return nothing.
        if (rate == 0) {
            QVERIFY(!audio);
            return;
        }
        QVERIFY(audio);
        QCOMPARE(audio->format, (PcmFormat { rate, channels, bits }));
        QCOMPARE(audio->dataOffset, qsizetype(dataOffset));
        QCOMPARE(audio->dataSize, qsizetype(dataSize));
    }

    void writesCafWhenFinished()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.caf");
        const QByteArray pcm = toneSweep(800);
        {
            // The writer is scoped so that it is destroyed right after finish, before the file is
            // read.
            CafWriter writer(path);
            QVERIFY(writer.open(PcmFormat {}));
            QVERIFY(writer.append(pcm.left(1000)));
            QVERIFY(writer.append(pcm.sliced(1000)));
            // Until finish, nothing exists at the target path.
            QVERIFY(!QFile::exists(path));
            QVERIFY(writer.finish());
        }
        const QByteArray caf = FileBytes::read(path);
        // The head is compared byte for byte up to kAudioOffset, including the free chunk of 48
        // zero bytes that comes before the data chunk.
        const QByteArray expectedHead = QByteArray::fromHex("63616666"
                                                            "00010000" // caff, version 1
                                                            "64657363"
                                                            "0000000000000020" // desc, 32
                                                            "40bf400000000000"
                                                            "6c70636d" // 8000.0, lpcm
                                                            "00000002"
                                                            "00000002"
                                                            "00000001" // little-endian
                                                            "00000001"
                                                            "00000010" // mono, 16 bits
                                                            "66726565"
                                                            "0000000000000030") // free, 48
            + QByteArray(48, '\0')
            + QByteArray::fromHex("64617461"
                                  "0000000000000644"
                                  "00000000"); // data
        QCOMPARE(caf.left(CafWriter::kAudioOffset), expectedHead);
        // Both appends land in order after the head, so the audio equals the whole sweep.
        QCOMPARE(caf.sliced(CafWriter::kAudioOffset), pcm);
    }

    void leavesNoCafUnfinished()
    {
        QTemporaryDir dir;
        {
            // The writer goes out of scope without finish, and that must leave no file.
            CafWriter writer(dir.filePath("a.caf"));
            QVERIFY(writer.open(PcmFormat {}));
            QVERIFY(writer.append(toneSweep(160)));
        }
        QVERIFY(QDir(dir.path()).isEmpty());
        // A path inside a missing directory makes open fail at once.
        CafWriter nowhere(dir.filePath("missing/a.caf"));
        QVERIFY(!nowhere.open(PcmFormat {}));
    }

    void recordsWhatTheInputCaptures()
    {
        QTemporaryDir dir;
        const QByteArray sweep = toneSweep(4000);
        // The scripted input hands the recorder exactly these bytes, and silence once they run
        // out.
        m_devices->setInputPcm(sweep);
        AudioRecorder recorder(dir.filePath("r.caf"), PcmFormat {}, m_devices->createInput());
        QVERIFY(recorder.record().isNull());
        QVERIFY(recorder.isRecording());
        // One second at 8000 Hz, mono and 16 bits is 16000 bytes, which duration reports as 1.0.
        m_scheduler->advance(1000);
        QCOMPARE(recorder.duration(), 1.0);
        // The file appears only once stop completes it.
        QVERIFY(!QFile::exists(recorder.url()));
        QVERIFY(recorder.stop());
        QVERIFY(!recorder.isRecording());
        // Half a second of the sweep, then silence.
        QCOMPARE(FileBytes::read(recorder.url()).sliced(CafWriter::kAudioOffset), sweep + QByteArray(8000, '\0'));
    }

    void metersThePeakSinceTheLastCall_data()
    {
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<float>("decibels");

        // -160 dB is the floor reported for silence.
        QTest::newRow("silence") << QByteArray(320, '\0') << -160.0f;
        QTest::newRow("full scale, negative") << samples({ 0, -32768 }, 80) << 0.0f;
        // Peaks map to 20·log10(|sample| / 32768): 16384 gives -6.0206 dB and 1 gives -90.309 dB,
        // while -32768 reaches 0.
        QTest::newRow("half scale") << samples({ 16384, -100 }, 80) << -6.0206f;
        QTest::newRow("one step") << samples({ 1, 0 }, 80) << -90.309f;
    }

    void metersThePeakSinceTheLastCall()
    {
        QFETCH(QByteArray, pcm);
        QFETCH(float, decibels);
        QTemporaryDir dir;
        m_devices->setInputPcm(pcm);
        AudioRecorder recorder(dir.filePath("r.caf"), PcmFormat {}, m_devices->createInput());
        QVERIFY(recorder.record().isNull());
        // Metering before any time passes sees no samples yet, so it reads the floor.
        recorder.updateMeters();
        QCOMPARE(recorder.peakPowerForChannel(0), -160.0f);
        // 20 ms at 8000 Hz is 160 samples, exactly the 80 pairs each row scripts.
        m_scheduler->advance(20);
        recorder.updateMeters();
        QVERIFY(qAbs(recorder.peakPowerForChannel(0) - decibels) < 0.001f);
        // The script has run out: silence since the last call.
        m_scheduler->advance(100);
        recorder.updateMeters();
        QCOMPARE(recorder.peakPowerForChannel(0), -160.0f);
    }

    void recordsNothingWithoutInputOrFile()
    {
        QTemporaryDir dir;
        m_devices->setHasInput(false);
        AudioRecorder deaf(dir.filePath("r.caf"), PcmFormat {}, m_devices->createInput());
        QVERIFY(AudioError::is(deaf.record(), AudioError::Code::NoDevice));
        QVERIFY(!deaf.isRecording());
        // stop returns false when nothing was being recorded.
        QVERIFY(!deaf.stop());

        m_devices->setHasInput(true);
        AudioRecorder nowhere(dir.filePath("missing/r.caf"), PcmFormat {}, m_devices->createInput());
        // The warning must be registered before record emits it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recording file not created"));
        QVERIFY(AudioError::is(nowhere.record(), AudioError::Code::FileFailed));
        QVERIFY(!nowhere.isRecording());

        {
            // A recorder destroyed mid-recording must leave no file, even after more time passes.
            AudioRecorder dropped(dir.filePath("dropped.caf"), PcmFormat {}, m_devices->createInput());
            QVERIFY(dropped.record().isNull());
            m_scheduler->advance(500);
        }
        m_scheduler->advance(500);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void playsEverySampleOnce()
    {
        // 1000 samples at 8000 Hz last 0.125 s, so playback ends between the 100 ms and the 200 ms
        // advances.
        const QByteArray pcm = toneSweep(1000);
        PlayerEvents events;
        std::unique_ptr<AudioPlayer> player = AudioPlayer::create(
            wave(riffChunk("fmt ", pcmFormat(8000, 1, 16)) + riffChunk("data", pcm)), m_devices->createOutput());
        QVERIFY(player);
        QCOMPARE(player->duration(), 0.125);
        player->setDelegate(&events);
        QVERIFY(player->play());
        QVERIFY(player->isPlaying());
        m_scheduler->advance(100);
        QVERIFY(events.events.isEmpty());
        m_scheduler->advance(100);
        QCOMPARE(events.events, QStringList { "finished" });
        QVERIFY(!player->isPlaying());
        // The output received every byte of the data chunk exactly once.
        QCOMPARE(m_devices->played(), pcm);
        // Further time must not repeat the finished notification.
        m_scheduler->advance(1000);
        QCOMPARE(events.events.size(), 1);
    }

    void reportsPlayBackFailures()
    {
        const QByteArray bytes = wave(riffChunk("fmt ", pcmFormat(8000, 1, 16)) + riffChunk("data", toneSweep(8000)));
        PlayerEvents events;
        Error error;
        // create returns null for bytes that are not a readable wave, and reports NotPlayable
        // through the optional error argument.
        QVERIFY(!AudioPlayer::create("not a wave", m_devices->createOutput(), &error));
        QVERIFY(AudioError::is(error, AudioError::Code::NotPlayable));

        // Without an output, create still succeeds and the failure shows only when play is called.
        m_devices->setHasOutput(false);
        std::unique_ptr<AudioPlayer> mute = AudioPlayer::create(bytes, m_devices->createOutput());
        mute->setDelegate(&events);
        QVERIFY(!mute->play());
        QVERIFY(AudioError::is(mute->error(), AudioError::Code::NoDevice));

        m_devices->setHasOutput(true);
        // The output fails after 200 ms, which at 16000 bytes per second is 3200 bytes played; the
        // delegate then gets the decode-error callback with code 2 instead of finished.
        m_devices->setOutputFailsAfterMs(200);
        std::unique_ptr<AudioPlayer> failing = AudioPlayer::create(bytes, m_devices->createOutput());
        failing->setDelegate(&events);
        QVERIFY(failing->play());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed while playing"));
        m_scheduler->advance(2000);
        QCOMPARE(events.events, QStringList { "error 2" });
        QVERIFY(!failing->isPlaying());
        QCOMPARE(m_devices->played().size(), 3200);
    }

    void stopsWithoutTelling()
    {
        PlayerEvents events;
        std::unique_ptr<AudioPlayer> player
            = AudioPlayer::create(wave(riffChunk("fmt ", pcmFormat(8000, 1, 16)) + riffChunk("data", toneSweep(800))),
                m_devices->createOutput());
        player->setDelegate(&events);
        QVERIFY(player->play());
        m_scheduler->advance(40);
        // 40 ms at 16 bytes per millisecond is the 640 bytes played, and stop sends no delegate
        // callback.
        player->stop();
        m_scheduler->advance(1000);
        QVERIFY(events.events.isEmpty());
        QCOMPARE(m_devices->played().size(), 640);
    }

    void systemEndsReportNoDevice()
    {
        // Only a machine without audio devices can show the real module's no-device path.
        if (!QMediaDevices::audioInputs().isEmpty() || !QMediaDevices::audioOutputs().isEmpty())
            QSKIP("this machine has audio devices");
        std::unique_ptr<AudioDevices> devices = MultimediaModule::shared().createAudioDevices();
        QVERIFY(MultimediaModule::shared().isLoaded());
        verifyNoDevice(*devices);
        QVERIFY(devices->defaultOutputName().isEmpty());
    }

    // The devices, the sound player and the default instance come from the module this build made, and ask
    // Qt Multimedia what the system has.
    void moduleMakesTheSystemDevices()
    {
        // moduleCandidates lists where this build placed the module, and loading it must succeed.
        const MultimediaModule module(MultimediaModule::moduleCandidates());
        QVERIFY(module.isLoaded());
        std::unique_ptr<AudioDevices> devices = module.createAudioDevices();
        const AudioDevices& made = *devices;
        // typeid names the dynamic type, so both the created devices and the shared instance must
        // be the module's Qt-backed class.
        QCOMPARE(typeid(made).name(), "N5lantu14QtAudioDevicesE");
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        // hasInput requires a default input that accepts the 8000 Hz, mono, 16-bit voice format.
        QCOMPARE(devices->hasInput(), !input.isNull() && input.isFormatSupported(voiceFormat()));
        QCOMPARE(devices->defaultOutputName(), QMediaDevices::defaultAudioOutput().description());
        QVERIFY(devices->createInput());
        QVERIFY(devices->createOutput());

        std::unique_ptr<SoundEffectPlayer> player = module.createSoundEffectPlayer();
        QVERIFY(player);
        QCOMPARE(player->hasOutput(), !QMediaDevices::audioOutputs().isEmpty());

        AudioDevices* shared = AudioDevices::instance();
        QCOMPARE(typeid(*shared).name(), "N5lantu14QtAudioDevicesE");
    }

    void missingModuleMeansNoDevice_data()
    {
        QTest::addColumn<QString>("candidate"); // empty: none given
        QTest::addColumn<QString>("warning"); // about the candidate; empty: none

        QTest::newRow("no candidate") << QString() << QString();
        QTest::newRow("candidate not there") << "/nonexistent/liblantu_multimedia.so" << QString();
        QTest::newRow("not a library") << "not-a-library"
                                       << "did not load";
        QTest::newRow("library without the entries")
            << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6"
            << "did not load";
    }

    void missingModuleMeansNoDevice()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        // The not-a-library row is a marker replaced by a real file with text content, so the
        // loader finds the file but cannot load it.
        if (candidate == "not-a-library") {
            candidate = dir.filePath("liblantu_multimedia.so");
            QFile file(candidate);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a shared object");
        }
        // Candidates that exist but fail to load warn about the candidate, and every row also
        // warns that no module was found; both warnings must be registered before the module is
        // built.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no multimedia module"));
        const MultimediaModule module(candidate.isEmpty() ? QStringList() : QStringList { candidate });
        // Without the module there is no sound effect player, but createAudioDevices still returns
        // devices that report no device.
        QVERIFY(!module.isLoaded());
        QVERIFY(!module.createSoundEffectPlayer());
        std::unique_ptr<AudioDevices> devices = module.createAudioDevices();
        QVERIFY(devices->defaultOutputName().isEmpty());
        verifyNoDevice(*devices);
    }

private:
    // Owned here and reset in cleanup; the raw pointer given to Scheduler::setInstance is valid
    // only while this object lives.
    std::unique_ptr<ManualScheduler> m_scheduler;
    std::unique_ptr<ScriptedAudioDevices> m_devices;
};

QTEST_GUILESS_MAIN(TestAudio)
#include "tst_audio.moc"
