#pragma once

#include "app/RideServices.h"
#include "tests/app/PlainHome.h"
#include "tests/app/RecordingAddressMemory.h"

namespace lantu {

// The ride subsystem as the application core sees it, with a PlainHome for its root screen and the address
// histories recorded.
class PlainRide final : public RecordingAddressMemory<RideServices>
{
public:
    ViewController* makeHomeViewController() override { return new PlainHome; }
    void convertFromLocation() override { }
};

} // namespace lantu
