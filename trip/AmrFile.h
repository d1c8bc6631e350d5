#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace lantu {

// The AMR file functions: a finished recording (a CAF file of 16-bit linear PCM, or raw PCM) becomes an
// AMR-NB file at 12.2 kbit/s for upload, and a received AMR file, or AMR inside an Android 3GP file,
// becomes a WAV file that the player reads. Free functions with no state between calls; each call has its
// own codec state and buffers. Any thread, though the app calls them on the main thread.
//
// Every read stays inside the bytes it is given: received files are outside input. "Nothing" is an empty
// optional, never an empty array.
//
// AMR file: the magic "#!AMR\n", then frames back to back. A frame is a header byte (mode in bits 6 to 3)
// and its payload; its size follows from the mode (13, 14, 16, 18, 20, 21, 27 or 32 bytes for modes 0
// to 7). Files of ours hold only 32-byte frames of mode 7 with the header byte 0x3C, 160 samples each.

inline constexpr char kAmrMagic[] = "#!AMR\n";
inline constexpr qsizetype kAmrMagicSize = 6;
inline constexpr int kAmrFrameSamples = 160;
inline constexpr int kAmrMaxFrameBytes = 32;
inline constexpr int kWaveHeaderBytes = 48;
// Received files larger than this are refused: ten minutes of speech at 12.2 kbit/s take under 1 MiB.
inline constexpr qsizetype kMaxAmrInputBytes = 2 * 1024 * 1024;

using AmrFrameBuffer = std::array<unsigned char, kAmrMaxFrameBytes>;

// A recording's bytes (its CAF head skipped when it has the recorder's layout) to an AMR file. channels is
// 1 or 2 (averaged), bits 8 (unsigned) or 16 (signed little-endian). Nothing for an empty recording, one
// with nothing after its head, another layout, or a codec failure.
std::optional<QByteArray> encodeCafToAmr(const QByteArray& recording, int channels, int bits);

// AMR or 3GP bytes to a WAV file (8000 Hz, mono, 16 bit). When no frame can be read, the AMR bytes come
// back unchanged (for 3GP, the AMR made from it). Nothing for empty input, input above kMaxAmrInputBytes,
// bytes that are neither AMR nor 3GP, or a codec that cannot start.
std::optional<QByteArray> decodeAmrToWave(const QByteArray& data);

// The number of frames decodeAmrToWave decodes from the same bytes (0 when none), without decoding.
int countAmrFrames(const QByteArray& data);

// Offset of the first audio byte of a CAF file laid out as "desc", "free", "data" (sizes not 0, each chunk
// inside the bytes), or 0 for any other bytes.
qsizetype skipCafHeader(QByteArrayView recording);

// The 8 bytes at bytes as an unsigned number, most significant byte first.
quint64 readBigEndian64(const char* bytes);

// PCM to an AMR file: one 32-byte frame for each whole step of 160 × channels × bits / 8 bytes; a shorter
// tail is dropped. Nothing for another layout than those of encodeCafToAmr, or a codec failure.
std::optional<QByteArray> encodePcmToAmr(QByteArrayView pcm, int channels, int bits);

// Fills 160 samples from the step at source and returns the step's size in bytes; 0, reading nothing, for
// another layout than those of encodeCafToAmr.
qsizetype readPcmFrame(qint16* samples, const char* source, int channels, int bits);

// The AMR frames inside an Android 3GP file, behind the magic. Bytes that are not 3GP (shorter than 50
// bytes, no "ftyp" at byte 4) come back unchanged. Nothing when the media box's head does not fit or its
// size is 1 to 7; a size of 0 or one past the end takes the payload to the end of the input.
std::optional<QByteArray> convert3gpToAmr(const QByteArray& data);

// The first frame at position: copies it into buffer, hands out its size and header byte and returns the
// bytes taken; 0 when no byte is left, the mode is 8 to 15 (no audio of a known size) or the frame does not
// fit.
qsizetype readFirstAmrFrame(
    QByteArrayView data, qsizetype position, AmrFrameBuffer& buffer, int& size, unsigned char& header);

// The next frame of the first frame's size and header byte at or after position, skipping bytes until
// one equals header: copies it into buffer and returns the bytes skipped plus size; 0 when none fits.
qsizetype readNextAmrFrame(
    QByteArrayView data, qsizetype position, AmrFrameBuffer& buffer, int size, unsigned char header);

// Appends the 48-byte WAV head for frameCount frames of 160 samples.
void writeWaveHeader(QByteArray& output, int frameCount);

// Writes an AMR file whole or not at all (QSaveFile); false when it could not be written.
bool writeAmrFile(const QString& path, const QByteArray& amr);

} // namespace lantu
