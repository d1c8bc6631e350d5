#pragma once

#include "app/AppDelegate.h"
#include "ride/RideSubsystem.h"
#include "ride/WaitingScreenRestorer.h"
#include "trip/TripSubsystem.h"

#include <QString>

#include <memory>

namespace lantu {

class Application;
class TerminationSignals;

// The app put together: the application delegate with the ride, trip and promotion screens installed and a
// kept waiting order's screen brought back after a relaunch; its run ends when its window closes, or when the
// desktop asks it to end with a signal, and then waits a moment for the keychain. The program runs one, and the
// user-path tests run the same one in-process against the local test service. Main thread, for the program's life.
class Program final
{
public:
    Program();
    ~Program();
    Q_DISABLE_COPY_MOVE(Program)

    // Launches the application with this delegate (the URL it was started with, if any); the older sign-in by
    // number opens for a passenger who is signed out when asked. From then on the desktop's signals to end
    // (TerminationSignals) close the application's windows as their close button does and end the event loop.
    void launch(Application& application, const QString& url, bool olderSignIn);
    // Runs the event loop until the run ends (its window closed, or a signal from the desktop), then waits a
    // moment for the keychain to store what it was given last (a sign-in just made); answers the loop's exit code.
    int run();

    AppDelegate& delegate() { return m_delegate; }

private:
    // The delegate's class-wide set-up runs before the delegate is made.
    struct ClassSetUp
    {
        ClassSetUp();
    };

    ClassSetUp m_classSetUp;
    RideSubsystem m_ride;
    TripSubsystem m_trip;
    AppDelegate m_delegate;
    WaitingScreenRestorer m_waitingScreens;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
};

} // namespace lantu
