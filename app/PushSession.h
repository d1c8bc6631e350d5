#pragma once

#include "app/Coordinate.h"
#include "foundation/net/PushCommand.h"
#include "foundation/net/QVSockCenterDelegate.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QVariantMap>

#include <functional>

namespace lantu {

class PushSessionDelegate;

// The app's side of the push channel. It opens the shared push socket when it may (a session token is
// stored and the first-run guide is not on screen) and keeps the screen's idle timer disabled while the
// channel is open; it authenticates once per connection, ticks every 10 seconds and sends a heartbeat every
// customBeatInterval seconds (an interval the service may change), acknowledges every event pushed with
// code 0 and hands it to its delegate, and after a connection error reconnects 5 seconds later, up to
// 10,000 attempts in a row. Owned by the application object, which also keeps the start-up's values here
// (the interval, and whether a kept waiting order is to be looked at after the next authentication);
// main thread only.
class PushSession final : public QObject, public QVSockCenterDelegate
{
    Q_OBJECT
public:
    // Whether the first-run guide is the window's root; asked at every opening.
    using GuideShown = std::function<bool()>;

    static constexpr quint32 kLaunchBeatIntervalSeconds = 10;
    static constexpr qint64 kTickMs = 10000;
    static constexpr qint64 kReconnectDelayMs = 5000;
    // Reconnection gives up once this many attempts in a row have been made.
    static constexpr qint32 kMaxRetryCount = 9999;

    explicit PushSession(GuideShown guideShown, QObject* parent = nullptr);
    ~PushSession() override;
    Q_DISABLE_COPY_MOVE(PushSession)

    // Held without ownership; the owner clears it before the delegate goes away.
    void setDelegate(PushSessionDelegate* delegate) { m_delegate = delegate; }

    bool tcpActive() const { return m_tcpActive; }
    // Declines while the channel is open, while the guide is shown and without a session token.
    void startTcpSocket();
    // Closes the channel; a reconnection that was pending does not follow.
    void stopTcpSocket();

    // Set once the authentication went out on this connection, until the service refuses it, the channel
    // closes or it reconnects.
    bool isTcpAuthed() const { return m_isTcpAuthed; }
    void sendAuth();
    // Acknowledges the event with this index; always answers true.
    bool checkIdx(quint64 index);

    void startHeartBeat();
    void stopHeartBeat();
    bool isHeartBeating() const;
    // One tick: a heartbeat goes out on every (customBeatInterval / 10)th tick, at least every tick.
    void heartBeatHandler();
    quint32 beatRate() const { return m_beatRate; }
    quint32 customBeatInterval() const { return m_customBeatInterval; }
    void setCustomBeatInterval(quint32 seconds) { m_customBeatInterval = seconds; }

    void startReConnect();
    void reConnectHander();
    bool isReconnectPending() const;
    qint32 retryCount() const { return m_retryCount; }

    bool checkUnDealledOrder() const { return m_checkUnDealledOrder; }
    void setCheckUnDealledOrder(bool check) { m_checkUnDealledOrder = check; }
    // The passenger's last known position, for the heartbeat.
    Coordinate currentLocation() const { return m_currentLocation; }
    void setCurrentLocation(const Coordinate& location) { m_currentLocation = location; }

    void sockCenterDidOpened(QVSockCenter* sockCenter) override;
    void sockCenterDidReceiveDataData(QVSockCenter* sockCenter, const QByteArray& data) override;
    void sockCenterDidErrorOccurred(QVSockCenter* sockCenter) override;

private:
    void closeChannel();
    void authenticationAnswered(bool accepted);
    void intervalChanged(const QVariant& milliseconds);
    void eventPushed(PushCommand cmd, const QByteArray& frame, const QVariantMap& message);
    static bool isEvent(PushCommand cmd);

    GuideShown m_guideShown;
    PushSessionDelegate* m_delegate = nullptr;
    bool m_tcpActive = false;
    bool m_isTcpAuthed = false;
    qint32 m_retryCount = 0;
    Scheduler::Handle m_heartBeatTimer = 0;
    Scheduler::Handle m_reconnect = 0;
    quint32 m_customBeatInterval = kLaunchBeatIntervalSeconds;
    quint32 m_beatRate = 0;
    bool m_checkUnDealledOrder = true;
    Coordinate m_currentLocation;
};

} // namespace lantu
