#include "ride/RideSubsystem.h"

#include "ride/HomeViewController.h"
#include "ride/PinHelper.h"

namespace lantu {

ViewController* RideSubsystem::makeHomeViewController()
{
    return new HomeViewController;
}

void RideSubsystem::convertFromLocation()
{
    PinHelper::convertFromLocation();
}

} // namespace lantu
