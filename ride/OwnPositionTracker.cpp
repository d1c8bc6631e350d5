/*
 * Turns each location fix into the home screen's own position and the reports owed for it.
 * handleFix() converts the fix, keeps the offset between the two systems, rejects unusable
 * coordinates, hands out the one-shot comment report, stores the last position, moves the position
 * past the threshold and hands out the registration report, in that order. The position, the
 * offsets and the two pending reports persist between fixes, and each report is cleared once it
 * has been given.
 */
#include "ride/OwnPositionTracker.h"

#include "platform/UserDefaults.h"
#include "platform/map/CoordinateConversion.h"

#include <cmath>

namespace lantu {

OwnPositionTracker::OwnPositionTracker()
    : m_userLocation(storedLastPosition())
{
}

QGeoCoordinate OwnPositionTracker::storedLastPosition()
{
    const UserDefaults* defaults = UserDefaults::standardUserDefaults();
    return QGeoCoordinate(defaults->doubleForKey(kLastLatKey), defaults->doubleForKey(kLastLonKey));
}

bool OwnPositionTracker::hasPosition() const
{
    return m_userLocation.latitude() > kKnownPositionDegrees && m_userLocation.longitude() > kKnownPositionDegrees;
}

OwnPositionTracker::Outcome OwnPositionTracker::handleFix(const QGeoCoordinate& wgs84)
{
    Outcome outcome;
    const std::optional<QGeoCoordinate> converted = CoordinateConversion::wgs84ToMap(wgs84);
    // A failed conversion returns an empty outcome and leaves the offsets from the previous fix in
    // place.
    if (!converted)
        return outcome;
    const QGeoCoordinate position = *converted;
    // The offsets are updated even when the coordinate is rejected by the next check.
    m_offsetLat = wgs84.latitude() - position.latitude();
    m_offsetLng = wgs84.longitude() - position.longitude();
    // Written as a negation so that a NaN coordinate is rejected too.
    if (!(position.latitude() > 0 && position.longitude() > 0 && position.isValid()))
        return outcome;
    outcome.accepted = position;

    // The pending comment details are used once, on the first accepted fix, and then dropped.
    if (m_afterCommenting) {
        outcome.commentReport = CommentReport { m_afterCommenting->value(QStringLiteral("oid")).toString(),
            m_afterCommenting->value(QStringLiteral("did")).toString(), position };
        m_afterCommenting.reset();
    }
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(position.latitude(), kLastLatKey);
    defaults->setObjectForKey(position.longitude(), kLastLonKey);

    // Example: with a latitude of 30.0000, a fix at 30.0004 keeps the position (0.0004 ≤ 0.0005),
    // while one at 30.0006 moves it.
    if (std::abs(m_userLocation.latitude() - position.latitude()) > kMoveDegrees
        || std::abs(m_userLocation.longitude() - position.longitude()) > kMoveDegrees) {
        m_userLocation = position;
        outcome.moved = true;
    }
    if (m_newRegistUser) {
        // This reports m_userLocation, which is an earlier position when the fix moved too little
        // to replace it.
        outcome.registrationReport = m_userLocation;
        m_newRegistUser = false;
    }
    return outcome;
}

} // namespace lantu
