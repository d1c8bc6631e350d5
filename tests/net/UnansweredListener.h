#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace lantu {

// A port on 127.0.0.1 where a connect stays pending: the system's queue of connections waiting to be
// accepted holds one of its own (the queue's length is 0, which still admits one) and nothing is accepted,
// so the system drops every further SYN and a client waits a second or more before it tries again. A
// loopback connect to a port that answers is made inside the connect call, before the client's event loop
// runs, so only such a port shows what the peer sees of an attempt that is given up while still pending.
class UnansweredListener final
{
public:
    UnansweredListener() = default;
    Q_DISABLE_COPY_MOVE(UnansweredListener)

    // Listens and fills the queue; false when either fails.
    bool listen();
    QUrl url() const;
    // Connection attempts to this port that the system still keeps trying (sockets in SYN-SENT), as the
    // system lists them in /proc/net/tcp.
    int pendingAttempts() const;

private:
    QTcpServer m_server;
    QTcpSocket m_queued;
};

} // namespace lantu
