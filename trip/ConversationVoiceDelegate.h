#pragma once

#include <QString>

#include <memory>

namespace lantu {

class ChatMessage;

// What ConversationVoice tells the conversation screen: recording began and ended, the level image, toasts,
// a finished clip to store and send, and which clip plays. Every operation is optional; main thread only.
class ConversationVoiceDelegate
{
public:
    enum class ToastPlace { View, Window };

    virtual ~ConversationVoiceDelegate() = default;

    // The overlay shows and the table rises.
    virtual void voiceRecordingDidStart() { }
    // "signal1" to "signal3", or an empty name for no level image.
    virtual void voicePeakDidChange(const QString& imageName) { Q_UNUSED(imageName) }
    // The overlay goes, whether the clip was kept or not.
    virtual void voiceRecordingDidEnd() { }
    virtual void voiceToast(const QString& text, ToastPlace place)
    {
        Q_UNUSED(text)
        Q_UNUSED(place)
    }
    // The clip is written as an AMR file: store and send it.
    virtual void voiceClipDidFinish(const QString& amrPath, double seconds)
    {
        Q_UNUSED(amrPath)
        Q_UNUSED(seconds)
    }
    // The clip that plays now; nothing when none plays.
    virtual void voicePlayingDidChange(const std::shared_ptr<ChatMessage>& message) { Q_UNUSED(message) }

protected:
    ConversationVoiceDelegate() = default;
};

} // namespace lantu
