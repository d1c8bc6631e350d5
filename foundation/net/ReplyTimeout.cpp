#include "foundation/net/ReplyTimeout.h"

#include "platform/Scheduler.h"

#include <QNetworkReply>

namespace lantu {

ReplyTimeout::ReplyTimeout(QObject* owner, qint64 limitMs)
    : m_owner(owner)
    , m_limitMs(limitMs)
{
}

void ReplyTimeout::watch(QNetworkReply* reply)
{
    m_reply = reply;
    m_fired = false;
    QObject::connect(reply, &QNetworkReply::uploadProgress, m_owner, [this] { restart(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, m_owner, [this] { restart(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, m_owner, [this] { restart(); });
    restart();
}

void ReplyTimeout::stop()
{
    // The owner schedules nothing else, so dropping all of its tasks is exact; it also stays correct when a
    // test has swapped the scheduler since the wait began.
    Scheduler::instance()->cancelAll(m_owner);
    m_reply = nullptr;
}

void ReplyTimeout::restart()
{
    if (!m_reply)
        return;
    Scheduler* scheduler = Scheduler::instance();
    scheduler->cancelAll(m_owner);
    scheduler->singleShot(m_limitMs, m_owner, [this] {
        if (!m_reply)
            return;
        m_fired = true;
        m_reply->abort();
    });
}

} // namespace lantu
