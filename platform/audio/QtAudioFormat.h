#pragma once

#include "platform/audio/PcmFormat.h"

#include <QAudioFormat>

namespace lantu {

// Our PCM layout as Qt Multimedia names it.
QAudioFormat toQAudioFormat(const PcmFormat& format);

} // namespace lantu
