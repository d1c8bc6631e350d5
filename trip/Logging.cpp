#include "trip/Logging.h"

namespace lantu {

// The step-by-step diagnostics are debug lines, shown only when asked for (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcVoice, "lantu.voice", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "lantu.history")

} // namespace lantu
