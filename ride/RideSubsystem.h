#pragma once

#include "app/RideServices.h"

namespace lantu {

// The ride-request subsystem's answers to the application core: the home screen and the address memory's
// start-up conversion. Made by the program and handed to the application object.
class RideSubsystem final : public RideServices
{
public:
    RideSubsystem() = default;

    ViewController* makeHomeViewController() override;
    void convertFromLocation() override;
};

} // namespace lantu
