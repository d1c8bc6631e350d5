#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace lantu {

// The desktop's keyring (gnome-keyring's Secret Service) for a test that runs in a session bus of its own with no
// service activation (tests/support/keyring-session.conf): started and stopped by the test, over keyring files in
// a folder of its own, in the states users meet. Its prompts go to the bus name `prompter` (a StandInPrompter
// leaves them open until the test answers them with kPassword; a name nobody holds makes every prompt fail at
// once, as on a desktop without a display).
class KeyringDaemon final
{
public:
    enum class State { Unlocked, Locked };
    // The password of the login keyring the first unlocked start makes.
    static constexpr const char* kPassword = "keyring password";

    explicit KeyringDaemon(const QString& prompter);
    ~KeyringDaemon();
    Q_DISABLE_COPY_MOVE(KeyringDaemon)

    // Starts the daemon (replacing a running one) and waits until it serves the bus; false when it did not. The
    // first unlocked start makes the login keyring, with a password of its own; a locked start finds it locked.
    bool start(State state);
    // Stops it and waits until the bus has no Secret Service.
    void stop();

private:
    QTemporaryDir m_home;
    QString m_prompter;
    QProcess m_daemon;
};

} // namespace lantu
