#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging category of the audio devices.
Q_DECLARE_LOGGING_CATEGORY(lcAudio) // "lantu.audio": audio input and output, recording and play-back files

} // namespace lantu
