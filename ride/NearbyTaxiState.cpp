/*
 * Tracks the nearby-taxi request across the home screen's fixes. asked() marks a request in flight
 * from a position. answered(), failed() and networkFailure() settle that request. awaitFix() and
 * fixed() record whether the passenger moved after the screen showed again. isDue() combines these
 * to decide the next request, and driversOf() reads the taxis out of an answer.
 */
#include "ride/NearbyTaxiState.h"

#include <QVariantMap>

namespace lantu {

namespace {

bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int
        || type == QMetaType::ULongLong || type == QMetaType::UInt;
}

} // namespace

bool NearbyTaxiState::hasPosition(const QGeoCoordinate& position)
{
    // Both values must be strictly above 0.1, so the (0, 0) left by a missing fix never counts.
    return position.latitude() > kNoPosition && position.longitude() > kNoPosition;
}

bool NearbyTaxiState::isDue(const QGeoCoordinate& position) const
{
    // m_lastPos starts at (0, 0), but the first request is due anyway because the status starts
    // Idle. While a request is in flight, only a move sets off another one.
    return m_status == StatusIdle || m_movedSinceShown || m_lastPos.distanceTo(position) > kFarMetres;
}

void NearbyTaxiState::asked(const QGeoCoordinate& position)
{
    m_status = StatusInFlight;
    m_lastPos = position;
    // Clearing the move flag here means one move after showing again sets off one request only.
    m_movedSinceShown = false;
}

void NearbyTaxiState::fixed(bool moved)
{
    // Only a fix that arrives while awaiting counts. Once set, the flag stays set until the next
    // asked().
    m_movedSinceShown = m_movedSinceShown || (m_awaitingFix && moved);
    m_awaitingFix = false;
}

bool NearbyTaxiState::networkFailure()
{
    // A failure while idle or after an answer leaves the state as it is.
    if (m_status != StatusInFlight)
        return false;
    m_status = StatusIdle;
    return true;
}

QList<QGeoCoordinate> NearbyTaxiState::driversOf(const QVariant& result)
{
    QList<QGeoCoordinate> drivers;
    for (const QVariant& entry : result.toMap().value(QStringLiteral("dripos")).toList()) {
        const QVariantMap position = entry.toMap();
        const QVariant lat = position.value(QStringLiteral("lat"));
        const QVariant lng = position.value(QStringLiteral("lng"));
        if (!isNumber(lat) || !isNumber(lng))
            continue;
        const QGeoCoordinate coordinate(lat.toDouble(), lng.toDouble());
        // isValid drops a latitude beyond ±90 or a longitude beyond ±180.
        if (coordinate.isValid())
            drivers.append(coordinate);
    }
    return drivers;
}

} // namespace lantu
