#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace lantu {

class CnAPIRequest;

// An operation queue of service requests: requests start in the order they were added, at most
// maxConcurrent at a time (0: as many as the network layer takes, which runs a few per host and holds the
// rest). A slot frees when its request ends or is destroyed. Process-wide queues are made by CnAPIHelper.
class RequestQueue final : public QObject
{
    Q_OBJECT

public:
    explicit RequestQueue(int maxConcurrent, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RequestQueue)

    void addOperation(CnAPIRequest* request);

private:
    void startWaiting();
    void release(const QObject* request);

    int m_maxConcurrent;
    QList<QPointer<CnAPIRequest>> m_waiting;
    QList<const QObject*> m_running;
};

} // namespace lantu
