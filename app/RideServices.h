#pragma once

namespace lantu {

class ViewController;

// What the application core asks of the ride-request subsystem, which sits above it: a new home screen
// whenever the home navigation is built (a ViewController that is also a HomeScreen; the caller owns it),
// and the address memory's conversion of old pick-up entries at start-up. The program gives the
// application object the ride subsystem's implementation; tests give a recording one.
class RideServices
{
public:
    virtual ~RideServices() = default;
    virtual ViewController* makeHomeViewController() = 0;
    virtual void convertFromLocation() = 0;

protected:
    RideServices() = default;
};

} // namespace lantu
