#pragma once

#include "platform/Error.h"

#include <QGeoPositionInfo>
#include <QList>

namespace lantu {

class LocationManager;

// Whether the app may read the position: not asked yet, not possible on this machine (no position source
// configured or none could be made), refused by the system, or allowed.
enum class LocationAuthorizationStatus {
    NotDetermined,
    Restricted,
    Denied,
    Authorized,
};

// What a LocationManager's owner hears, on the main thread; every call-back is optional.
class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;

    // New fixes in WGS-84, oldest first: the last one is the newest.
    virtual void locationManagerDidUpdateLocations(LocationManager* manager, const QList<QGeoPositionInfo>& locations)
    {
        Q_UNUSED(manager)
        Q_UNUSED(locations)
    }
    // A failure of LocationManager's error domain. After LocationUnknown the manager keeps trying; after
    // Denied it has stopped.
    virtual void locationManagerDidFailWithError(LocationManager* manager, const Error& error)
    {
        Q_UNUSED(manager)
        Q_UNUSED(error)
    }
    virtual void locationManagerDidChangeAuthorizationStatus(
        LocationManager* manager, LocationAuthorizationStatus status)
    {
        Q_UNUSED(manager)
        Q_UNUSED(status)
    }

protected:
    LocationManagerDelegate() = default;
};

} // namespace lantu
