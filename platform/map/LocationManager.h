#pragma once

#include "platform/DelegatePointer.h"
#include "platform/map/LocationManagerDelegate.h"

#include <QGeoPositionInfoSource>
#include <QObject>
#include <QPointer>

#include <optional>

namespace lantu {

// The phone's location service over Qt Positioning. Between startUpdatingLocation() and
// stopUpdatingLocation() it hands the delegate each new fix (WGS-84) that lies at least distanceFilter
// metres from the last one it handed over (the first fix after each start always passes, as the phone's
// service reports where the device is when updates start; kDistanceFilterNone passes all),
// and its failures as Errors of kErrorDomain. Where the positions come from is the setting
// "location/source": "system" (the system's positioning service, geoclue2; the default), "nmea" (replays the
// NMEA log named by "location/nmea" at the pace of its time stamps, for tests and the run command) or
// "none" (no position: starting reports LocationUnknown and the status Restricted). Call-backs come later
// on the main thread, never from inside a call. The delegate is held without ownership. Screens own one
// each; main thread only.
class LocationManager final : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSourceKey = QStringLiteral("location/source");
    static inline const QString kNmeaKey = QStringLiteral("location/nmea");
    static inline const QString kSystemSource = QStringLiteral("system");
    static inline const QString kNmeaSource = QStringLiteral("nmea");
    static inline const QString kNoSource = QStringLiteral("none");

    static constexpr double kDistanceFilterNone = -1;

    static inline const QString kErrorDomain = QStringLiteral("LocationError");
    enum ErrorCode : qint64 {
        LocationUnknown = 0, // no fix for now, or no source at all
        Denied = 1, // the system refused access
    };

    explicit LocationManager(QObject* parent = nullptr);
    ~LocationManager() override;
    Q_DISABLE_COPY_MOVE(LocationManager)

    LocationManagerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LocationManagerDelegate* delegate) { m_delegate = delegate; }

    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

    LocationAuthorizationStatus authorizationStatus() const { return m_status; }
    // The last fix handed to the delegate.
    std::optional<QGeoPositionInfo> location() const { return m_location; }

    // Whether the setting names a source at all.
    static bool locationServicesEnabled();

private:
    bool ensureSource();
    void positionUpdated(const QGeoPositionInfo& info);
    void sourceFailed(QGeoPositionInfoSource::Error error);
    void setStatus(LocationAuthorizationStatus status);
    void reportFailure(ErrorCode code);

    DelegatePointer<LocationManagerDelegate> m_delegate;
    QPointer<QGeoPositionInfoSource> m_source;
    double m_distanceFilter = kDistanceFilterNone;
    bool m_updating = false;
    bool m_fixSinceStart = false;
    LocationAuthorizationStatus m_status = LocationAuthorizationStatus::NotDetermined;
    std::optional<QGeoPositionInfo> m_location;
};

} // namespace lantu
