/*
 * Pieces for push-socket tests. RecordingDelegate appends the socket's connect, open and error
 * callbacks to a log it shares with the fixture and keeps every message it receives; the fixture
 * appends each state-change notification to that same log, so a test can read the order. open,
 * waitConsumed and waitFor all poll with QTest::qWaitFor and give up after ten seconds.
 */
#include "tests/net/SockCenterFixture.h"

#include "platform/NotificationCenter.h"

#include <QTest>

namespace lantu {

namespace {

constexpr int kWaitMs = 10000;

} // namespace

RecordingDelegate::RecordingDelegate(QStringList& log)
    : m_log(log)
{
}

void RecordingDelegate::sockCenterDidConnected(QVSockCenter*)
{
    m_log << "connected";
}

void RecordingDelegate::sockCenterDidOpened(QVSockCenter*)
{
    ++openedCount;
    m_log << "opened";
}

void RecordingDelegate::sockCenterDidReceiveDataData(QVSockCenter*, const QByteArray& data)
{
    messages << data;
    if (onMessage)
        onMessage(data);
}

void RecordingDelegate::sockCenterDidErrorOccurred(QVSockCenter* sockCenter)
{
    ++errorCount;
    // The state is logged at the moment the error is reported.
    m_log << QStringLiteral("error in %1").arg(sockCenter->state());
    if (onError)
        onError();
}

SockCenterFixture::SockCenterFixture()
{
    // The delegate is set before any start, so no callback is missed.
    sockCenter.setDelegate(&delegate);
    NotificationCenter::defaultCenter()->addObserver(&observer,
        QString::fromLatin1(QVSockCenter::kStateChangeNotification), [this](const Notification& notification) {
            log << QStringLiteral("state %1").arg(notification.userInfo.value(QVSockCenter::kStateKey).toInt());
        });
}

bool SockCenterFixture::open()
{
    // A server that already listens is reused, so open can be called again.
    if (!server.isListening() && !server.listen())
        return false;
    sockCenter.start(server.url());
    return waitFor([this] { return sockCenter.state() == QVSockCenter::StateOpen && server.hasClient(); });
}

bool SockCenterFixture::waitConsumed(qsizetype bytes)
{
    return waitFor([this, bytes] { return consumed() == bytes; });
}

qsizetype SockCenterFixture::consumed() const
{
    // The tail not yet ended by a terminator counts too. For example, messages "ab" and "c" with a
    // kept tail of "d" give 3 + 2 + 1 = 6.
    qsizetype total = sockCenter.remainData().size();
    for (const QByteArray& message : delegate.messages)
        total += message.size() + 1;
    return total;
}

bool SockCenterFixture::waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kWaitMs);
}

} // namespace lantu
