/*
 * Runs a TCP push server on the loopback address that tests drive byte by byte. Each accepted
 * socket gets a Connection holding its own framer and endless flag. readyRead feeds the framer,
 * whose whole messages are recorded, have their acknowledgements noted and, when answering is on,
 * get authentication and heartbeat answers on the same socket. Every send goes to the current
 * connection, the most recently accepted one that is still connected. Connections stay in the list
 * until close() or the next accept drops those whose socket is gone, so the raw pointers captured
 * by the socket lambdas stay valid while signals can fire.
 */
#include "tools/localservice/LocalPushServer.h"

#include "platform/Json.h"
#include "platform/Scheduler.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace lantu {

namespace {

// The size of each filler write in an endless frame; a new chunk is written only after the
// previous one has left the socket's buffer.
constexpr qsizetype kEndlessChunkSize = 64 * 1024;

} // namespace

LocalPushServer::LocalPushServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_authenticator([](const QVariantMap& request) { return !request.value("tkn").toString().isEmpty(); })
{
    connect(m_server, &QTcpServer::newConnection, this, &LocalPushServer::onNewConnection);
}

LocalPushServer::~LocalPushServer()
{
    // Deletes the sockets here, with their signals taken off first, so none reaches this object's
    // lambdas while it is being destroyed.
    close();
}

bool LocalPushServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool LocalPushServer::isListening() const
{
    return m_server->isListening();
}

quint16 LocalPushServer::port() const
{
    return m_server->serverPort();
}

QUrl LocalPushServer::url() const
{
    QUrl url;
    url.setHost(QHostAddress(QHostAddress::LocalHost).toString());
    url.setPort(port());
    return url;
}

void LocalPushServer::close()
{
    m_server->close();
    for (const std::unique_ptr<Connection>& connection : m_connections) {
        if (!connection->socket)
            continue;
        // Taken off first: a socket being destroyed still signals its disconnection.
        connection->socket->disconnect(this);
        delete connection->socket;
    }
    // The Connection objects go only after every socket is deleted, since the socket lambdas hold
    // raw pointers to them.
    m_connections.clear();
}

void LocalPushServer::setAuthenticator(Authenticator authenticator)
{
    m_authenticator = std::move(authenticator);
}

void LocalPushServer::setHeartbeatIntervalMs(qint64 intervalMs)
{
    m_heartbeatIntervalMs = intervalMs;
}

void LocalPushServer::setAnswering(bool answering)
{
    m_answering = answering;
}

bool LocalPushServer::hasClient() const
{
    return current() != nullptr;
}

bool LocalPushServer::sendFrame(const QByteArray& message)
{
    return sendRaw(PushFramer::frame(message));
}

bool LocalPushServer::sendFrames(const QList<QByteArray>& messages)
{
    QByteArray bytes;
    for (const QByteArray& message : messages)
        bytes += PushFramer::frame(message);
    return sendRaw(bytes);
}

bool LocalPushServer::sendJson(const QVariantMap& message)
{
    return sendFrame(Json::serialize(message));
}

qint64 LocalPushServer::sendEvent(PushCommand cmd, const QVariantMap& result, int code)
{
    if (!hasClient())
        return -1;
    // An index is taken only when a client exists, so an event that cannot be sent uses none.
    const qint64 index = takeEventIndex();
    sendFrame(eventMessage(cmd, index, result, code));
    return index;
}

QByteArray LocalPushServer::eventMessage(PushCommand cmd, qint64 index, const QVariantMap& result, int code)
{
    return Json::serialize({ { "cmd", commandNumber(cmd) }, { "code", code }, { "idx", index }, { "result", result } });
}

bool LocalPushServer::sendRaw(const QByteArray& bytes)
{
    Connection* connection = current();
    // True only when the socket took every byte in one write; with no connected client nothing is
    // written.
    return connection && connection->socket->write(bytes) == bytes.size();
}

bool LocalPushServer::sendInPieces(const QByteArray& bytes, const QList<qsizetype>& cuts, qint64 gapMs)
{
    Connection* connection = current();
    // Cuts must be ascending and lie within [0, size]: for 10 bytes and cuts {3, 7} the pieces are
    // bytes 0–2, 3–6 and 7–9, and a repeated cut yields an empty piece.
    if (!connection || !std::is_sorted(cuts.begin(), cuts.end()))
        return false;
    if (std::any_of(cuts.begin(), cuts.end(), [&](qsizetype cut) { return cut < 0 || cut > bytes.size(); }))
        return false;
    QList<QByteArray> pieces;
    qsizetype start = 0;
    for (qsizetype cut : cuts) {
        pieces.append(bytes.sliced(start, cut - start));
        start = cut;
    }
    pieces.append(bytes.sliced(start));

    const QPointer<QTcpSocket> socket = connection->socket;
    // The first piece goes out at once and piece i is scheduled i × gapMs later; each scheduled
    // write checks its QPointer, so a socket closed in the meantime is skipped.
    socket->write(pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        Scheduler::instance()->singleShot(gapMs * i, this, [socket, piece = pieces.at(i)] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(piece);
        });
    }
    return true;
}

