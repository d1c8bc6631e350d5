#include "foundation/net/QVSockCenter.h"

#include "foundation/net/QVSockCenterDelegate.h"
#include "platform/AppSettings.h"
#include "platform/InstanceSlot.h"
#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QTcpSocket>

#include <utility>

namespace lantu {

namespace {

InstanceSlot<QVSockCenter>& slot()
{
    static InstanceSlot<QVSockCenter> instance(SharedServices::Tier::Connection);
    return instance;
}

// A closing socket still owes the peer what was written before stop(); it keeps no more than this of
// what the peer sends meanwhile.
constexpr qint64 kClosingReadBufferSize = 1024;

} // namespace

QVSockCenter::QVSockCenter(QObject* parent)
    : QObject(parent)
{
}

QVSockCenter::~QVSockCenter()
{
    // Taken off first, so the socket's last signals do not reach a half-destroyed object.
    delete detachSocket();
    setDelegate(nullptr);
}

QVSockCenter* QVSockCenter::sharedInstance()
{
    return slot().get();
}

void QVSockCenter::setSharedInstance(QVSockCenter* sockCenter)
{
    slot().set(sockCenter);
}

QUrl QVSockCenter::pushServiceUrl()
{
    QUrl url;
    url.setHost(AppSettings::value(QStringLiteral("push/host"), QStringLiteral("127.0.0.1")));
    url.setPort(AppSettings::intValue(QStringLiteral("push/port"), kDefaultPushPort));
    return url;
}

void QVSockCenter::start(const QUrl& url)
{
    stop();
    m_framer.reset();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &QVSockCenter::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &QVSockCenter::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &QVSockCenter::onBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &QVSockCenter::onConnectionLost);
    connect(m_socket, &QTcpSocket::disconnected, this, &QVSockCenter::onConnectionLost);

    const int port = url.port();
    if (url.host().isEmpty() || port <= 0 || port > 0xffff) {
        // Reported from the event loop like any other failure to connect, never from inside start().
        const quint64 connection = m_connection;
        QMetaObject::invokeMethod(
            this,
            [this, connection] {
                if (connection == m_connection)
                    fail();
            },
            Qt::QueuedConnection);
    } else {
        m_socket->connectToHost(url.host(), static_cast<quint16>(port));
    }
    setState(StateConnecting);
}

void QVSockCenter::stop()
{
    QTcpSocket* socket = detachSocket();
    if (!socket)
        return;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // An attempt still under way is dropped outright: disconnectFromHost() would let it finish, open
        // the connection and only then close it, and an attempt that failed would never signal its end.
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->setReadBufferSize(kClosingReadBufferSize);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

bool QVSockCenter::sendData(const QByteArray& data)
{
    if (state() != StateOpen || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (!PushFramer::canFrame(data))
        return false;
    const QByteArray frame = PushFramer::frame(data);
    return m_socket->write(frame) == frame.size();
}

void QVSockCenter::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Observers may set the state again from here; the new state is already in place.
    NotificationCenter::defaultCenter()->postNotificationName(QString::fromLatin1(kStateChangeNotification), nullptr,
        { { QString::fromLatin1(kStateKey), static_cast<int>(state) } });
}

void QVSockCenter::setDelegate(QVSockCenterDelegate* delegate)
{
    if (m_delegate == delegate)
        return;
    if (m_delegate)
        m_delegate->m_sockCenters.removeIf([this](const QPointer<QVSockCenter>& s) { return !s || s == this; });
    m_delegate = delegate;
    if (m_delegate)
        m_delegate->m_sockCenters.append(this);
}

void QVSockCenter::onConnected()
{
    const quint64 connection = m_connection;
    if (m_delegate)
        m_delegate->sockCenterDidConnected(this);
    if (connection == m_connection)
        becameWritable();
}

void QVSockCenter::onReadyRead()
{
    readAvailable();
}

void QVSockCenter::onBytesWritten()
{
    if (m_socket->bytesToWrite() == 0)
        becameWritable();
}

void QVSockCenter::onConnectionLost()
{
    // Messages that arrived before the end are delivered before the end is reported.
    if (readAvailable())
        fail();
}

void QVSockCenter::becameWritable()
{
    const quint64 connection = m_connection;
    setState(StateOpen);
    if (connection == m_connection && m_delegate)
        m_delegate->sockCenterDidOpened(this);
}

// Returns whether the connection is still the current one afterwards.
bool QVSockCenter::readAvailable()
{
    const quint64 connection = m_connection;
    const auto deliver = [this, connection](const QByteArray& message) {
        if (m_delegate)
            m_delegate->sockCenterDidReceiveDataData(this, message);
        return connection == m_connection;
    };
    char buffer[kReadSize];
    while (connection == m_connection && m_socket->bytesAvailable() > 0) {
        const qint64 count = m_socket->read(buffer, kReadSize);
        if (count <= 0)
            break;
        if (m_framer.feed(QByteArrayView(buffer, count), deliver) == PushFramer::Result::Overflow) {
            fail();
            return false;
        }
    }
    return connection == m_connection;
}

void QVSockCenter::fail()
{
    QTcpSocket* socket = detachSocket();
    if (!socket)
        return;
    socket->abort();
    socket->deleteLater();
    if (m_delegate)
        m_delegate->sockCenterDidErrorOccurred(this);
    // A delegate that started a new connection from its call-back has already set the state for it.
    if (!m_socket)
        setState(StateFailed);
}

QTcpSocket* QVSockCenter::detachSocket()
{
    ++m_connection;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    if (socket)
        socket->disconnect(this);
    return socket;
}

} // namespace lantu
