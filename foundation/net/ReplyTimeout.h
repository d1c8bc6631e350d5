#pragma once

#include <QPointer>
#include <QtGlobal>

class QNetworkReply;
class QObject;

namespace lantu {

// Ends a transfer that has sent and received nothing for a given time: every bit of progress in either
// direction starts the wait again, and when it runs out the reply is aborted and hasFired() tells the
// owner why. The wait runs on the Scheduler (owned by the request that holds this watch), so tests move
// time by hand instead of waiting.
class ReplyTimeout final
{
public:
    ReplyTimeout(QObject* owner, qint64 limitMs);
    Q_DISABLE_COPY_MOVE(ReplyTimeout)

    void watch(QNetworkReply* reply);
    void stop();
    bool hasFired() const { return m_fired; }

private:
    void restart();

    QObject* m_owner;
    qint64 m_limitMs;
    QPointer<QNetworkReply> m_reply;
    bool m_fired = false;
};

} // namespace lantu
