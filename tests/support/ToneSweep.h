#pragma once

#include <QByteArray>

namespace lantu {

// Test audio made here: a sine whose frequency rises evenly from fromHz to toHz over the given number of
// samples, at 8000 Hz, 16-bit signed little-endian, mono, peaking at amplitude (of full scale).
QByteArray toneSweep(qint64 samples, double fromHz = 300.0, double toHz = 3400.0, double amplitude = 0.5);

} // namespace lantu
