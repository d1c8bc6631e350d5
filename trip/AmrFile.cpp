/*
 * Turns voice recordings from raw PCM or CAF into AMR-NB at 12.2 kbit/s, and AMR, or the AMR
 * inside a 3GP file, into 16-bit mono 8 kHz WAV, through the opencore encoder and decoder.
 * Encoding skips a CAF header when one is found, mixes each frame's channels down to mono and
 * writes 32-byte frames after the AMR magic. Decoding walks the frames twice, once to count them
 * for the WAV header and once to decode. readFirstAmrFrame() learns the first frame's header byte
 * and size, and readNextAmrFrame() finds each later frame by that same byte.
 */
#include "trip/AmrFile.h"

#include "trip/Logging.h"

#include <QSaveFile>
#include <QtEndian>

#include <cstring>

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace lantu {

namespace {

constexpr int kFrameSampleBytes = kAmrFrameSamples * 2;
constexpr int kModeCount = 8;
constexpr int kBitRates[kModeCount] = { 4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200 };

// 50 frames a second, 8 bits a byte, halves up, plus the header byte.
constexpr int frameSizeOfRate(int rate)
{
    // Example: 12200 bit/s is 244 bits a frame; (12200 + 200) / 400 = 31 bytes rounded, plus the
    // header gives 32. 4750 gives 12 + 1 = 13.
    return (rate + 200) / 400 + 1;
}
static_assert(frameSizeOfRate(kBitRates[0]) == 13 && frameSizeOfRate(kBitRates[7]) == kAmrMaxFrameBytes);

// 0 for modes 8 to 15: comfort noise, reserved and "no data" frames carry no audio of a size the walk can use.
int frameSizeOfHeader(unsigned char header)
{
    // The mode sits in bits 3 to 6 of the header: 0x3C gives (0x3C >> 3) & 15 = 7, a 32-byte
    // frame.
    const int mode = (header >> 3) & 15;
    return mode < kModeCount ? frameSizeOfRate(kBitRates[mode]) : 0;
}

quint32 readBigEndian32(const char* bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

bool hasAmrMagic(QByteArrayView data)
{
    return data.startsWith(QByteArrayView(kAmrMagic, kAmrMagicSize));
}

// The bytes as AMR: as they are, or the AMR inside a 3GP file.
std::optional<QByteArray> amrOf(const QByteArray& data)
{
    // convert3gpToAmr() hands data that is not 3GP back unchanged, so the magic check after it is
    // what turns such data away.
    if (hasAmrMagic(data))
        return data;
    std::optional<QByteArray> converted = convert3gpToAmr(data);
    if (!converted || !hasAmrMagic(*converted))
        return std::nullopt;
    return converted;
}

// Walks the frames after the magic, each copied into a cleared buffer, and returns how many there were.
template <typename OnFrame> int walkAmrFrames(QByteArrayView amr, OnFrame onFrame)
{
    // The first frame fixes size and header; each later frame is looked for by that same header
    // byte and copied at that size.
    AmrFrameBuffer buffer {};
    int size = 0;
    unsigned char header = 0;
    qsizetype taken = readFirstAmrFrame(amr, kAmrMagicSize, buffer, size, header);
    qsizetype position = kAmrMagicSize;
    int count = 0;
    while (taken > 0) {
        onFrame(buffer);
        ++count;
        position += taken;
        buffer.fill(0);
        taken = readNextAmrFrame(amr, position, buffer, size, header);
    }
    return count;
}

qsizetype stepOf(int channels, int bits)
{
    // 0 tells callers to give up; stereo 16-bit reads 4 × kAmrFrameSamples bytes a frame.
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return 0;
    return qsizetype(kAmrFrameSamples) * channels * bits / 8;
}

qint16 sampleAt(const char* source, int bits)
{
    // Example for 8 bits: 200 becomes (200 − 128) × 256 = 18432, 0 becomes −32768 and 128 becomes
    // 0.
    if (bits == 16)
        return qFromLittleEndian<qint16>(source);
    // 8-bit PCM is unsigned, with silence at 128.
    return qint16((int(static_cast<unsigned char>(*source)) - 128) * 256);
}

} // namespace

std::optional<QByteArray> encodeCafToAmr(const QByteArray& recording, int channels, int bits)
{
    if (recording.isEmpty())
        return std::nullopt;
    // A recording that is not our CAF layout gets offset 0 and is encoded whole as PCM; an offset
    // at or past the end means no samples follow the header.
    const qsizetype offset = skipCafHeader(recording);
    if (offset >= recording.size())
        return std::nullopt;
    return encodePcmToAmr(QByteArrayView(recording).sliced(offset), channels, bits);
}

qsizetype skipCafHeader(QByteArrayView recording)
{
    static constexpr const char* kLayout[] = { "desc", "free", "data" };
    constexpr qsizetype kChunkHead = 12;
    // Accepted is exactly "caff" and 4 more bytes, then desc, free and data chunks in that order,
    // each with a 12-byte head of type and 64-bit big-endian size; anything else answers 0.
    if (recording.size() < 8 || !recording.startsWith("caff"))
        return 0;
    qsizetype offset = 8;
    for (int step = 0; step < 3; ++step) {
        if (recording.size() - offset < kChunkHead || recording.sliced(offset, 4) != QByteArrayView(kLayout[step]))
            return 0;
        const quint64 size = readBigEndian64(recording.data() + offset + 4);
        if (size == 0)
            return 0;
        // The data chunk's size is not checked against the bytes present; the samples are taken to
        // run to the end.
        if (step == 2)
            return offset + kChunkHead + 4; // after the data chunk's edit count
        // A size carrying the next chunk past the end is no layout of ours, whatever its head says.
        if (size > quint64(recording.size() - offset - kChunkHead))
            return 0;
        // Example: a desc chunk of size 32 at offset 8 moves the offset to 8 + 12 + 32 = 52, where
        // free must begin.
        offset += kChunkHead + qsizetype(size);
    }
    return 0;
}

quint64 readBigEndian64(const char* bytes)
{
    return qFromBigEndian<quint64>(bytes);
}

std::optional<QByteArray> encodePcmToAmr(QByteArrayView pcm, int channels, int bits)
{
    const qsizetype step = stepOf(channels, bits);
    if (step == 0)
        return std::nullopt;
    // DTX stays off: with it the encoder writes 1-byte comfort-noise frames for silence.
    void* encoder = Encoder_Interface_init(0);
    if (!encoder)
        return std::nullopt;
    QByteArray output;
    // One 32-byte frame per whole PCM frame; a trailing remainder shorter than step is never
    // encoded, and PCM shorter than one frame yields just the magic.
    output.reserve(kAmrMagicSize + kAmrMaxFrameBytes * (pcm.size() / step));
    output.append(kAmrMagic, kAmrMagicSize);
    qint16 samples[kAmrFrameSamples];
    AmrFrameBuffer frame {};
    bool whole = true;
    for (qsizetype position = 0; whole && pcm.size() - position >= step; position += step) {
        readPcmFrame(samples, pcm.data() + position, channels, bits);
        const int written = Encoder_Interface_Encode(encoder, MR122, samples, frame.data(), 0);
        // After a frame of another size the loop stops and the whole result is dropped below.
        whole = written == kAmrMaxFrameBytes;
        output.append(reinterpret_cast<const char*>(frame.data()), kAmrMaxFrameBytes);
    }
    Encoder_Interface_exit(encoder);
    if (!whole) {
        qCWarning(lcVoice) << "the AMR encoder wrote a frame of another size than 12.2 kbit/s";
        return std::nullopt;
    }
    return output;
}

qsizetype readPcmFrame(qint16* samples, const char* source, int channels, int bits)
{
    const qsizetype step = stepOf(channels, bits);
    if (step == 0)
        return 0;
    if (channels == 1 && bits == 16) {
        qFromLittleEndian<qint16>(source, kAmrFrameSamples, samples);
        return step;
    }
    const int sampleBytes = bits / 8;
    for (int i = 0; i < kAmrFrameSamples; ++i) {
        const char* frame = source + qsizetype(i) * channels * sampleBytes;
        int sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += sampleAt(frame + channel * sampleBytes, bits);
        samples[i] = qint16(sum / channels);
    }
    return step;
}

std::optional<QByteArray> decodeAmrToWave(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxAmrInputBytes)
        return std::nullopt;
    const std::optional<QByteArray> amr = amrOf(data);
    if (!amr)
        return std::nullopt;
    void* decoder = Decoder_Interface_init();
    if (!decoder)
        return std::nullopt;
    // The first walk only counts, so the WAV header and the reservation know the final size before
    // decoding.
    const int count = walkAmrFrames(*amr, [](const AmrFrameBuffer&) {});
    if (count == 0) {
        Decoder_Interface_exit(decoder);
        // With no usable frame the AMR bytes themselves come back, not a WAV.
        return amr;
    }
    QByteArray wave;
    wave.reserve(kWaveHeaderBytes + qsizetype(count) * kFrameSampleBytes);
    writeWaveHeader(wave, count);
    qint16 samples[kAmrFrameSamples];
    walkAmrFrames(*amr, [&](const AmrFrameBuffer& frame) {
        // Zeroing makes anything the decoder leaves unwritten silence rather than the previous
        // frame's samples.
        std::memset(samples, 0, sizeof samples);
        Decoder_Interface_Decode(decoder, frame.data(), samples, 0);
        const qsizetype at = wave.size();
        wave.resize(at + kFrameSampleBytes);
        qToLittleEndian<qint16>(samples, kAmrFrameSamples, wave.data() + at);
    });
    qCDebug(lcVoice, "frame = %d", count);
    Decoder_Interface_exit(decoder);
    return wave;
}

int countAmrFrames(const QByteArray& data)
{
    const std::optional<QByteArray> amr = data.isEmpty() ? std::nullopt : amrOf(data);
    return amr ? walkAmrFrames(*amr, [](const AmrFrameBuffer&) {}) : 0;
}

std::optional<QByteArray> convert3gpToAmr(const QByteArray& data)
{
    if (data.size() < 50 || QByteArrayView(data).sliced(4, 4) != "ftyp") {
        qCDebug(lcVoice) << "not android 3gp";
        return data;
    }
    const quint32 ftypSize = readBigEndian32(data.constData());
    // The next box is taken to start at the ftyp size rounded down to a multiple of 4, never
    // before byte 16; its payload after the 8-byte head becomes the frames, whatever the box's
    // type.
    const qsizetype box = std::max<qsizetype>(16, ftypSize & ~quint32(3));
    if (box > data.size() - 8)
        return std::nullopt;
    const quint32 boxSize = readBigEndian32(data.constData() + box);
    if (boxSize >= 1 && boxSize < 8)
        return std::nullopt;
    // 0 is the container's own "to the end of the file"; a size past the end is cut there.
    const qsizetype end = boxSize == 0 || boxSize > quint64(data.size() - box) ? data.size() : box + boxSize;
    QByteArray amr;
    amr.reserve(kAmrMagicSize + end - box - 8);
    amr.append(kAmrMagic, kAmrMagicSize);
    amr.append(QByteArrayView(data).sliced(box + 8, end - box - 8));
    return amr;
}

qsizetype readFirstAmrFrame(
    QByteArrayView data, qsizetype position, AmrFrameBuffer& buffer, int& size, unsigned char& header)
{
    // Returns the bytes taken, or 0 outside the data, for a mode without size or for a frame
    // running past the end; size and header are written for the later readNextAmrFrame() calls.
    if (position < 0 || position >= data.size())
        return 0;
    header = static_cast<unsigned char>(data[position]);
    size = frameSizeOfHeader(header);
    if (size == 0 || size > data.size() - position)
        return 0;
    std::memcpy(buffer.data(), data.data() + position, size_t(size));
    return size;
}

qsizetype readNextAmrFrame(
    QByteArrayView data, qsizetype position, AmrFrameBuffer& buffer, int size, unsigned char header)
{
    if (position < 0 || position >= data.size() || size <= 0 || size > kAmrMaxFrameBytes)
        return 0;
    // Bytes before the next copy of the first frame's header byte are skipped and counted: at
    // position 38 with the byte found at 40 and size 32 it returns 2 + 32 = 34.
    const void* found = std::memchr(data.data() + position, header, size_t(data.size() - position));
    if (!found)
        return 0;
    const qsizetype start = static_cast<const char*>(found) - data.data();
    if (size > data.size() - start)
        return 0;
    std::memcpy(buffer.data(), data.data() + start, size_t(size));
    return start - position + size;
}

void writeWaveHeader(QByteArray& output, int frameCount)
{
    const quint32 dataBytes = quint32(frameCount) * kFrameSampleBytes;
    char head[kWaveHeaderBytes] = {};
    std::memcpy(head, "RIFF", 4);
    // 40 + dataBytes covers everything after this field: header bytes 8 to 48 plus the samples.
    qToLittleEndian<quint32>(40 + dataBytes, head + 4);
    std::memcpy(head + 8, "WAVEfmt ", 8);
    // A 20-byte format block: the 16 bytes of PCM and four zero bytes.
    qToLittleEndian<quint32>(20, head + 16);
    qToLittleEndian<quint16>(1, head + 20); // integer PCM
    qToLittleEndian<quint16>(1, head + 22); // channels
    qToLittleEndian<quint32>(8000, head + 24); // samples a second
    qToLittleEndian<quint32>(16000, head + 28); // bytes a second
    qToLittleEndian<quint16>(2, head + 32); // bytes a sample
    qToLittleEndian<quint16>(16, head + 34); // bits a sample
    std::memcpy(head + 40, "data", 4);
    qToLittleEndian<quint32>(dataBytes, head + 44);
    output.append(head, kWaveHeaderBytes);
}

bool writeAmrFile(const QString& path, const QByteArray& amr)
{
    QSaveFile file(path);
    // QSaveFile replaces path only on commit(), so a failed or short write leaves any existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(amr) != amr.size() || !file.commit()) {
        qCWarning(lcVoice) << "AMR file not written:" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace lantu
