#pragma once

#include "platform/IdleTimer.h"

#include <QObject>
#include <QtGlobal>

namespace lantu {

// The idle timer on the desktop: while it is disabled, the session's screen saver is asked over D-Bus
// (org.freedesktop.ScreenSaver) not to start, and allowed again when it is enabled. Where no session bus
// or no such service exists, nothing happens and nothing is reported beyond a debug line.
class ScreenSaverIdleTimer final : public IdleTimer
{
public:
    ScreenSaverIdleTimer() = default;
    ~ScreenSaverIdleTimer() override;

protected:
    void apply(bool disabled) override;

private:
    void inhibit();
    void release();

    QObject m_context;
    // The screen saver's cookie for our request; 0 while none is held.
    quint32 m_cookie = 0;
    bool m_requestPending = false;
};

} // namespace lantu
