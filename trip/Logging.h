#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the trip and after-ride part.
Q_DECLARE_LOGGING_CATEGORY(lcVoice) // "lantu.voice": voice recording, play-back and the AMR file functions
Q_DECLARE_LOGGING_CATEGORY(lcHistory) // "lantu.history": the order history and the rating

} // namespace lantu
