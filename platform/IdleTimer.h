#pragma once

#include <QtGlobal>

namespace lantu {

// Whether the screen may go dark while the app is idle: the phone's idle timer. The app disables it while a
// push session is open. This base only keeps the flag (what tests install); the process's default,
// ScreenSaverIdleTimer, also holds the desktop's screen saver off. Main thread only.
class IdleTimer
{
public:
    IdleTimer() = default;
    virtual ~IdleTimer() = default;
    Q_DISABLE_COPY_MOVE(IdleTimer)

    bool isIdleTimerDisabled() const { return m_disabled; }
    void setIdleTimerDisabled(bool disabled);

    static IdleTimer* instance();
    static void setInstance(IdleTimer* timer);

protected:
    // Called when the flag changes.
    virtual void apply(bool) { }

private:
    bool m_disabled = false;
};

} // namespace lantu
