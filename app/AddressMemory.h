#pragma once

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The passenger's address memory as the signed-in session sees it: the pick-up and destination histories and
// the quick-call places, which a sign-in downloads when none is stored and a sign-out forgets, with the time
// the update reminder was last declined. It holds one passenger's at a time; PassengerData hands it over. The
// ride-request subsystem keeps it (its PinHelper); the program hands its implementation to the application object,
// tests a recording one. Main thread only.
class AddressMemory
{
public:
    virtual ~AddressMemory() = default;

    // No pick-up history stored, so it is to be downloaded.
    virtual bool needSynchronizeAddr() = 0;
    // No quick-call places stored, so they are to be downloaded.
    virtual bool needSynchronizeQuickLocation() = 0;
    // The downloaded "fromarray" and "toarray"; nothing changes nothing.
    virtual void setFromAddr(const QVariant& downloaded) = 0;
    virtual void setToAddr(const QVariant& downloaded) = 0;
    // Index -1: the whole store of quick-call places from the downloaded result (nothing removes it).
    virtual void saveLocationSelIndex(const std::optional<QVariantMap>& place, int index) = 0;
    // All of it as stored, record by record (absent ones left out), to be set aside whole; put back whole, in place
    // of whatever is held; and forgotten whole, in one write.
    virtual QVariantMap passengersRecords() = 0;
    virtual void putBackPassengersRecords(const QVariantMap& records) = 0;
    virtual void forgetPassengersRecords() = 0;

protected:
    AddressMemory() = default;
};

} // namespace lantu
