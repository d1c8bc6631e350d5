/*
 * Gives a voice clip's length by counting AMR frames first, then reading it as WAV, else 0.
 */
#include "trip/AudioTime.h"

#include "platform/audio/WaveFile.h"
#include "trip/AmrFile.h"

namespace lantu {

double audioTime(const QByteArray& bytes)
{
    constexpr double kFramesPerSecond = 50.0;
    if (const int frames = countAmrFrames(bytes))
        return frames / kFramesPerSecond;
    if (const std::optional<WaveAudio> wave = readWave(bytes))
        return wave->duration();
    return 0.0;
}

} // namespace lantu
