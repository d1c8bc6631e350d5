#pragma once

#include "platform/SystemSound.h"

#include <QtGlobal>

#include <optional>

namespace lantu {

class AppLifecycle;

// The message sound. On screen it plays at most once a second (on the monotonic clock, so a clock set back
// does not silence it) and not at all while the passenger's setting "mute" is on, though a muted message
// still counts as a ring for the one-second rule. In the background it becomes the local notification
// "您有新消息" every time, muted or not. Owned by the application object; main thread only.
class MessageRinger final
{
public:
    static constexpr qint64 kMinimumGapMs = 1000;
    static inline const QString kMuteKey = QStringLiteral("mute");

    explicit MessageRinger(const AppLifecycle& lifecycle);
    Q_DISABLE_COPY_MOVE(MessageRinger)

    void setMsgInId(SystemSound::SoundId id) { m_msgInId = id; }
    void ringForMessageIn();
    // When the sound last rang, on the scheduler's monotonic clock; nothing before the first ring.
    std::optional<qint64> lastMsgInRingTime() const { return m_lastMsgInRingTime; }
    // The passenger's setting "mute", which silences the message, order-accepted and driver-nearby sounds.
    static bool isMuted();

private:
    const AppLifecycle& m_lifecycle;
    SystemSound::SoundId m_msgInId = SystemSound::kNoSound;
    std::optional<qint64> m_lastMsgInRingTime;
};

} // namespace lantu
