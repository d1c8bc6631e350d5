/*
 * Starts requests in the order they were added, and a freed slot lets the next waiting one start.
 * Each request holds at most one place, in either m_waiting or m_running.
 */
#include "foundation/net/RequestQueue.h"

#include "foundation/net/CnAPIRequest.h"

namespace lantu {

RequestQueue::RequestQueue(int maxConcurrent, QObject* parent)
    : QObject(parent)
    , m_maxConcurrent(maxConcurrent)
{
}

void RequestQueue::addOperation(CnAPIRequest* request)
{
    connect(request, &CnAPIRequest::ended, this, [this, request] { release(request); });
    // Both signals can fire for one request; the second release finds nothing in m_running and
    // starts nothing.
    connect(request, &QObject::destroyed, this, [this](QObject* gone) { release(gone); });
    m_waiting.append(request);
    startWaiting();
}

void RequestQueue::startWaiting()
{
    // A limit of 0 means no limit, so every waiting request starts at once.
    while (!m_waiting.isEmpty() && (m_maxConcurrent == 0 || m_running.size() < m_maxConcurrent)) {
        const QPointer<CnAPIRequest> next = m_waiting.takeFirst();
        // A request destroyed while it waited is skipped without taking a slot.
        if (!next)
            continue;
        m_running.append(next.data());
        next->start();
    }
}

void RequestQueue::release(const QObject* request)
{
    // Also drops entries whose request is already gone.
    m_waiting.removeIf([request](const QPointer<CnAPIRequest>& r) { return r.isNull() || r.data() == request; });
    if (m_running.removeAll(request) > 0)
        startWaiting();
}

} // namespace lantu
