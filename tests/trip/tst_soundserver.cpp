// Voice and system sounds through the multimedia module and a real sound server: the PulseAudio that
// scripts/test.sh starts for the test run, whose default output is a null sink and whose default input a
// 440 Hz sine source, named in LANTU_TEST_SOUND_SERVER. Without that name the test skips; with it, a server
// that does not answer fails it. sox decodes the recorded AMR as a decoder of its own, and `pactl subscribe`
// shows which streams the server opened for the play-backs.
#include "platform/AppPaths.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/MultimediaModule.h"
#include "platform/sound/SoundEffectSystemSound.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileBytes.h"
#include "trip/AmrFile.h"
#include "trip/RecordAudio.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <span>

using namespace lantu;

namespace {

constexpr int kRate = 8000;
// The sine source's tone: 440 Hz at half of full scale, that is 9 dB below full scale in RMS.
constexpr double kToneHz = 440.0;
constexpr double kToneDecibels = -9.0;
// The codec takes a few frames to settle on a tone; the level and pitch are measured after them.
constexpr qsizetype kSettleSamples = kRate / 10;
constexpr qsizetype kWindowSamples = kRate / 10;

// 16-bit signed little-endian samples.
std::vector<qint16> samplesOf(const QByteArray& pcm)
{
    std::vector<qint16> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
    return samples;
}

// RMS level in dB below full scale; -160 for silence.
double decibels(std::span<const qint16> samples)
{
    double sum = 0.0;
    for (qint16 sample : samples)
        sum += double(sample) * sample;
    if (samples.empty() || sum == 0.0)
        return -160.0;
    return 10.0 * std::log10(sum / double(samples.size()) / (32768.0 * 32768.0));
}

// The quietest tenth of a second: a gap in the recording shows here, where the whole's level hides it.
double quietestWindow(std::span<const qint16> samples)
{
    double quietest = 0.0;
    for (size_t at = 0; at + kWindowSamples <= samples.size(); at += kWindowSamples)
        quietest = std::min(quietest, decibels(samples.subspan(at, kWindowSamples)));
    return quietest;
}

// The pitch from the upward crossings of the middle line, each counted after the signal went clearly below
// it, so the codec's noise around the line adds none.
double frequency(std::span<const qint16> samples)
{
    constexpr int kHysteresis = 2000;
    std::vector<size_t> crossings;
    bool below = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -kHysteresis) {
            below = true;
        } else if (below && samples[i] > kHysteresis) {
            below = false;
            crossings.push_back(i);
        }
    }
    if (crossings.size() < 2)
        return 0.0;
    return double(crossings.size() - 1) * kRate / double(crossings.back() - crossings.front());
}

// The exit code of a program whose output is of no interest; -1 when it did not run to its end.
int runQuietly(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

struct PlayEvents final : RecordAudioDelegate
{
    QStringList events;
    void PlayStart() override { events << "start"; }
    void PlayStop() override { events << "stop"; }
    void PlayError() override { events << "error"; }
};

// The sound server's events as `pactl subscribe` prints them ("Event 'new' on sink-input #0"), from the
// moment start() returns true. Each play-back stream of this process is a sink input: the server has no
// other.
class ServerEvents final
{
public:
    explicit ServerEvents(const QString& pactl)
        : m_pactl(pactl)
    {
        QObject::connect(&m_subscriber, &QProcess::readyReadStandardOutput, [this] {
            m_lines += QString::fromUtf8(m_subscriber.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        });
    }

    ~ServerEvents()
    {
        m_subscriber.kill();
        m_subscriber.waitForFinished();
    }

    // Starts listening and waits until the server's events reach it: a client of its own that connects
    // shows up among them.
    bool start()
    {
        m_subscriber.start(m_pactl, { "subscribe" });
        if (!m_subscriber.waitForStarted())
            return false;
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (runQuietly(m_pactl, { "stat" }) != 0)
                return false;
            if (waitUntil([this] { return saw("'new' on client"); }, 200))
                return true;
        }
        return false;
    }

    bool saw(const QString& event) const
    {
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const QString& line) { return line.contains(event); });
    }
    bool waitFor(const QString& event) const
    {
        return waitUntil([&] { return saw(event); }, 10000);
    }
    QByteArray seen() const { return "the server's events: " + m_lines.join("; ").toUtf8(); }

private:
    QString m_pactl;
    QProcess m_subscriber;
    QStringList m_lines;
};

} // namespace

class TestSoundServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray server = qgetenv("LANTU_TEST_SOUND_SERVER");
        if (server.isEmpty())
            QSKIP("no sound server of the tests: scripts/test.sh starts one (PulseAudio with a null sink and a "
                  "440 Hz sine source) and names it in LANTU_TEST_SOUND_SERVER");
        QVERIFY(m_dir.isValid());
        qputenv("PULSE_SERVER", server);
        // The server's clients would otherwise keep a cookie in the user's home.
        qputenv("PULSE_COOKIE", m_dir.filePath("cookie").toLocal8Bit());
        AppPaths::setRoot(m_dir.path());
        m_sox = QStandardPaths::findExecutable("sox");
        m_pactl = QStandardPaths::findExecutable("pactl");
        QVERIFY2(!m_sox.isEmpty() && !m_pactl.isEmpty(), "sox or pactl is missing (scripts/deps.sh installs them)");
        QVERIFY2(runQuietly(m_pactl, { "info" }) == 0, QByteArray("no sound server answers at " + server).constData());
        QVERIFY(MultimediaModule::shared().isLoaded());
        QVERIFY2(AudioDevices::instance()->hasInput(), "the sound server offers no input for the voice format");
    }

    // About a second from the sine source, through the module's input and RecordAudio, then as AMR.
    void recordsTheTone()
    {
        RecordAudio audio;
        QVERIFY(audio.startRecord().isNull());
        QVERIFY(audio.isRecording());
        QTimer second;
        second.setSingleShot(true);
        second.start(1000);
        QVERIFY(waitUntil([&] { return !second.isActive(); }));
        const std::optional<QString> path = audio.stopRecord();
        QVERIFY(path);
        // More, as the sine source hands out two seconds at a time, ahead of the clock.
        QVERIFY2(audio.recordedDuration() >= 0.9, qPrintable(QString::number(audio.recordedDuration())));

        const std::optional<QByteArray> amr = encodeCafToAmr(FileBytes::read(*path), 1, 16);
        QVERIFY(amr);
        const QString amrPath = m_dir.filePath("recorded.amr");
        QVERIFY(FileBytes::write(amrPath, *amr));
        const QString rawPath = m_dir.filePath("decoded.raw");
        QProcess sox;
        sox.start(
            m_sox, { amrPath, "-t", "raw", "-r", "8000", "-e", "signed-integer", "-b", "16", "-c", "1", rawPath });
        QVERIFY(sox.waitForFinished(30000));
        QVERIFY2(sox.exitCode() == 0, sox.readAllStandardError().constData());

        const std::vector<qint16> samples = samplesOf(FileBytes::read(rawPath));
        QVERIFY2(double(samples.size()) / kRate >= 0.9, qPrintable(QString::number(samples.size())));
        const std::span<const qint16> tone = std::span(samples).subspan(kSettleSamples);
        QVERIFY2(std::abs(decibels(tone) - kToneDecibels) < 3.0, qPrintable(QString::number(decibels(tone))));
        QVERIFY2(quietestWindow(tone) > kToneDecibels - 6.0, qPrintable(QString::number(quietestWindow(tone))));
        QVERIFY2(std::abs(frequency(tone) - kToneHz) < 0.05 * kToneHz, qPrintable(QString::number(frequency(tone))));
        m_recording = *amr;
    }

    // The recording, decoded and played through the module's output on the server's null sink, to its end.
    void playsTheRecordingBack()
    {
        QVERIFY2(!m_recording.isEmpty(), "nothing was recorded to play");
        ServerEvents server(m_pactl);
        QVERIFY(server.start());
        RecordAudio audio;
        PlayEvents events;
        audio.setDelegate(&events);
        QElapsedTimer playing;
        playing.start();
        audio.play(m_recording);
        QCOMPARE(events.events, QStringList { "start" });
        QVERIFY(audio.isPlaying());
        QVERIFY(waitUntil([&] { return events.events.size() > 1; }, 20000));
        QCOMPARE(events.events, (QStringList { "start", "stop" }));
        QVERIFY(audio.playError().isNull());
        // The output reports the end once the server has played the stream out, on this null sink some 1.7 s
        // after the sound's own length: an output that reports it before half of the sound could have
        // played has not played it.
        const double seconds = RecordAudio::getAudioTime(m_recording);
        QVERIFY2(playing.elapsed() >= 500 * seconds,
            qPrintable(QStringLiteral("%1 ms for %2 s").arg(playing.elapsed()).arg(seconds)));
        QVERIFY2(server.waitFor("'remove' on sink-input"), server.seen().constData());
        QVERIFY2(server.saw("'new' on sink-input"), server.seen().constData());
    }

    void playsASystemSound()
    {
        ServerEvents server(m_pactl);
        QVERIFY(server.start());
        SoundEffectSystemSound sounds;
        const SystemSound::SoundId id = sounds.createSystemSoundId(":/sounds/msg_in.wav");
        sounds.playSystemSound(id);
        QVERIFY2(server.waitFor("'new' on sink-input"), server.seen().constData());
    }

private:
    QTemporaryDir m_dir;
    QString m_sox;
    QString m_pactl;
    QByteArray m_recording;
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
