#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>

namespace lantu {

class QVSockCenter;

// What the push socket tells its owner (the push session). Every operation is optional; all of them run
// on the main thread, one at a time, and may call back into the socket (stop it, start it again, send).
// A delegate that goes away is taken off every socket it was set on, so a socket never calls a dead one.
class QVSockCenterDelegate
{
public:
    QVSockCenterDelegate() = default;
    virtual ~QVSockCenterDelegate();
    Q_DISABLE_COPY_MOVE(QVSockCenterDelegate)

    // The connection to the peer has been made.
    virtual void sockCenterDidConnected(QVSockCenter* sockCenter);
    // Kept for callers that implement it; the socket reports a lost link as an error instead.
    virtual void sockCenterDidDissConnected(QVSockCenter* sockCenter);
    // The connection can be written: once it is made, and again each time everything written has gone out.
    virtual void sockCenterDidOpened(QVSockCenter* sockCenter);
    // One whole message, without its terminator.
    virtual void sockCenterDidReceiveDataData(QVSockCenter* sockCenter, const QByteArray& data);
    // The connection failed or ended; the socket's state is still the one before the failure.
    virtual void sockCenterDidErrorOccurred(QVSockCenter* sockCenter);

private:
    friend class QVSockCenter;
    QList<QPointer<QVSockCenter>> m_sockCenters;
};

} // namespace lantu
