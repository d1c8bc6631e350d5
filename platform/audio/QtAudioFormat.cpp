/*
 * Maps a PcmFormat onto QAudioFormat; any depth other than 8 bits is taken as signed 16-bit.
 */
#include "platform/audio/QtAudioFormat.h"

namespace lantu {

QAudioFormat toQAudioFormat(const PcmFormat& format)
{
    QAudioFormat audioFormat;
    audioFormat.setSampleRate(format.sampleRate);
    audioFormat.setChannelCount(format.channels);
    audioFormat.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return audioFormat;
}

} // namespace lantu
