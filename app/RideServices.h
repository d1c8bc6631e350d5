#pragma once

#include "app/AddressMemory.h"

namespace lantu {

class ViewController;

// What the application core asks of the ride-request subsystem, which sits above it: a new home screen
// whenever the home navigation is built (a ViewController that is also a HomeScreen; the caller owns it),
// and the address memory: its conversion of old pick-up entries at start-up, and what the signed-in session
// downloads and forgets. The program gives the application object the ride subsystem's implementation;
// tests give a recording one.
class RideServices : public AddressMemory
{
public:
    ~RideServices() override = default;
    virtual ViewController* makeHomeViewController() = 0;
    virtual void convertFromLocation() = 0;

protected:
    RideServices() = default;
};

} // namespace lantu
