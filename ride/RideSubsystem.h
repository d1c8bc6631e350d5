#pragma once

#include "app/RideServices.h"

namespace lantu {

// The ride-request subsystem's answers to the application core: the home screen and the address memory
// (PinHelper). Made by the program and handed to the application object.
class RideSubsystem final : public RideServices
{
public:
    RideSubsystem() = default;

    ViewController* makeHomeViewController() override;
    void convertFromLocation() override;

    bool needSynchronizeAddr() override;
    bool needSynchronizeQuickLocation() override;
    void setFromAddr(const QVariant& downloaded) override;
    void setToAddr(const QVariant& downloaded) override;
    void saveLocationSelIndex(const std::optional<QVariantMap>& place, int index) override;
    QVariantMap passengersRecords() override;
    void putBackPassengersRecords(const QVariantMap& records) override;
    void forgetPassengersRecords() override;
};

} // namespace lantu
