#include "platform/audio/CafWriter.h"

#include <QtEndian>

#include <bit>

namespace lantu {

namespace {

constexpr qint64 kDescSize = 32;
constexpr qint64 kDataSizeOffset = CafWriter::kAudioOffset - 12;
// Fills the head up to kAudioOffset; the reader skips it, and a size of 0 would make the layout unknown.
constexpr qint64 kFreeSize = kDataSizeOffset - 4 - (8 + 12 + kDescSize + 12);
static_assert(kFreeSize > 0);
constexpr quint32 kLittleEndianFlag = 2;

void appendChunkHead(QByteArray& head, const char* type, quint64 size)
{
    head.append(type, 4);
    char bytes[8];
    qToBigEndian<quint64>(size, bytes);
    head.append(bytes, 8);
}

void appendBigEndian32(QByteArray& head, quint32 value)
{
    char bytes[4];
    qToBigEndian<quint32>(value, bytes);
    head.append(bytes, 4);
}

QByteArray headOf(const PcmFormat& format)
{
    QByteArray head("caff");
    head.append("\x00\x01\x00\x00", 4); // version 1, no flags
    appendChunkHead(head, "desc", kDescSize);
    char rate[8];
    qToBigEndian<quint64>(std::bit_cast<quint64>(double(format.sampleRate)), rate);
    head.append(rate, 8);
    head.append("lpcm", 4);
    appendBigEndian32(head, kLittleEndianFlag);
    appendBigEndian32(head, quint32(format.bytesPerFrame())); // bytes a packet
    appendBigEndian32(head, 1); // frames a packet
    appendBigEndian32(head, quint32(format.channels));
    appendBigEndian32(head, quint32(format.bitsPerSample));
    appendChunkHead(head, "free", kFreeSize);
    head.append(kFreeSize, '\0');
    // Until finish() writes the size, the CAF "to the end of the file".
    appendChunkHead(head, "data", ~quint64(0));
    appendBigEndian32(head, 0); // edit count
    return head;
}

} // namespace

CafWriter::CafWriter(const QString& path)
    : m_file(path)
{
}

bool CafWriter::open(const PcmFormat& format)
{
    const QByteArray head = headOf(format);
    Q_ASSERT(head.size() == kAudioOffset);
    m_ok = m_file.open(QIODevice::WriteOnly) && m_file.write(head) == head.size();
    m_audioBytes = 0;
    return m_ok;
}

bool CafWriter::append(QByteArrayView pcm)
{
    m_ok = m_ok && m_file.write(pcm.data(), pcm.size()) == pcm.size();
    if (m_ok)
        m_audioBytes += pcm.size();
    return m_ok;
}

bool CafWriter::finish()
{
    char size[8];
    qToBigEndian<quint64>(quint64(4 + m_audioBytes), size);
    m_ok = m_ok && m_file.seek(kDataSizeOffset) && m_file.write(size, 8) == 8 && m_file.commit();
    if (!m_ok)
        m_file.cancelWriting();
    return m_ok;
}

} // namespace lantu