bool LocalPushServer::sendGarbage(qsizetype size)
{
    // Each byte takes any value from 0 to 255, so the garbage can itself contain terminators and
    // split into several bad messages before the final one.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return sendRaw(bytes + PushFramer::kTerminator);
}

bool LocalPushServer::startEndlessFrame()
{
    Connection* connection = current();
    if (!connection)
        return false;
    // The flag stays on until disconnection, and the bytesWritten connection keeps calling
    // feedEndlessFrame, so the filler continues for as long as the client reads.
    connection->endless = true;
    feedEndlessFrame(connection);
    return true;
}

void LocalPushServer::closeConnection()
{
    // An orderly close: disconnectFromHost lets pending writes finish before the link ends.
    if (Connection* connection = current())
        connection->socket->disconnectFromHost();
}

void LocalPushServer::resetConnection()
{
    Connection* connection = current();
    if (!connection)
        return;
    // Closing with a zero linger time makes the system send a reset instead of an orderly end.
    const linger noLinger { 1, 0 };
    ::setsockopt(
        static_cast<int>(connection->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    connection->socket->abort();
}

void LocalPushServer::clearRecord()
{
    m_messages.clear();
    m_bytes.clear();
    m_acknowledged.clear();
}

void LocalPushServer::onNewConnection()
{
    // A socket deleted after its disconnection leaves a null QPointer; only those entries are
    // dropped, and only here at the next accept.
    std::erase_if(m_connections, [](const std::unique_ptr<Connection>& c) { return !c->socket; });
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection* raw = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { onDisconnected(raw); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { feedEndlessFrame(raw); });
        ++m_connectionCount;
        // receivedBytes covers only the current connection, so each new accept starts that record
        // afresh.
        m_bytes.clear();
        Q_EMIT clientConnected();
    }
}

void LocalPushServer::onReadyRead(Connection* connection)
{
    const QPointer<QTcpSocket> socket = connection->socket;
    const QByteArray bytes = socket->readAll();
    // Only the current connection adds to the byte record, but the messages of every connection
    // are framed and handled.
    if (connection == current())
        m_bytes += bytes;
    const auto result = connection->framer.feed(bytes, [this, socket](const QByteArray& message) {
        handleMessage(socket, message);
        // Tells the framer whether the socket is still connected after handling, since a
        // messageReceived handler may have closed or reset it.
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    });
    // A frame that overflows the framer cuts the link at once.
    if (result == PushFramer::Result::Overflow && socket)
        socket->abort();
}

void LocalPushServer::onDisconnected(Connection* connection)
{
    // Stops the endless feed; the socket is deleted later rather than now because this runs inside
    // its own disconnected signal.
    connection->endless = false;
    if (connection->socket)
        connection->socket->deleteLater();
    Q_EMIT clientDisconnected();
}

void LocalPushServer::handleMessage(const QPointer<QTcpSocket>& socket, const QByteArray& message)
{
    // Recorded before parsing, so text that is not JSON still shows up in receivedMessages.
    m_messages.append(message);
    if (const std::optional<QVariantMap> parsed = Json::parseObject(message)) {
        const QVariantMap& map = *parsed;
        if (pushCommandOf(map) == PushCommand::Acknowledge)
            m_acknowledged.append(map.value("idx").toLongLong());
        if (m_answering && socket)
            answer(socket, map);
    }
    Q_EMIT messageReceived(message);
}

void LocalPushServer::answer(QTcpSocket* socket, const QVariantMap& message)
{
    // Answers go back on the connection the message came from, which need not be the current one.
    switch (pushCommandOf(message)) {
    case PushCommand::Authenticate: {
        // Replies code 0 when accepted and kRefusedCode (1) otherwise.
        const bool accepted = m_authenticator && m_authenticator(message.value("request").toMap());
        socket->write(PushFramer::frame(Json::serialize(
            { { "cmd", commandNumber(PushCommand::Authenticate) }, { "code", accepted ? 0 : kRefusedCode } })));
        break;
    }
    case PushCommand::Heartbeat:
        // Hands out the configured interval as "t", 10000 ms unless changed.
        socket->write(PushFramer::frame(Json::serialize(
            { { "cmd", commandNumber(PushCommand::Heartbeat) }, { "c", 0 }, { "t", m_heartbeatIntervalMs } })));
        break;
    default:
        break;
    }
}

void LocalPushServer::feedEndlessFrame(Connection* connection)
{
    QTcpSocket* socket = connection->socket;
    if (!connection->endless || !socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Writes only into an empty buffer, so at most one 64 KiB chunk is pending at a time.
    if (socket->bytesToWrite() == 0)
        socket->write(QByteArray(kEndlessChunkSize, 'x'));
}

LocalPushServer::Connection* LocalPushServer::current() const
{
    // Searches newest first: after a reconnect the latest connected socket is current even while
    // an older one is still open.
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        const QTcpSocket* socket = (*it)->socket;
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            return it->get();
    }
    return nullptr;
}

} // namespace lantu
