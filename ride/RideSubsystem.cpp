/*
 * Answers the application core's ride services by passing each call on unchanged to the static
 * PinHelper functions, except the home screen, which is made fresh on each call.
 */
#include "ride/RideSubsystem.h"

#include "ride/HomeViewController.h"
#include "ride/PinHelper.h"

namespace lantu {

ViewController* RideSubsystem::makeHomeViewController()
{
    // Nothing here keeps the controller, so the caller must take ownership of each new one.
    return new HomeViewController;
}

void RideSubsystem::convertFromLocation()
{
    PinHelper::convertFromLocation();
}

bool RideSubsystem::needSynchronizeAddr()
{
    return PinHelper::needSynchronizeAddr();
}

bool RideSubsystem::needSynchronizeQuickLocation()
{
    return PinHelper::needSynchronizeQuickLocation();
}

void RideSubsystem::setFromAddr(const QVariant& downloaded)
{
    PinHelper::setFromAddr(downloaded);
}

void RideSubsystem::setToAddr(const QVariant& downloaded)
{
    PinHelper::setToAddr(downloaded);
}

// The optional place is passed on as it is, the empty case included.
void RideSubsystem::saveLocationSelIndex(const std::optional<QVariantMap>& place, int index)
{
    PinHelper::saveLocationSelIndex(place, index);
}

QVariantMap RideSubsystem::passengersRecords()
{
    return PinHelper::passengersRecords();
}

void RideSubsystem::putBackPassengersRecords(const QVariantMap& records)
{
    PinHelper::putBackPassengersRecords(records);
}

void RideSubsystem::forgetPassengersRecords()
{
    PinHelper::forgetPassengersRecords();
}

} // namespace lantu
