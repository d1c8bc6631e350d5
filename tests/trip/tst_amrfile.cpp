// The case tables join bytes with +, which must give QByteArray values rather than string builders.
#undef QT_USE_QSTRINGBUILDER

#include "tests/support/TestDataConcatenation.h"
#include "tests/support/ToneSweep.h"
#include "trip/AmrFile.h"
#include "trip/AudioTime.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace lantu;

namespace {

// CAF chunk sizes are 64-bit big-endian numbers.
QByteArray bigEndian64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<quint64>(value, bytes.data());
    return bytes;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

// Reads a 32-bit field of the wave head, which stores its numbers little-endian.
quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A CAF chunk is four type bytes, a 64-bit size and then the content. The size is written as
// given, so a test can make it disagree with the content.
QByteArray chunk(const char* type, quint64 size, const QByteArray& content)
{
    return QByteArray(type, 4) + bigEndian64(size) + content;
}

const QByteArray kCafStart = QByteArray("caff\x00\x01\x00\x00", 8);
const QByteArray kDesc = chunk("desc", 32, QByteArray(32, '\x01'));
const QByteArray kFree = chunk("free", 4, QByteArray(4, '\0'));

// A recording as the recorder lays it out, with its audio behind the data chunk's edit count.
QByteArray recording(const QByteArray& pcm)
{
    // The data chunk's size counts the 4-byte edit count plus the audio.
    return kCafStart + kDesc + kFree + chunk("data", 4 + pcm.size(), QByteArray(4, '\x02')) + pcm;
}

QByteArray magic()
{
    return QByteArray(kAmrMagic, kAmrMagicSize);
}

// Real 12.2 kbit/s frames of a tone sweep, without the magic.
QByteArray frames(int count)
{
    // count × kAmrFrameSamples samples encode to exactly count frames; sliced drops the magic.
    return encodePcmToAmr(toneSweep(qint64(count) * kAmrFrameSamples), 1, 16)->sliced(kAmrMagicSize);
}

// A frame of the header byte's size whose payload holds no byte equal to a 0x3C header.
QByteArray frame(unsigned char header, int size)
{
    return QByteArray(1, char(header)) + QByteArray(size - 1, '\x11');
}

// An Android 3GP file: an "ftyp" box of ftypSize bytes, then a media box whose size field says boxSize.
QByteArray threeGp(const QByteArray& payload, quint32 boxSize, quint32 ftypSize = 20)
{
    // The ftyp is 4 + 8 + 4 + 4 = 20 bytes. A larger ftypSize is padded with zeros; a smaller one
    // is only written into the size field.
    QByteArray ftyp = bigEndian32(ftypSize) + "ftyp3gp4" + bigEndian32(0) + "isom";
    ftyp.append(std::max<qsizetype>(0, qsizetype(ftypSize) - ftyp.size()), '\0');
    return ftyp + bigEndian32(boxSize) + "mdat" + payload;
}

QByteArray withFtypSize(QByteArray threeGp, quint32 ftypSize)
{
    // Only the size field changes, so the stated size and the box's real length disagree.
    return threeGp.replace(0, 4, bigEndian32(ftypSize));
}

double rms(QByteArrayView pcm)
{
    double sum = 0;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += 2) {
        const double sample = qFromLittleEndian<qint16>(pcm.data() + at);
        sum += sample * sample;
    }
    // The mean square is taken over whole 16-bit samples, so an odd trailing byte is left out.
    return std::sqrt(sum / double(pcm.size() / 2));
}

