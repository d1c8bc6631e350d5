#pragma once

#include "platform/audio/PcmFormat.h"

#include <QByteArrayView>

#include <optional>

namespace lantu {

// Where the samples of a WAV file lie and how to play them.
struct WaveAudio
{
    PcmFormat format;
    qsizetype dataOffset = 0;
    qsizetype dataSize = 0; // whole frames only

    double duration() const { return double(dataSize) / format.bytesPerSecond(); }
};

// Reads the head of a WAV file as the player needs it: "RIFF" and "WAVE", a "fmt " chunk of 16 bytes or
// more holding integer PCM of 8 or 16 bits whose numbers agree with each other, then a "data" chunk that
// lies inside the bytes. Anything else gives nothing. Reads stay inside the bytes.
std::optional<WaveAudio> readWave(QByteArrayView bytes);

} // namespace lantu
