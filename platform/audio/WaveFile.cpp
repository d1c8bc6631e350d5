/*
 * Walks the RIFF chunks after the 12-byte "RIFF…WAVE" preamble. It reads each chunk's 8-byte type
 * and size and checks that the content lies inside the bytes. It takes the format from "fmt " and
 * stops at "data", which must come after it.
 */
#include "platform/audio/WaveFile.h"

#include <QtEndian>

namespace lantu {

namespace {

constexpr qsizetype kChunkHead = 8;
constexpr int kMaxSampleRate = 384000;

std::optional<PcmFormat> readFormat(QByteArrayView chunk)
{
    // The fmt fields sit at fixed offsets: format tag at 0 (1 is integer PCM), channels at 2,
    // sample rate at 4, byte rate at 8, block align at 12 and bits at 14.
    if (chunk.size() < 16 || qFromLittleEndian<quint16>(chunk.data()) != 1)
        return std::nullopt;
    // The mask keeps the sample rate non-negative once cast to int.
    const PcmFormat format {
        .sampleRate = int(qFromLittleEndian<quint32>(chunk.data() + 4) & 0x7fffffff),
        .channels = qFromLittleEndian<quint16>(chunk.data() + 2),
        .bitsPerSample = qFromLittleEndian<quint16>(chunk.data() + 14),
    };
    const quint32 byteRate = qFromLittleEndian<quint32>(chunk.data() + 8);
    const quint16 blockAlign = qFromLittleEndian<quint16>(chunk.data() + 12);
    // The header's numbers must agree with each other: at 44100 Hz with 4-byte frames, block align
    // must be 4 and byte rate 176400.
    const bool usable = format.sampleRate > 0 && format.sampleRate <= kMaxSampleRate && format.channels > 0
        && format.channels <= 8 && (format.bitsPerSample == 8 || format.bitsPerSample == 16)
        && blockAlign == format.bytesPerFrame() && qint64(byteRate) == qint64(format.sampleRate) * blockAlign;
    return usable ? std::optional(format) : std::nullopt;
}

} // namespace

std::optional<WaveAudio> readWave(QByteArrayView bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<PcmFormat> format;
    qsizetype offset = 12;
    while (bytes.size() - offset >= kChunkHead) {
        const QByteArrayView type = bytes.sliced(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.data() + offset + 4);
        const qsizetype content = offset + kChunkHead;
        // The comparison is done in unsigned, so a huge declared size is rejected before it can
        // move the offset.
        if (size > quint64(bytes.size() - content))
            return std::nullopt;
        if (type == "fmt ") {
            format = readFormat(bytes.sliced(content, size));
            if (!format)
                return std::nullopt;
        } else if (type == "data") {
            if (!format)
                return std::nullopt;
            // A trailing part frame is dropped: 1001 bytes of 4-byte frames give 1000.
            const qsizetype whole = size - size % format->bytesPerFrame();
            return WaveAudio { .format = *format, .dataOffset = content, .dataSize = whole };
        }
        // Chunks are padded to an even size.
        offset = content + size + (size & 1);
    }
    // Running out of chunks before a "data" chunk gives nothing.
    return std::nullopt;
}

} // namespace lantu
