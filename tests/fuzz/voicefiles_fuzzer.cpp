// Feeds arbitrary bytes, as a downloaded voice file or a recording, to the AMR file functions, the voice
// length and the WAV reader, and checks every result against what its size must be: a decode is nothing,
// the input (or the AMR made from a 3GP input) or a WAV whose lengths agree with its size and with the
// input's voice length; an encode is the magic and one 32-byte frame per whole step of audio.
#include "platform/audio/WaveFile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "trip/AmrFile.h"
#include "trip/AudioTime.h"

#include <QtEndian>

#include <cstdint>

using namespace lantu;

namespace {

quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void checkWave(const QByteArray& wave, int frames, double seconds)
{
    const qsizetype dataBytes = qsizetype(frames) * 2 * kAmrFrameSamples;
    check(wave.size() == kWaveHeaderBytes + dataBytes);
    check(littleEndian32(wave, 4) == quint32(wave.size() - 8));
    check(littleEndian32(wave, 44) == quint32(dataBytes));
    const std::optional<WaveAudio> audio = readWave(wave);
    check(audio && audio->dataOffset == kWaveHeaderBytes && audio->dataSize == dataBytes);
    check(audio->format == PcmFormat {});
    check(audioTime(wave) == seconds && seconds == frames / 50.0);
}

void checkDecode(const QByteArray& bytes)
{
    const std::optional<QByteArray> decoded = decodeAmrToWave(bytes);
    const int frames = countAmrFrames(bytes);
    const double seconds = audioTime(bytes);
    if (!decoded) {
        check(frames == 0);
        return;
    }
    if (frames == 0) {
        check(*decoded == bytes || decoded == convert3gpToAmr(bytes));
        check(decoded->startsWith(kAmrMagic));
        return;
    }
    checkWave(*decoded, frames, seconds);
}

void checkWaveReader(const QByteArray& bytes)
{
    const std::optional<WaveAudio> audio = readWave(bytes);
    if (!audio)
        return;
    check(audio->dataOffset >= 20 && audio->dataSize >= 0 && audio->dataOffset + audio->dataSize <= bytes.size());
    check(audio->format.bytesPerFrame() > 0 && audio->dataSize % audio->format.bytesPerFrame() == 0);
    if (countAmrFrames(bytes) == 0)
        check(audioTime(bytes) == audio->duration());
}

void checkEncode(const QByteArray& bytes, int channels, int bits)
{
    const std::optional<QByteArray> amr = encodeCafToAmr(bytes, channels, bits);
    const qsizetype offset = skipCafHeader(bytes);
    if (bytes.isEmpty() || offset >= bytes.size()) {
        check(!amr);
        return;
    }
    const qsizetype step = qsizetype(kAmrFrameSamples) * channels * bits / 8;
    check(amr && amr->size() == kAmrMagicSize + kAmrMaxFrameBytes * ((bytes.size() - offset) / step));
    check(amr->startsWith(kAmrMagic));
    const int frames = int((amr->size() - kAmrMagicSize) / kAmrMaxFrameBytes);
    check(countAmrFrames(*amr) == frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkDecode(bytes);
    checkWaveReader(bytes);
    checkEncode(bytes, 1, 16);
    checkEncode(bytes, 2, 16);
    checkEncode(bytes, 1, 8);
    return 0;
}
