#pragma once

namespace lantu {

// The layout of linear PCM: integer samples, little-endian, channels interleaved; 8-bit samples are
// unsigned, 16-bit ones signed. The default is the voice format of the app: 8000 Hz, mono, 16 bit.
struct PcmFormat
{
    int sampleRate = 8000;
    int channels = 1;
    int bitsPerSample = 16;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
    bool operator==(const PcmFormat&) const = default;
};

} // namespace lantu
