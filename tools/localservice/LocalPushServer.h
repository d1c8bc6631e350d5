#pragma once

#include "foundation/net/PushCommand.h"
#include "foundation/net/PushFramer.h"
#include "tools/localservice/ClockSerial.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace lantu {

// The push side of the local test service: a TCP server on 127.0.0.1 that speaks the push channel
// (JSON messages each ended by 0x07). By itself it answers authentication and heartbeats and records
// what clients send. Tests steer it through the current connection (the latest one accepted): send
// any frame, split bytes at any boundary, several frames in one write, garbage or a frame without end,
// close or reset the link, stop answering. Owned by the test or by the service's main().
class LocalPushServer final : public QObject
{
    Q_OBJECT
public:
    // Decides on an authentication request ({"pid", "idx", "tkn"}).
    using Authenticator = std::function<bool(const QVariantMap& request)>;

    static constexpr int kRefusedCode = 1;
    static constexpr qint64 kDefaultHeartbeatIntervalMs = 10000;

    explicit LocalPushServer(QObject* parent = nullptr);
    ~LocalPushServer() override;
    Q_DISABLE_COPY_MOVE(LocalPushServer)

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    bool isListening() const;
    quint16 port() const;
    // The address in the form the push socket is started with.
    QUrl url() const;
    // Stops listening and drops every connection.
    void close();

    // By default a non-empty token is accepted.
    void setAuthenticator(Authenticator authenticator);
    // The interval the heartbeat reply hands out ("t").
    void setHeartbeatIntervalMs(qint64 intervalMs);
    // When off, messages are still recorded but nothing is answered.
    void setAnswering(bool answering);

    bool hasClient() const;
    int connectionCount() const { return m_connectionCount; }

    bool sendFrame(const QByteArray& message);
    bool sendFrames(const QList<QByteArray>& messages);
    bool sendJson(const QVariantMap& message);
    // Sends a pushed event with the next event index and returns that index, or -1 without a client.
    qint64 sendEvent(PushCommand cmd, const QVariantMap& result, int code = 0);
    // The index the next event gets, never one an earlier start of the service gave; each sendEvent() or
    // takeEventIndex() uses one.
    qint64 takeEventIndex() { return m_eventIndexes.next(); }
    // A pushed event as it goes on the wire, without its terminator: {"cmd", "code", "idx", "result"}.
    static QByteArray eventMessage(PushCommand cmd, qint64 index, const QVariantMap& result, int code = 0);
    // Sends the bytes exactly as given, in one write.
    bool sendRaw(const QByteArray& bytes);
    // Sends the bytes in pieces cut at the given offsets, one write per piece, gapMs apart (through the
    // Scheduler, so a test with a manual clock releases each piece itself).
    bool sendInPieces(const QByteArray& bytes, const QList<qsizetype>& cuts, qint64 gapMs);
    // Random bytes followed by one terminator.
    bool sendGarbage(qsizetype size);
    // Keeps sending bytes without a terminator for as long as the client reads them.
    bool startEndlessFrame();
    // Ends the connection in order (FIN), or resets it (RST).
    void closeConnection();
    void resetConnection();

    // Whole messages received from clients, on every connection, without terminators.
    const QList<QByteArray>& receivedMessages() const { return m_messages; }
    // Every byte received on the current connection, as it arrived.
    const QByteArray& receivedBytes() const { return m_bytes; }
    const QList<qint64>& acknowledgedIndexes() const { return m_acknowledged; }
    void clearRecord();

Q_SIGNALS:
    void clientConnected();
    void clientDisconnected();
    void messageReceived(const QByteArray& message);

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        PushFramer framer;
        bool endless = false;
    };

    void onNewConnection();
    void onReadyRead(Connection* connection);
    void onDisconnected(Connection* connection);
    void handleMessage(const QPointer<QTcpSocket>& socket, const QByteArray& message);
    void answer(QTcpSocket* socket, const QVariantMap& message);
    void feedEndlessFrame(Connection* connection);
    Connection* current() const;

    QTcpServer* m_server;
    // Kept until the server closes, so a test that ends a connection from a signal never pulls the
    // connection out from under its own reader.
    std::vector<std::unique_ptr<Connection>> m_connections;
    Authenticator m_authenticator;
    qint64 m_heartbeatIntervalMs = kDefaultHeartbeatIntervalMs;
    bool m_answering = true;
    int m_connectionCount = 0;
    ClockSerial m_eventIndexes { QStringLiteral("event") };
    QList<QByteArray> m_messages;
    QByteArray m_bytes;
    QList<qint64> m_acknowledged;
};

} // namespace lantu