// Nothing: no result. Unchanged: the input comes back as it is. Wave: a wave file is decoded.
enum class Outcome {
    Nothing,
    Unchanged,
    Wave,
};

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestAmrFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesWholeFramesOnly_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("size"); // -1: nothing

        const QByteArray second = toneSweep(8000);
        // One second is 16000 bytes, or 50 steps of 320 bytes (160 samples); each step becomes a
        // 32-byte frame, plus the 6-byte magic.
        QTest::newRow("one second after the head") << recording(second) << 1 << 16 << 6 + 50 * 32;
        // 330 bytes hold one 320-byte step, and the 10 bytes left are dropped: 6 + 32 = 38.
        QTest::newRow("330 bytes: one frame") << recording(second.left(330)) << 1 << 16 << 38;
        QTest::newRow("319 bytes: the magic alone") << recording(second.left(319)) << 1 << 16 << 6;
        // No audio at all gives no result, while 319 bytes still give a bare magic.
        QTest::newRow("nothing after the head") << recording({}) << 1 << 16 << -1;
        QTest::newRow("empty") << QByteArray() << 1 << 16 << -1;
        QTest::newRow("raw PCM, no head") << second.left(640) << 1 << 16 << 6 + 2 * 32;
        // Two channels use 640 bytes a frame, so 1300 bytes give two frames; 8-bit mono uses 160
        // bytes, so 330 bytes give two.
        QTest::newRow("two channels: steps of 640") << recording(second.left(1300)) << 2 << 16 << 6 + 2 * 32;
        QTest::newRow("8 bits: steps of 160") << recording(second.left(330)) << 1 << 8 << 6 + 2 * 32;
        // Three channels and 24-bit samples are refused.
        QTest::newRow("three channels") << recording(second) << 3 << 16 << -1;
        QTest::newRow("24 bits") << recording(second) << 1 << 24 << -1;
    }

    void encodesWholeFramesOnly()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, size);

        const std::optional<QByteArray> amr = encodeCafToAmr(input, channels, bits);
        if (size < 0) {
            QVERIFY(!amr);
            return;
        }
        QVERIFY(amr);
        QCOMPARE(amr->size(), size);
        QVERIFY(amr->startsWith(magic()));
        // Every frame begins with the header 0x3C and spans 32 bytes, so the headers sit at 6, 38,
        // 70 and so on.
        for (qsizetype at = kAmrMagicSize; at < amr->size(); at += 32)
            QCOMPARE(quint8(amr->at(at)), quint8(0x3C));
    }

    void audioBeginsAfterTheEditCount()
    {
        // 800 samples make five frames of audio.
        const QByteArray pcm = toneSweep(800);
        // 84 = 8-byte file head + desc chunk (12 + 32) + free chunk (12 + 4) + data chunk head
        // (12) + 4-byte edit count.
        QCOMPARE(skipCafHeader(recording(pcm)), qsizetype(8 + 44 + 16 + 16));
        // Skipping the head must leave exactly what encoding the raw PCM gives.
        QCOMPARE(encodeCafToAmr(recording(pcm), 1, 16), encodePcmToAmr(pcm, 1, 16));
    }

    void otherLayoutsAreEncodedWhole_data()
    {
        QTest::addColumn<QByteArray>("input");

        const QByteArray data = chunk("data", 4 + 640, QByteArray(4 + 640, '\0'));
        const QByteArray chan = chunk("chan", 12, QByteArray(12, '\0'));
        // A head other than desc, free and data in that order, or one cut short, is not
        // recognised: skipCafHeader returns 0 and the whole input, head included, is encoded as
        // PCM.
        QTest::newRow("desc chan free data") << kCafStart + kDesc + chan + kFree + data;
        QTest::newRow("desc data") << kCafStart + kDesc + data;
        QTest::newRow("desc of size 0") << kCafStart + chunk("desc", 0, {}) + kFree + data;
        QTest::newRow("free of size 0") << kCafStart + kDesc + chunk("free", 0, {}) + data;
        QTest::newRow("data of size 0") << kCafStart + kDesc + kFree + chunk("data", 0, QByteArray(644, '\0'));
        // A stated size reaching past the end of the input is not followed.
        QTest::newRow("desc of size 2^64-1") << kCafStart + chunk("desc", ~quint64(0), QByteArray(700, '\0'));
        QTest::newRow("free of size 2^64-1") << kCafStart + kDesc + chunk("free", ~quint64(0), QByteArray(700, '\0'));
        // desc states 748 bytes, which carries the free chunk past the input's end.
        QTest::newRow("desc carrying free past the end")
            << kCafStart + chunk("desc", 32 + 12 + 4 + 700, QByteArray(32, '\0')) + kFree + data.left(700 - 12);
        QTest::newRow("head cut inside desc's size") << QByteArray(kCafStart + kDesc).left(14);
        QTest::newRow("head cut inside free's head") << kCafStart + kDesc + kFree.left(10);
        QTest::newRow("head cut inside data's head") << kCafStart + kDesc + kFree + data.left(11);
        // Only the four type bytes differ from a recognised head.
        QTest::newRow("not caff") << QByteArray("cafe") + QByteArray(kCafStart + kDesc + kFree + data).sliced(4);
    }

    void otherLayoutsAreEncodedWhole()
    {
        QFETCH(QByteArray, input);
        QCOMPARE(skipCafHeader(input), qsizetype(0));
        const std::optional<QByteArray> amr = encodeCafToAmr(input, 1, 16);
        QVERIFY(amr);
        // Each whole 320 bytes of the input give one 32-byte frame, plus the 6-byte magic.
        QCOMPARE(amr->size(), 6 + 32 * (input.size() / 320));
        QCOMPARE(amr, encodePcmToAmr(input, 1, 16));
    }

    void recognisedLayoutWithoutAudio_data()
    {
        QTest::addColumn<QByteArray>("input");
        // The data chunk's size is not checked against the end: a recorder that did not finish says 2^64-1.
        QTest::newRow("edit count cut short") << kCafStart + kDesc + kFree + chunk("data", 4, QByteArray(2, '\0'));
        QTest::newRow("data size unknown, no audio")
            << kCafStart + kDesc + kFree + chunk("data", ~quint64(0), QByteArray(4, '\0'));
    }

    void recognisedLayoutWithoutAudio()
    {
        QFETCH(QByteArray, input);
        // The skip lands at or past the end, so nothing is left to encode and no result comes
        // back.
        QVERIFY(skipCafHeader(input) >= input.size());
        QVERIFY(!encodeCafToAmr(input, 1, 16));
    }

    void readsPcmLayouts_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");

        QByteArray stereo = QByteArray(640, '\0');
        qToLittleEndian<qint16>(1000, stereo.data());
        qToLittleEndian<qint16>(-2001, stereo.data() + 2);
        qToLittleEndian<qint16>(-32768, stereo.data() + 636);
        qToLittleEndian<qint16>(-32768, stereo.data() + 638);
        QByteArray bytes8 = QByteArray(160, '\x80');
        bytes8[0] = '\xff';
        bytes8[159] = '\0';
        QByteArray stereo8 = QByteArray(320, '\x80');
        stereo8[0] = '\xff';
        stereo8[1] = '\x01';

        // (1000 + −2001) / 2 is −1001 / 2, which integer division truncates to −500; the last pair
        // of −32768 stays −32768.
        QTest::newRow("16 bit, two channels averaged") << stereo << 2 << 16 << -500 << -32768;
        // 8-bit samples are unsigned around 0x80: 0xFF is 127 above it, scaled by 256 to 32512,
        // and 0x00 is 128 below it, giving −32768.
        QTest::newRow("8 bit, unsigned") << bytes8 << 1 << 8 << 127 * 256 << -32768;
        // 0xFF and 0x01 lie 127 above and 127 below 0x80, so their average is 0; the rest is 0x80,
        // which is silence.
        QTest::newRow("8 bit, two channels") << stereo8 << 2 << 8 << 0 << 0;
    }

    void readsPcmLayouts()
    {
        QFETCH(QByteArray, step);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, first);
        QFETCH(int, last);
        qint16 samples[kAmrFrameSamples];
        // The return value is the bytes one frame took: 640 for 16-bit stereo, 160 for 8-bit mono,
        // 320 for 8-bit stereo.
        QCOMPARE(readPcmFrame(samples, step.constData(), channels, bits), step.size());
        QCOMPARE(int(samples[0]), first);
        QCOMPARE(int(samples[kAmrFrameSamples - 1]), last);
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("expected"); // Unchanged: the result; Wave: AMR that decodes alike
        QTest::addColumn<int>("frameCount");

        const QByteArray three = frames(3);
        const QByteArray amr3 = magic() + three;
        // Header 0x04 is given 13-byte frames.
        const QByteArray mode0 = frame(0x04, 13) + frame(0x04, 13) + frame(0x04, 13);

        QTest::newRow("empty") << QByteArray() << Outcome::Nothing << QByteArray() << 0;
        QTest::newRow("one frame") << magic() + three.left(32) << Outcome::Wave << magic() + three.left(32) << 1;
        QTest::newRow("three frames") << amr3 << Outcome::Wave << amr3 << 3;
        // The trailing partial frame is dropped, leaving the same 3 frames.
        QTest::newRow("partial last frame") << amr3 + three.left(31) << Outcome::Wave << amr3 << 3;
        QTest::newRow("other mode between: skipped to the next 0x3C")
            << magic() + three.left(32) + frame(0x04, 13) + three.sliced(32) << Outcome::Wave << amr3 << 3;
        QTest::newRow("mode 0 frames") << magic() + mode0 << Outcome::Wave << magic() + mode0 << 3;
        // When no whole frame can be decoded, the input comes back as it was and its playing time
        // is 0.
        QTest::newRow("first frame cut short")
            << magic() + three.left(20) << Outcome::Unchanged << magic() + three.left(20) << 0;
        QTest::newRow("magic alone") << magic() << Outcome::Unchanged << magic() << 0;
        QTest::newRow("first frame of mode 15")
            << magic() + frame(0x7C, 32) + three << Outcome::Unchanged << magic() + frame(0x7C, 32) + three << 0;
        QTest::newRow("first frame of mode 8")
            << magic() + frame(0x44, 32) << Outcome::Unchanged << magic() + frame(0x44, 32) << 0;
        QTest::newRow("neither AMR nor 3GP") << QByteArray(100, 'x') << Outcome::Nothing << QByteArray() << 0;
        // The full 3GP here is 20 + 8 + 96 = 124 bytes; cut to 49 it gives no result.
        QTest::newRow("3GP of 49 bytes") << threeGp(three, 8 + 96).left(49) << Outcome::Nothing << QByteArray() << 0;
        QTest::newRow("no ftyp at byte 4")
            << QByteArray(4, '\0') + "typf" + three << Outcome::Nothing << QByteArray() << 0;
        // The media box size counts its own 8-byte head, so 8 + 96 covers the three frames, which
        // decode as if they followed an AMR magic.
        QTest::newRow("3GP") << threeGp(three, 8 + 96) << Outcome::Wave << amr3 << 3;
        QTest::newRow("3GP with a box after the media")
            << threeGp(three + "trailing box", 8 + 96) << Outcome::Wave << amr3 << 3;
        // A stated 23 still finds the media box at byte 20.
        QTest::newRow("3GP, ftyp size rounded down")
            << withFtypSize(threeGp(three, 8 + 96), 23) << Outcome::Wave << amr3 << 3;
        // An ftyp stated as 8 bytes still finds the media box at byte 16.
        QTest::newRow("3GP, ftyp size under 16")
            << bigEndian32(8) + "ftyp3gp4" + bigEndian32(0) + bigEndian32(8 + 96) + "mdat" + three << Outcome::Wave
            << amr3 << 3;
        // Size 0 means to the end of the file, and a size past the end decodes the same three
        // frames.
        QTest::newRow("3GP media size 0: to the end") << threeGp(three, 0) << Outcome::Wave << amr3 << 3;
        QTest::newRow("3GP media size past the end") << threeGp(three, 8 + 200) << Outcome::Wave << amr3 << 3;
        // Sizes 1 and 7 are smaller than the 8-byte box head and give nothing; size 8 is an empty
        // box, which comes back as a bare magic.
        QTest::newRow("3GP media size 1") << threeGp(three, 1) << Outcome::Nothing << QByteArray() << 0;
        QTest::newRow("3GP media size 7") << threeGp(three, 7) << Outcome::Nothing << QByteArray() << 0;
        QTest::newRow("3GP media size 8") << threeGp(three, 8) << Outcome::Unchanged << magic() << 0;
        // ftyp size 200 puts the media box head beyond the 124-byte file.
        QTest::newRow("3GP media head past the end")
            << withFtypSize(threeGp(three, 8 + 96), 200) << Outcome::Nothing << QByteArray() << 0;
        // kMaxAmrInputBytes / 32 frames plus the 6-byte magic run just past the limit.
        QTest::newRow("above 2 MiB") << magic() + frames(1).repeated(kMaxAmrInputBytes / 32) << Outcome::Nothing
                                     << QByteArray() << 0;
    }

    void decodes()
    {
        QFETCH(QByteArray, input);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, expected);
        QFETCH(int, frameCount);

        const std::optional<QByteArray> result = decodeAmrToWave(input);
        switch (outcome) {
        case Outcome::Nothing:
            QVERIFY(!result);
            return;
        case Outcome::Unchanged:
            QCOMPARE(result, std::optional(expected));
            QCOMPARE(audioTime(input), 0.0);
            return;
        case Outcome::Wave:
            break;
        }
        QVERIFY(result);
        const QByteArray& wave = *result;
        // Each frame decodes to 160 samples of 16 bits, or 320 bytes, behind the wave head.
        QCOMPARE(wave.size(), kWaveHeaderBytes + 320 * frameCount);
        // The RIFF size at byte 4 must be 40 + 320·n, and the data size at byte 44 must be 320·n.
        QCOMPARE(littleEndian32(wave, 4), quint32(40 + 320 * frameCount));
        QCOMPARE(littleEndian32(wave, 44), quint32(320 * frameCount));
        QCOMPARE(countAmrFrames(input), frameCount);
        // 50 frames make a second, so 3 frames last 0.06 s.
        QCOMPARE(audioTime(input), frameCount / 50.0);
        QCOMPARE(audioTime(wave), frameCount / 50.0);
        // Comparing with a decode of the plain AMR checks that the 3GP, partial and skipped-frame
        // inputs give the same sound.
        QCOMPARE(wave, decodeAmrToWave(expected));
    }

    void writesTheWaveHead()
    {
        QByteArray head;
        writeWaveHeader(head, 3);
        const QByteArray expected = QByteArray::fromHex("52494646"
                                                        "e8030000"
                                                        "57415645"
                                                        "666d7420"
                                                        "14000000"
                                                        "0100"
                                                        "0100"
                                                        "401f0000"
                                                        "803e0000"
                                                        "0200"
                                                        "1000"
                                                        "00000000"
                                                        "64617461"
                                                        "c0030000");
        QCOMPARE(head, expected);
    }

    void decodedSoundFollowsTheInput()
    {
        const QByteArray pcm = toneSweep(8000);
        const std::optional<QByteArray> wave = decodeAmrToWave(*encodePcmToAmr(pcm, 1, 16));
        QVERIFY(wave);
        // Lossy coding changes each sample, so only the loudness is compared, within 30% either
        // way, with the wave head left out.
        const double ratio = rms(QByteArrayView(*wave).sliced(kWaveHeaderBytes)) / rms(pcm);
        QVERIFY2(ratio > 0.7 && ratio < 1.3, qPrintable(QString::number(ratio)));
    }

    void writesFilesWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const QByteArray amr = magic() + frames(2);
        QVERIFY(writeAmrFile(dir.filePath("a.amr"), amr));
        QFile written(dir.filePath("a.amr"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), amr);

        // A write into a folder that does not exist must warn, fail and leave no file behind.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AMR file not written"));
        QVERIFY(!writeAmrFile(dir.filePath("missing/a.amr"), amr));
        QVERIFY(!QFile::exists(dir.filePath("missing/a.amr")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAmrFile)
#include "tst_amrfile.moc"
