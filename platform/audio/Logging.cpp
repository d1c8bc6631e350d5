#include "platform/audio/Logging.h"

namespace lantu {

// Messages at info level and above are on by default.
Q_LOGGING_CATEGORY(lcAudio, "lantu.audio", QtInfoMsg)

} // namespace lantu
