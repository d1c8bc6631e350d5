#include "app/PushSession.h"

#include "app/Logging.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/IdleTimer.h"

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
    m_tcpActive = true;
    qCInfo(lcApp) << "push channel opening";
    socket->start(QVSockCenter::pushServiceUrl());
    IdleTimer::instance()->setIdleTimerDisabled(true);
}

void PushSession::stopTcpSocket()
{
    QVSockCenter::sharedInstance()->stop();
    m_tcpActive = false;
    IdleTimer::instance()->setIdleTimerDisabled(false);
}

} // namespace lantu
