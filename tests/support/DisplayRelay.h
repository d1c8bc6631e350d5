#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace lantu {

// A display of its own (":N", an abstract local socket where X clients look for display N) that lets each connection
// through to the X server of DISPLAY, byte for byte, once a step of the test has run for it: the client then waits,
// inside its connect, for the server's first answer, so the step sees the client exactly as it is when it connects to
// the display. For a test that starts a program as a process of its own with DISPLAY set to name(); main thread only.
class DisplayRelay final : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void()>;

    explicit DisplayRelay(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DisplayRelay)

    // Takes a free display number; false when none could be taken or DISPLAY names no local X server.
    bool listen();
    // The display to give the program, such as ":4183".
    QString name() const { return m_name; }
    // Runs before each new connection is let through.
    void setStepBeforeConnecting(Step step) { m_step = std::move(step); }
    // How many connections the program made.
    int connections() const { return m_connections; }

private:
    void letThrough();

    QLocalServer m_server;
    QString m_target;
    QString m_name;
    Step m_step;
    int m_connections = 0;
};

} // namespace lantu
