#pragma once

#include "foundation/net/QVSockCenter.h"
#include "foundation/net/QVSockCenterDelegate.h"
#include "tests/support/TestEnvironment.h"
#include "tools/localservice/LocalPushServer.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace lantu {

// Writes what the socket tells it into one log, beside the state notifications, so a test sees the order.
class RecordingDelegate final : public QVSockCenterDelegate
{
public:
    explicit RecordingDelegate(QStringList& log);

    void sockCenterDidConnected(QVSockCenter* sockCenter) override;
    void sockCenterDidOpened(QVSockCenter* sockCenter) override;
    void sockCenterDidReceiveDataData(QVSockCenter* sockCenter, const QByteArray& data) override;
    void sockCenterDidErrorOccurred(QVSockCenter* sockCenter) override;

    QList<QByteArray> messages;
    int openedCount = 0;
    int errorCount = 0;
    std::function<void(const QByteArray&)> onMessage;
    std::function<void()> onError;

private:
    QStringList& m_log;
};

// A push socket of its own connected to a local push server, in a test environment with a manual clock.
struct SockCenterFixture
{
    SockCenterFixture();

    // Starts the socket against the server and waits until both ends see the connection.
    bool open();
    // Waits until the socket has taken in this many bytes in all (messages, their terminators and the
    // tail it keeps).
    bool waitConsumed(qsizetype bytes);
    qsizetype consumed() const;
    bool waitFor(const std::function<bool()>& condition);

    TestEnvironment env;
    QStringList log;
    LocalPushServer server;
    QVSockCenter sockCenter;
    RecordingDelegate delegate { log };
    QObject observer;
};

} // namespace lantu
