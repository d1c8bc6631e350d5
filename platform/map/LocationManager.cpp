/*
 * Builds the position source named by the settings on the first start and keeps it, as a child,
 * for later starts. Fixes reach the delegate straight from the source's signal. Status changes and
 * failures are queued through the Scheduler with zero delay. m_updating gates both signal
 * handlers, so anything the source emits after a stop is ignored.
 */
#include "platform/map/LocationManager.h"

#include "platform/AppSettings.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QFileInfo>

namespace lantu {

namespace {

QGeoPositionInfoSource* createSource(const QString& kind, QObject* parent)
{
    // Any other kind, "none" included, gives no source.
    if (kind == LocationManager::kSystemSource)
        return QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), parent);
    if (kind == LocationManager::kNmeaSource) {
        const QString log = AppSettings::value(LocationManager::kNmeaKey, QString());
        // An unset or unreadable log gives no source, so starting reports Restricted.
        if (log.isEmpty() || !QFileInfo(log).isReadable())
            return nullptr;
        const QVariantMap parameters { { QStringLiteral("nmea.source"), QFileInfo(log).absoluteFilePath() } };
        return QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), parameters, parent);
    }
    return nullptr;
}

} // namespace

LocationManager::LocationManager(QObject* parent)
    : QObject(parent)
{
}

LocationManager::~LocationManager()
{
    // The source is a child and is destroyed only after this body runs, so its updates are stopped
    // first.
    if (m_source)
        m_source->stopUpdates();
}

bool LocationManager::locationServicesEnabled()
{
    return AppSettings::value(kSourceKey, kSystemSource) != kNoSource;
}

void LocationManager::startUpdatingLocation()
{
    if (m_updating)
        return;
    // Set before the source is tried, so a failed start still counts as updating. A second start
    // then returns early until stop is called.
    m_updating = true;
    m_fixSinceStart = false;
    if (!ensureSource()) {
        setStatus(LocationAuthorizationStatus::Restricted);
        reportFailure(LocationUnknown);
        return;
    }
    // A Denied or Restricted status is left as it is on a later start.
    if (m_status == LocationAuthorizationStatus::NotDetermined)
        setStatus(LocationAuthorizationStatus::Authorized);
    m_source->startUpdates();
}

void LocationManager::stopUpdatingLocation()
{
    if (!m_updating)
        return;
    m_updating = false;
    if (m_source)
        m_source->stopUpdates();
}

bool LocationManager::ensureSource()
{
    if (m_source)
        return true;
    // The kind is read only while no source exists, so a changed setting takes effect only after a
    // failed attempt.
    const QString kind = AppSettings::value(kSourceKey, kSystemSource);
    m_source = createSource(kind, this);
    if (!m_source) {
        qCWarning(lcLocation) << "no position source of the kind" << kind;
        return false;
    }
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationManager::positionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &LocationManager::sourceFailed);
    return true;
}

void LocationManager::positionUpdated(const QGeoPositionInfo& info)
{
    if (!m_updating || !info.isValid() || !info.coordinate().isValid())
        return;
    // The filter measures from the last fix handed over, not the last one received. With a 50 m
    // filter and fixes 30 m apart, every other fix passes.
    if (m_fixSinceStart && m_distanceFilter > 0
        && m_location->coordinate().distanceTo(info.coordinate()) < m_distanceFilter)
        return;
    m_fixSinceStart = true;
    m_location = info;
    if (LocationManagerDelegate* delegate = m_delegate.get())
        delegate->locationManagerDidUpdateLocations(this, { info });
}

void LocationManager::sourceFailed(QGeoPositionInfoSource::Error error)
{
    if (!m_updating || error == QGeoPositionInfoSource::NoError)
        return;
    qCDebug(lcLocation) << "position source failed:" << error;
    // Updates are stopped before reporting, so later errors from the source are ignored.
    if (error == QGeoPositionInfoSource::AccessError) {
        stopUpdatingLocation();
        setStatus(LocationAuthorizationStatus::Denied);
        reportFailure(Denied);
        return;
    }
    reportFailure(LocationUnknown);
}

void LocationManager::setStatus(LocationAuthorizationStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    // The status is captured by value, so each queued call reports the status of its own change.
    Scheduler::instance()->singleShot(0, this, [this, status] {
        if (LocationManagerDelegate* delegate = m_delegate.get())
            delegate->locationManagerDidChangeAuthorizationStatus(this, status);
    });
}

void LocationManager::reportFailure(ErrorCode code)
{
    Scheduler::instance()->singleShot(0, this, [this, code] {
        if (LocationManagerDelegate* delegate = m_delegate.get())
            delegate->locationManagerDidFailWithError(this, Error { kErrorDomain, code, {} });
    });
}

} // namespace lantu
