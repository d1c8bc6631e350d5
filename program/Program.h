#pragma once

#include "app/AppDelegate.h"
#include "ride/RideSubsystem.h"
#include "ride/WaitingScreenRestorer.h"
#include "trip/TripSubsystem.h"

#include <QString>

namespace lantu {

class Application;

// The app put together: the application delegate with the ride, trip and promotion screens installed and a
// kept waiting order's screen brought back after a relaunch. The program runs one, and the user-path tests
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
};

} // namespace lantu
