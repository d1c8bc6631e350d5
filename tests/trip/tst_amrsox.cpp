// sox, which has its own AMR, WAV and CAF code around the same codec library, as an independent check of
// our files. The sweep is a whole number of frames: sox pads a tail that we drop, and it runs the encoder
// with DTX, which turns silence or noise (not a tone) into comfort-noise frames.
#include "platform/audio/CafWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ToneSweep.h"
#include "trip/AmrFile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

// Options for sox's output that give headerless 16-bit signed little-endian samples, so that a
// file sox writes holds sample bytes only and can be compared with our WAV's data after its
// header.
const QStringList kRawOut { "-t", "raw", "-e", "signed-integer", "-b", "16", "-L" };

} // namespace

class TestAmrSox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Skips every test in the class when sox is not on the PATH; the temporary directory must
    // exist because every file the tests exchange with sox is written into it.
    void initTestCase()
    {
        m_sox = QStandardPaths::findExecutable("sox");
        if (m_sox.isEmpty())
            QSKIP("sox is not installed (scripts/deps.sh installs it)");
        QVERIFY(m_dir.isValid());
    }

    // sox encodes the raw 8000 Hz mono sweep with -C 7, and our encoder must give the same bytes
    // from the PCM directly and from our own CAF of it.
    void encodesAsSoxDoes()
    {
        QVERIFY(FileBytes::write(path("sweep.raw"), m_sweep));
        QCOMPARE(sox({ "-t", "raw", "-r", "8000", "-e", "signed-integer", "-b", "16", "-c", "1", "-L",
                     path("sweep.raw"), "-t", "amr-nb", "-C", "7", path("sox.amr") }),
            QString());
        const QByteArray soxAmr = FileBytes::read(path("sox.amr"));
        // A 6-byte header plus 150 frames of 32 bytes, 4806 in all; checking the size first gives
        // a plainer failure than a byte comparison.
        QCOMPARE(soxAmr.size(), 6 + 32 * 150);
        // Wrapping sox's bytes in std::optional lets a failed encode (no value) compare unequal
        // instead of being dereferenced.
        QCOMPARE(encodePcmToAmr(m_sweep, 1, 16), std::optional(soxAmr));
        QCOMPARE(encodeCafToAmr(cafOf(m_sweep), 1, 16), std::optional(soxAmr));
    }

    void soxDecodesOursToOurSamples()
    {
        const QByteArray amr = *encodePcmToAmr(m_sweep, 1, 16);
        QVERIFY(FileBytes::write(path("ours.amr"), amr));
        QCOMPARE(sox(QStringList { "-t", "amr-nb", path("ours.amr") } + kRawOut + QStringList { path("decoded.raw") }),
            QString());
        const std::optional<QByteArray> wave = decodeAmrToWave(amr);
        QVERIFY(wave);
        // sox's decode of our AMR must equal the samples our own WAV carries after its
        // kWaveHeaderBytes header.
        QCOMPARE(FileBytes::read(path("decoded.raw")), wave->sliced(kWaveHeaderBytes));
    }

    void soxReadsOurWave()
    {
        const QByteArray wave = *decodeAmrToWave(*encodePcmToAmr(m_sweep, 1, 16));
        QVERIFY(FileBytes::write(path("ours.wav"), wave));
        // soxInfo returns sox's trimmed answer, so the rate and the channel count read back as
        // plain digits.
        QCOMPARE(soxInfo("-r", path("ours.wav")), QByteArray("8000"));
        QCOMPARE(soxInfo("-c", path("ours.wav")), QByteArray("1"));
        QCOMPARE(sox(QStringList { path("ours.wav") } + kRawOut + QStringList { path("wave.raw") }), QString());
        QCOMPARE(FileBytes::read(path("wave.raw")), wave.sliced(kWaveHeaderBytes));
    }

    void soxReadsOurCaf()
    {
        QVERIFY(FileBytes::write(path("ours.caf"), cafOf(m_sweep)));
        QCOMPARE(soxInfo("-r", path("ours.caf")), QByteArray("8000"));
        QCOMPARE(soxInfo("-c", path("ours.caf")), QByteArray("1"));
        // Two bytes per 16-bit sample, so the sample count sox reports is half the byte count: 150
        // * kAmrFrameSamples.
        QCOMPARE(soxInfo("-s", path("ours.caf")), QByteArray::number(m_sweep.size() / 2));
        QCOMPARE(sox(QStringList { path("ours.caf") } + kRawOut + QStringList { path("caf.raw") }), QString());
        // The CAF written by CafWriter must give back the very PCM bytes it was given.
        QCOMPARE(FileBytes::read(path("caf.raw")), m_sweep);
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Written by the recorder's own writer.
    QByteArray cafOf(const QByteArray& pcm)
    {
        // Always the same name in the shared directory, so each call overwrites the file of the
        // call before.
        const QString file = path("writer.caf");
        CafWriter writer(file);
        // Any step that fails gives an empty array, which then fails the comparison it is used in.
        if (!writer.open(PcmFormat {}) || !writer.append(pcm) || !writer.finish())
            return {};
        return FileBytes::read(file);
    }

    // What went wrong, or nothing.
    QString sox(const QStringList& arguments)
    {
        QProcess process;
        process.start(m_sox, arguments);
        // Thirty seconds at most; a timeout, a crash or a non-zero exit all return the command
        // line with sox's error output, which the tests' QCOMPARE against an empty QString then
        // prints.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return "sox " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }

    QByteArray soxInfo(const char* option, const QString& file)
    {
        QProcess process;
        process.start(m_sox, { "--info", option, file });
        // On failure the error text is returned in place of the value, so the comparison that uses
        // it fails and shows it.
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return "sox --info failed: " + process.readAllStandardError();
        return process.readAllStandardOutput().trimmed();
    }

    // Empty until initTestCase finds the executable.
    QString m_sox;
    QTemporaryDir m_dir;
    // Three seconds: 150 whole frames of a tone rising from 200 Hz to 3600 Hz.
    const QByteArray m_sweep = toneSweep(150 * kAmrFrameSamples, 200.0, 3600.0, 0.6);
};

QTEST_GUILESS_MAIN(TestAmrSox)
#include "tst_amrsox.moc"
