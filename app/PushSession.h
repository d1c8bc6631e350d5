#pragma once

#include "app/Coordinate.h"
#include "foundation/net/QVSockCenterDelegate.h"

#include <QObject>

#include <functional>

namespace lantu {

// The app's side of the push channel: when it may open (a session token is stored and the first-run guide
// is not on screen), opening and closing the shared push socket, and the screen's idle timer, which stays
// disabled exactly while the channel is open. It also keeps the session's values that the start-up sets:
// the heartbeat interval and whether a kept waiting order is to be looked at after the next
// authentication. Authentication, heartbeats, reconnection and the pushed events build on it. Owned by the
// application object; main thread only.
class PushSession final : public QObject, public QVSockCenterDelegate
{
    Q_OBJECT
public:
    // Whether the first-run guide is the window's root; asked at every opening.
    using GuideShown = std::function<bool()>;

    static constexpr quint32 kLaunchBeatIntervalSeconds = 10;

    explicit PushSession(GuideShown guideShown, QObject* parent = nullptr);
    ~PushSession() override;
    Q_DISABLE_COPY_MOVE(PushSession)

    bool tcpActive() const { return m_tcpActive; }
    // Declines while the channel is open, while the guide is shown and without a session token.
    void startTcpSocket();
    void stopTcpSocket();

    quint32 customBeatInterval() const { return m_customBeatInterval; }
    void setCustomBeatInterval(quint32 seconds) { m_customBeatInterval = seconds; }
    bool checkUnDealledOrder() const { return m_checkUnDealledOrder; }
    void setCheckUnDealledOrder(bool check) { m_checkUnDealledOrder = check; }
    // The passenger's last known position, for the heartbeat.
    Coordinate currentLocation() const { return m_currentLocation; }
    void setCurrentLocation(const Coordinate& location) { m_currentLocation = location; }

private:
    GuideShown m_guideShown;
    bool m_tcpActive = false;
    quint32 m_customBeatInterval = kLaunchBeatIntervalSeconds;
    bool m_checkUnDealledOrder = true;
    Coordinate m_currentLocation;
};

} // namespace lantu
