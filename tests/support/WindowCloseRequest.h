#pragma once

#include <QString>

namespace lantu {

// What a window manager sends when the user clicks a window's close button: the ICCCM's WM_DELETE_WINDOW request, to
// a mapped top-level window of another process on the X server of DISPLAY, found by the process id it gives
// (_NET_WM_PID) and its title. For a program under test that runs as a process of its own; main thread only.
class WindowCloseRequest final
{
public:
    WindowCloseRequest() = delete;

    // Whether such a window was found and sent the request.
    static bool send(qint64 pid, const QString& title);
};

} // namespace lantu
