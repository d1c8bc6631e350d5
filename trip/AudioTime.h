#pragma once

#include <QByteArray>

namespace lantu {

// The length in seconds of a voice file's bytes: the frames an AMR or 3GP file holds, 50 a second (the
// frames decodeAmrToWave would decode); a WAV file's data bytes over its byte rate; 0 for anything else.
double audioTime(const QByteArray& bytes);

} // namespace lantu
