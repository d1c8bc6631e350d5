/*
 * Sets up a loopback port where a connect stays pending and counts the attempts still pending on
 * it. listen must run before url gives a port or pendingAttempts can match anything.
 */
#include "tests/net/UnansweredListener.h"

#include <QFile>
#include <QHostAddress>
#include <QTest>

namespace lantu {

namespace {

constexpr int kWaitMs = 10000;
// Columns of /proc/net/tcp: "sl local_address rem_address st ...", addresses as hex "ADDRESS:PORT".
constexpr int kRemoteAddressColumn = 2;
constexpr int kStateColumn = 3;
constexpr QByteArrayView kSynSent = "02";

} // namespace

bool UnansweredListener::listen()
{
    // A backlog of 0 still admits one queued connection, and m_queued takes it.
    m_server.setListenBacklogSize(0);
    if (!m_server.listen(QHostAddress::LocalHost))
        return false;
    // Paused, the server never accepts, so the queued connection stays in the queue.
    m_server.pauseAccepting();
    m_queued.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
    return QTest::qWaitFor([this] { return m_queued.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
}

QUrl UnansweredListener::url() const
{
    QUrl url;
    url.setHost(QHostAddress(QHostAddress::LocalHost).toString());
    url.setPort(m_server.serverPort());
    return url;
}

int UnansweredListener::pendingAttempts() const
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // /proc/net/tcp writes ports as four uppercase hex digits; for example, port 8080 becomes
    // ":1F90".
    const QByteArray remotePort = ':' + QByteArray::number(m_server.serverPort(), 16).toUpper().rightJustified(4, '0');
    int attempts = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        // A short or blank line is skipped by the column count before either column is read.
        if (columns.size() > kStateColumn && columns.at(kRemoteAddressColumn).endsWith(remotePort)
            && columns.at(kStateColumn) == kSynSent)
            ++attempts;
    }
    return attempts;
}

} // namespace lantu
