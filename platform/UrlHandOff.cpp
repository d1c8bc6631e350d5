/*
 * A later start connects to the named local socket and writes its URL as one UTF-8 line. The first
 * start's listen() serves that socket, accept() takes the pending connections, and readFrom()
 * collects each socket's bytes in a property until a newline comes, then emits received once for
 * that connection.
 */
#include "platform/UrlHandOff.h"

#include "platform/AppSettings.h"
#include "platform/Logging.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QVariant>

namespace lantu {

namespace {

const char* const kBufferProperty = "lantuHandOffBuffer";

} // namespace

UrlHandOff::UrlHandOff(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

UrlHandOff::~UrlHandOff() = default;

QString UrlHandOff::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return AppSettings::value(kSocketKey, runtime + QStringLiteral("/lantu.instance"));
}

bool UrlHandOff::handToRunningInstance(const QString& url, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(url.toUtf8() + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

bool UrlHandOff::listen()
{
    if (isListening())
        return true;
    // Removes a socket file left by an instance that ended without closing it; listening would
    // fail on it otherwise.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &UrlHandOff::accept);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcApplication) << "cannot listen for later starts:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

bool UrlHandOff::isListening() const
{
    return m_server && m_server->isListening();
}

void UrlHandOff::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Reads at once, since bytes may have arrived before readyRead was connected.
        readFrom(socket);
    }
}

// A message is one line; what comes after it, or a line that grows too long, is dropped with the connection.
void UrlHandOff::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    // With no newline yet and at most kMaxMessageBytes held, the bytes wait in the property for
    // the next readyRead.
    if (end < 0 && buffer.size() <= kMaxMessageBytes) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    socket->setProperty(kBufferProperty, QByteArray());
    // Only this object's connections go, so no later readyRead reaches readFrom; the deleteLater
    // connection, made with the socket as context, stays.
    socket->disconnect(this);
    socket->abort();
    // A line whose newline lies past kMaxMessageBytes, such as one at byte 70000, is dropped like
    // a message with no newline at all.
    if (end < 0 || end > kMaxMessageBytes) {
        qCWarning(lcApplication) << "dropped an oversized message from a later start";
        return;
    }
    Q_EMIT received(QString::fromUtf8(buffer.left(end)).trimmed());
}

} // namespace lantu
