/*
 * Keeps an authenticated push channel open through the shared socket center, with this object as
 * its delegate. The first open sends the authentication, and an accepted answer starts a repeating
 * tick that paces the heartbeat. Incoming frames are dispatched by command: interval updates are
 * applied, and events are acknowledged by index and passed to the delegate. A socket error closes
 * the channel and schedules a reconnect, retried up to a cap. m_tcpActive and m_isTcpAuthed tie
 * these paths together.
 */
#include "app/PushSession.h"

#include "app/Logging.h"
#include "app/PushMessages.h"
#include "app/PushSessionDelegate.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/IdleTimer.h"
#include "platform/Json.h"

namespace lantu {

PushSession::PushSession(GuideShown guideShown, QObject* parent)
    : QObject(parent)
    , m_guideShown(std::move(guideShown))
{
}

PushSession::~PushSession()
{
    if (m_tcpActive)
        stopTcpSocket();
}

void PushSession::startTcpSocket()
{
    if (m_tcpActive || (m_guideShown && m_guideShown()) || CnLoginInfo::instance()->token().isEmpty())
        return;
    QVSockCenter* socket = QVSockCenter::sharedInstance();
    socket->setDelegate(this);
    // Set before start(), so a repeated call returns at the guard above, and
    // sockCenterDidErrorOccurred acts on failures from here on.
    m_tcpActive = true;
    qCDebug(lcPush) << "push channel opening";
    socket->start(QVSockCenter::pushServiceUrl());
    IdleTimer::instance()->setIdleTimerDisabled(true);
}

void PushSession::stopTcpSocket()
{
    // Unlike the error path, a deliberate stop also drops a pending reconnect, so the channel does
    // not reopen by itself afterwards.
    Scheduler::instance()->cancel(m_reconnect);
    m_reconnect = 0;
    closeChannel();
}

void PushSession::closeChannel()
{
    QVSockCenter::sharedInstance()->stop();
    stopHeartBeat();
    m_tcpActive = false;
    m_isTcpAuthed = false;
    IdleTimer::instance()->setIdleTimerDisabled(false);
}

void PushSession::sendAuth()
{
    const CnLoginInfo* account = CnLoginInfo::instance();
    qCDebug(lcPush) << "push channel authenticating";
    QVSockCenter::sharedInstance()->sendData(
        PushMessages::authentication(account->uid(), account->idxValue(), account->token()));
}

bool PushSession::checkIdx(quint64 index)
{
    QVSockCenter::sharedInstance()->sendData(PushMessages::acknowledgement(index));
    return true;
}

void PushSession::startHeartBeat()
{
    Scheduler* scheduler = Scheduler::instance();
    // Any running tick is cancelled first, so two repeating timers never double the beat rate.
    scheduler->cancel(m_heartBeatTimer);
    m_heartBeatTimer = scheduler->repeating(kTickMs, this, [this] { heartBeatHandler(); });
}

void PushSession::stopHeartBeat()
{
    Scheduler::instance()->cancel(m_heartBeatTimer);
    m_heartBeatTimer = 0;
}

bool PushSession::isHeartBeating() const
{
    return m_heartBeatTimer != 0 && Scheduler::instance()->isActive(m_heartBeatTimer);
}

void PushSession::heartBeatHandler()
{
    ++m_beatRate;
    // Ticks per beat are the interval in seconds divided by 10: at 30 a beat goes out every 3rd
    // tick, at 25 every 2nd, and below 10 on every tick.
    if (m_beatRate < m_customBeatInterval / 10)
        return;
    m_beatRate = 0;
    qCDebug(lcPush) << "heartbeat";
    QVSockCenter::sharedInstance()->sendData(
        PushMessages::heartbeat(CnLoginInfo::instance()->idxValue(), m_currentLocation));
}

void PushSession::startReConnect()
{
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancel(m_reconnect);
    m_reconnect = scheduler->singleShot(kReconnectDelayMs, this, [this] {
        // Cleared before the attempt, so isReconnectPending() is false while reConnectHander runs.
        m_reconnect = 0;
        reConnectHander();
    });
    if (m_delegate)
        m_delegate->getOrderStatusByHttp();
    m_isTcpAuthed = false;
}

void PushSession::reConnectHander()
{
    // The check passes while the count equals kMaxRetryCount, so kMaxRetryCount + 1 attempts are
    // made before giving up. The reset, like any successful open, lets a later failure start a
    // fresh series.
    if (m_retryCount > kMaxRetryCount) {
        qCWarning(lcPush) << "push channel given up after" << m_retryCount << "attempts";
        m_retryCount = 0;
        stopHeartBeat();
        return;
    }
    ++m_retryCount;
    startTcpSocket();
}

bool PushSession::isReconnectPending() const
{
    return m_reconnect != 0 && Scheduler::instance()->isActive(m_reconnect);
}

void PushSession::sockCenterDidOpened(QVSockCenter* sockCenter)
{
    Q_UNUSED(sockCenter)
    m_retryCount = 0;
    // closeChannel, startReConnect and a refused answer all clear the flag, so the next open
    // authenticates again; an open that finds it set only restarts a stopped heartbeat.
    if (!m_isTcpAuthed) {
        // Set before the answer comes, so one authentication goes out per connection.
        m_isTcpAuthed = true;
        sendAuth();
    } else if (!isHeartBeating()) {
        startHeartBeat();
    }
}

void PushSession::sockCenterDidReceiveDataData(QVSockCenter* sockCenter, const QByteArray& data)
{
    Q_UNUSED(sockCenter)
    const std::optional<QVariantMap> parsed = Json::parseObject(data);
    if (!parsed) {
        qCDebug(lcPush) << "push frame that is no JSON object ignored," << data.size() << "bytes";
        return;
    }
    const QVariantMap& message = *parsed;
    const PushCommand cmd = pushCommandOf(message);
    // A missing code is an invalid value that reads as 0, so it counts as success; heartbeat
    // answers carry their result in "c" instead.
    const bool success = PushMessages::integerValue(message.value(QStringLiteral("code"))) == 0;
    switch (cmd) {
    case PushCommand::Authenticate:
        authenticationAnswered(success);
        break;
    case PushCommand::HeartbeatInterval:
        if (success)
            intervalChanged(message.value(QStringLiteral("result")).toMap().value(QStringLiteral("stime")));
        break;
    case PushCommand::Heartbeat:
        if (PushMessages::integerValue(message.value(QStringLiteral("c"))) == 0)
            intervalChanged(message.value(QStringLiteral("t")));
        break;
    default:
        // Failed answers and commands outside isEvent are dropped without an acknowledgement.
        if (success && isEvent(cmd))
            eventPushed(cmd, data, message);
        break;
    }
}

void PushSession::sockCenterDidErrorOccurred(QVSockCenter* sockCenter)
{
    Q_UNUSED(sockCenter)
    if (!m_tcpActive)
        return;
    qCInfo(lcPush) << "push channel failed; reconnecting in" << kReconnectDelayMs << "ms";
    closeChannel();
    startReConnect();
}

void PushSession::authenticationAnswered(bool accepted)
{
    if (!accepted) {
        qCWarning(lcPush) << "push authentication refused";
        m_isTcpAuthed = false;
        return;
    }
    qCDebug(lcPush) << "push channel authenticated";
    m_isTcpAuthed = true;
    startHeartBeat();
    // A one-shot: the first accepted authentication while the flag is set clears it before asking
    // the delegate to check unhandled orders.
    if (m_checkUnDealledOrder) {
        m_checkUnDealledOrder = false;
        if (m_delegate)
            m_delegate->checkUnHandledOrder();
    }
}

void PushSession::intervalChanged(const QVariant& milliseconds)
{
    // A missing, non-numeric or non-positive value keeps the previous interval; only a change is
    // logged.
    if (const std::optional<quint32> seconds = PushMessages::intervalSeconds(milliseconds)) {
        if (*seconds != m_customBeatInterval)
            qCInfo(lcPush) << "heartbeat interval" << *seconds << "s";
        m_customBeatInterval = *seconds;
    }
}

void PushSession::eventPushed(PushCommand cmd, const QByteArray& frame, const QVariantMap& message)
{
    // The index is acknowledged before the delegate sees the event, and also when no delegate is
    // set.
    checkIdx(PushMessages::eventIndex(frame, message));
    if (m_delegate)
        m_delegate->pushSessionDidReceiveEvent(cmd, message.value(QStringLiteral("result")));
}

bool PushSession::isEvent(PushCommand cmd)
{
    switch (cmd) {
    case PushCommand::OrderAccepted:
    case PushCommand::DriverMessage:
    case PushCommand::SystemMessage:
    case PushCommand::OrderClosed:
    case PushCommand::DriverNearby:
    case PushCommand::AccountStatus:
        return true;
    default:
        return false;
    }
}

} // namespace lantu
