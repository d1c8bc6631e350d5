#pragma once

#include "app/AppDelegate.h"
#include "ride/RideSubsystem.h"
#include "ride/WaitingScreenRestorer.h"
#include "trip/TripSubsystem.h"

#include <QString>

namespace lantu {

class Application;

// The app put together: the application delegate with the ride, trip and promotion screens installed and a
// kept waiting order's screen brought back after a relaunch; its run ends when its window closes, or when the
// desktop asks it to end with a signal, and then waits a moment for the keychain. When it goes, the shared services
// its run used end with it, while the application object still exists. The program runs one, and the user-path tests
// run the same one in-process against the local test service. Main thread, for the program's life.
class Program final
{
public:
    Program();
    ~Program();
    Q_DISABLE_COPY_MOVE(Program)

    // Launches the application with this delegate (the URL it was started with, if any); the older sign-in by
    // number opens for a passenger who is signed out when asked.
    void launch(Application& application, const QString& url, bool olderSignIn);
    // Runs the event loop until the run ends (its window closed, or a signal from the desktop), then waits a
    // moment for the keychain to store what it was given last (a sign-in just made); answers the loop's exit code.
    int run();

    AppDelegate& delegate() { return m_delegate; }

private:
    // Made first and so gone last: the shared services' defaults that the run made (SharedServices) end once the
    // program's own objects are gone, and the requests they ended are deleted before the event loop goes.
    struct SharedServicesEnd
    {
        SharedServicesEnd() = default;
        ~SharedServicesEnd();
        Q_DISABLE_COPY_MOVE(SharedServicesEnd)
    };

    // The delegate's class-wide set-up runs before the delegate is made.
    struct ClassSetUp
    {
        ClassSetUp();
    };

    SharedServicesEnd m_sharedServicesEnd;
    ClassSetUp m_classSetUp;
    RideSubsystem m_ride;
    TripSubsystem m_trip;
    AppDelegate m_delegate;
    WaitingScreenRestorer m_waitingScreens;
};

} // namespace lantu
