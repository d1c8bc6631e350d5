/*
 * Builds a linear chirp as 16-bit PCM: the phase is the integral of a frequency rising evenly from
 * fromHz to toHz. A sample count of 8000 gives one second.
 */
#include "tests/support/ToneSweep.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace lantu {

QByteArray toneSweep(qint64 samples, double fromHz, double toHz, double amplitude)
{
    constexpr double kRate = 8000.0;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    const double seconds = double(samples) / kRate;
    for (qint64 i = 0; i < samples; ++i) {
        const double t = double(i) / kRate;
        // The phase 2π(f0·t + (f1−f0)·t²/(2T)) has the frequency f0 + (f1−f0)·t/T, which reaches
        // toHz at t = T.
        const double phase = 2.0 * std::numbers::pi * (fromHz * t + (toHz - fromHz) * t * t / (2.0 * seconds));
        const auto sample = qint16(std::lround(amplitude * 32767.0 * std::sin(phase)));
        qToLittleEndian<qint16>(sample, pcm.data() + i * 2);
    }
    return pcm;
}

} // namespace lantu
