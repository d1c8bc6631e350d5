#include "tests/support/DisplayRelay.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QRegularExpression>

namespace lantu {

namespace {

// Display numbers far above those X servers take for themselves (they count up from 0), so the relay and a server
// that starts beside it never want the same one.
constexpr int kFirstNumber = 4000;
constexpr int kNumbersTried = 1000;

QString socketPath(int number)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
}

// The local socket of the X server that DISPLAY names (":N" or ":N.S"), or nothing.
QString targetSocket()
{
    const QRegularExpressionMatch display
        = QRegularExpression(QStringLiteral("^:(\\d+)(\\.\\d+)?$")).match(qEnvironmentVariable("DISPLAY"));
    return display.hasMatch() ? socketPath(display.captured(1).toInt()) : QString();
}

// Copies whatever one side says to the other, and closes each side when the other goes.
void relay(QLocalSocket* from, QLocalSocket* to)
{
    QObject::connect(from, &QLocalSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QLocalSocket::disconnected, to, [to] { to->disconnectFromServer(); });
}

} // namespace

DisplayRelay::DisplayRelay(QObject* parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&m_server, &QLocalServer::newConnection, this, &DisplayRelay::letThrough);
}

// The number is the process's own in a thousand, tried onwards from there, so relays of tests running side by side
// rarely try the same one first.
bool DisplayRelay::listen()
{
    m_target = targetSocket();
    if (m_target.isEmpty())
        return false;
    const int start = int(QCoreApplication::applicationPid() % kNumbersTried);
    for (int tried = 0; tried < kNumbersTried; ++tried) {
        const int number = kFirstNumber + (start + tried) % kNumbersTried;
        if (m_server.listen(socketPath(number))) {
            m_name = QStringLiteral(":%1").arg(number);
            return true;
        }
    }
    return false;
}

void DisplayRelay::letThrough()
{
    while (QLocalSocket* client = m_server.nextPendingConnection()) {
        ++m_connections;
        if (m_step)
            m_step();
        auto* server = new QLocalSocket(client);
        server->connectToServer(m_target);
        if (!server->waitForConnected()) {
            client->disconnectFromServer();
            continue;
        }
        relay(client, server);
        relay(server, client);
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        server->write(client->readAll());
    }
}

} // namespace lantu
