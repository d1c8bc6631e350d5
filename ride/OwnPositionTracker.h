#pragma once

#include <QGeoCoordinate>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The home screen's rules for the passenger's own position: each fix of the location service (WGS-84)
// becomes a map coordinate, leaves the offset between the two systems, is stored as the last position
// ("last_lat", "last_lon"), moves the passenger's position when it lies more than 0.0005 degrees away, and
// carries the two one-shot reports: a newly registered passenger's first position and the position after a
// rated ride. The screen owns one and carries out what each fix asks for (map, markers, requests).
// Main thread only.
class OwnPositionTracker final
{
public:
    static inline const QString kLastLatKey = QStringLiteral("last_lat");
    static inline const QString kLastLonKey = QStringLiteral("last_lon");
    // A move of this many degrees or less, in latitude and in longitude, keeps the position.
    static constexpr double kMoveDegrees = 0.0005;
    // Both values must lie above this for the position to be the passenger's (no fix leaves 0, 0).
    static constexpr double kKnownPositionDegrees = 0.1;

    // The report after a rated ride: the order, its driver and the map coordinate of the fix.
    struct CommentReport
    {
        QString orderId;
        QString driverId;
        QGeoCoordinate position;
    };

    // What one fix asks of the screen.
    struct Outcome
    {
        // The fix converted into a usable map coordinate (what was stored as the last position).
        std::optional<QGeoCoordinate> accepted;
        // The passenger moved: the map centres on the new position and the pick-up follows it.
        bool moved = false;
        // The registration report (the passenger's position, moved or not).
        std::optional<QGeoCoordinate> registrationReport;
        std::optional<CommentReport> commentReport;
    };

    // Starts from the stored last position, (0, 0) when none is stored.
    OwnPositionTracker();
    Q_DISABLE_COPY_MOVE(OwnPositionTracker)

    // The stored last position in map coordinates; 0 for a value not stored.
    static QGeoCoordinate storedLastPosition();

    Outcome handleFix(const QGeoCoordinate& wgs84);

    QGeoCoordinate userLocation() const { return m_userLocation; }
    // Whether a fix (or a stored one) gave the passenger a position.
    bool hasPosition() const;
    double offsetLat() const { return m_offsetLat; }
    double offsetLng() const { return m_offsetLng; }

    bool newRegistUser() const { return m_newRegistUser; }
    void setNewRegistUser(bool newRegistUser) { m_newRegistUser = newRegistUser; }
    // The details of the rated ride ("oid", "did") waiting for the next good fix.
    std::optional<QVariantMap> uploadCoodinate2ServerAfterCommenting() const { return m_afterCommenting; }
    void setUploadCoodinate2ServerAfterCommenting(const QVariantMap& details) { m_afterCommenting = details; }

private:
    QGeoCoordinate m_userLocation;
    double m_offsetLat = 0;
    double m_offsetLng = 0;
    bool m_newRegistUser = false;
    std::optional<QVariantMap> m_afterCommenting;
};

} // namespace lantu
