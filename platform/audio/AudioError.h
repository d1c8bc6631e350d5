#pragma once

#include "platform/Error.h"

namespace lantu {

// The failures of the audio layer, as Error values of the domain "lantu.audio".
class AudioError final
{
public:
    static inline const QString kDomain = QStringLiteral("lantu.audio");

    enum class Code : int {
        NoDevice = 1, // no input or output, or none that takes the voice format
        DeviceFailed = 2, // the device stopped working while in use
        NotPlayable = 3, // the bytes hold no audio the player reads
        FileFailed = 4, // the recording's file could not be written
    };

    static Error make(Code code, const QString& detail = QString());
    static bool is(const Error& error, Code code);

private:
    AudioError() = delete;
};

} // namespace lantu
