#include "platform/QueuedKeychain.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace lantu {

// Carries the backend's answers to the queue's thread: at once when the answer comes on that thread, otherwise
// as a call through the queue's context object. Outlives the queue while the backend still holds answerers; a
// queue that is gone takes no answer.
class QueuedKeychain::Relay final
{
public:
    explicit Relay(QueuedKeychain* queue)
        : m_queue(queue)
        , m_thread(QThread::currentThread())
    {
    }

    void detach()
    {
        const std::lock_guard lock(m_mutex);
        m_queue = nullptr;
    }

    void post(quint64 serial, const Answer& answer)
    {
        std::unique_lock lock(m_mutex);
        QueuedKeychain* queue = m_queue;
        if (!queue)
            return;
        if (QThread::currentThread() == m_thread) {
            lock.unlock();
            queue->answered(serial, answer);
            return;
        }
        // Counted before it is posted, as its delivery takes the count back and may come before this returns.
        m_posted.release();
        QMetaObject::invokeMethod(
            &queue->m_context,
            [queue, serial, answer] {
                queue->m_relay->m_posted.tryAcquire();
                queue->answered(serial, answer);
            },
            Qt::QueuedConnection);
    }

    // Waits for an answer posted from another thread and not delivered yet; its count stays for its delivery.
    // The poster holds the lock from counting the answer until it has posted it, so once the lock is free the
    // answer is there to deliver.
    bool waitForPosted(int timeoutMs)
    {
        if (!m_posted.tryAcquire(1, timeoutMs))
            return false;
        m_posted.release();
        const std::lock_guard lock(m_mutex);
        ++m_wakeUps;
        return true;
    }

    int wakeUps() const { return m_wakeUps; }

private:
    std::mutex m_mutex;
    QueuedKeychain* m_queue;
    QThread* m_thread;
    QSemaphore m_posted;
    // Touched on the queue's thread only.
    int m_wakeUps = 0;
};

QueuedKeychain::QueuedKeychain(std::shared_ptr<KeychainBackend> backend, int answerTimeoutMs)
    : m_backend(std::move(backend))
    , m_relay(std::make_shared<Relay>(this))
    , m_answerTimeoutMs(answerTimeoutMs)
{
}

QueuedKeychain::~QueuedKeychain()
{
    m_relay->detach();
}

int QueuedKeychain::drainWakeUps() const
{
    return m_relay->wakeUps();
}

void QueuedKeychain::read(const QString& service, const QString& account, QObject* context, Reply reply)
{
    call({ KeychainBackend::Call::Read, service, account, {} }, context, std::move(reply));
}

void QueuedKeychain::write(
    const QString& service, const QString& account, const QString& value, QObject* context, Reply reply)
{
    call({ KeychainBackend::Call::Write, service, account, value }, context, std::move(reply));
}

void QueuedKeychain::remove(const QString& service, const QString& account, QObject* context, Reply reply)
{
    call({ KeychainBackend::Call::Remove, service, account, {} }, context, std::move(reply));
}

void QueuedKeychain::removeWithoutPrompt(const QString& service, const QString& account, QObject* context, Reply reply)
{
    call({ KeychainBackend::Call::RemoveWithoutPrompt, service, account, {} }, context, std::move(reply));
}

void QueuedKeychain::call(Request request, QObject* context, Reply reply)
{
    m_queue.push_back({ std::move(request), context, context != nullptr, std::move(reply) });
    pump();
}

// Answers the calls at the head of the queue that need no backend, and hands the next one over. A call made
// while an answer is being delivered waits its turn behind the calls already queued.
void QueuedKeychain::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    while (!m_inFlight && !m_queue.empty()) {
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_unavailable) {
            deliver(next, {});
        } else if (const std::optional<Answer> known = answerFromMemory(next.request)) {
            deliver(next, *known);
        } else {
            send(std::move(next));
        }
    }
    m_pumping = false;
}

void QueuedKeychain::send(Pending pending)
{
    const quint64 serial = ++m_lastSerial;
    const Request request = pending.request;
    m_inFlight = std::move(pending);
    m_inFlightSerial = serial;
    const std::weak_ptr<Relay> relay = m_relay;
    m_backend->run(request, [relay, serial](const Answer& answer) {
        if (const std::shared_ptr<Relay> alive = relay.lock())
            alive->post(serial, answer);
    });
    if (m_inFlight && m_inFlightSerial == serial)
        m_deadline = Scheduler::instance()->singleShot(m_answerTimeoutMs, &m_context, [this] { giveUp(); });
}

void QueuedKeychain::answered(quint64 serial, const Answer& answer)
{
    if (m_givenUpSerial == serial) {
        m_givenUpSerial.reset();
        if (answer.outcome != Outcome::Unavailable) {
            qCInfo(lcKeychain) << "the keychain answered after all; it is asked again";
            learn(m_givenUpRequest, answer);
            m_unavailable = false;
            tellAnsweringAgain();
        }
        return;
    }
    if (!m_inFlight || serial != m_inFlightSerial)
        return;
    Scheduler::instance()->cancel(m_deadline);
    const Pending done = std::move(*m_inFlight);
    m_inFlight.reset();
    learn(done.request, answer);
    const bool mayPrompt = done.request.call != KeychainBackend::Call::RemoveWithoutPrompt;
    if (answer.outcome == Outcome::Unavailable && mayPrompt && !m_unavailable) {
        qCWarning(lcKeychain) << "the keychain cannot be used; it is not asked again in this run";
        m_unavailable = true;
    }
    deliver(done, answer);
    pump();
}

// A removal that may not prompt never stops the store: it is stuck behind another program's prompt, not on one of
// ours, so the calls after it still go to the store, and its late answer is of no use.
void QueuedKeychain::giveUp()
{
    if (!m_inFlight)
        return;
    const Pending stuck = std::move(*m_inFlight);
    m_inFlight.reset();
    learn(stuck.request, {});
    if (stuck.request.call == KeychainBackend::Call::RemoveWithoutPrompt) {
        qCWarning(lcKeychain) << "a removal without a prompt did not answer within" << m_answerTimeoutMs << "ms";
    } else {
        qCWarning(lcKeychain) << "the keychain did not answer within" << m_answerTimeoutMs
                              << "ms; it is not asked again until it answers";
        m_givenUpSerial = m_inFlightSerial;
        m_givenUpRequest = stuck.request;
        m_unavailable = true;
    }
    deliver(stuck, {});
    pump();
}

void QueuedKeychain::whenAnsweringAgain(QObject* context, std::function<void()> then)
{
    m_answeringAgain.emplace_back(context, std::move(then));
}

void QueuedKeychain::tellAnsweringAgain()
{
    std::erase_if(m_answeringAgain, [](const auto& listener) { return !listener.first; });
    const auto listeners = m_answeringAgain;
    for (const auto& [context, then] : listeners) {
        if (context)
            then();
    }
}

std::optional<Keychain::Answer> QueuedKeychain::answerFromMemory(const Request& request) const
{
    const auto known = m_known.constFind({ request.service, request.account });
    if (known == m_known.constEnd())
        return std::nullopt;
    switch (request.call) {
    case KeychainBackend::Call::Write:
        if (known.value() == request.value)
            return Answer { Outcome::Done, {} };
        break;
    case KeychainBackend::Call::Remove:
    case KeychainBackend::Call::RemoveWithoutPrompt:
        if (!known.value())
            return Answer { Outcome::Missing, {} };
        break;
    case KeychainBackend::Call::Read:
        break;
    }
    return std::nullopt;
}

void QueuedKeychain::learn(const Request& request, const Answer& answer)
{
    const Entry entry(request.service, request.account);
    if (answer.outcome == Outcome::Unavailable) {
        m_known.remove(entry);
        return;
    }
    switch (request.call) {
    case KeychainBackend::Call::Read:
        m_known.insert(entry, answer.outcome == Outcome::Done ? std::optional(answer.value) : std::nullopt);
        break;
    case KeychainBackend::Call::Write:
        m_known.insert(entry, request.value);
        break;
    case KeychainBackend::Call::Remove:
    case KeychainBackend::Call::RemoveWithoutPrompt:
        m_known.insert(entry, std::nullopt);
        break;
    }
}

void QueuedKeychain::deliver(const Pending& pending, const Answer& answer)
{
    if (!pending.reply || (pending.hasContext && !pending.context))
        return;
    pending.reply(answer);
}

int QueuedKeychain::pendingChangeCount() const
{
    const auto isChange = [](const Pending& pending) { return pending.request.call != KeychainBackend::Call::Read; };
    return int(std::count_if(m_queue.cbegin(), m_queue.cend(), isChange)) + (m_inFlight && isChange(*m_inFlight));
}

// The window is gone; the event loop no longer runs. Only the keychain's own answers are delivered here, so
// nothing else of the app runs in the middle of its shutdown. Reads ahead of a change are waited for with it.
void QueuedKeychain::finishPending(std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (pendingChangeCount() > 0 && !m_unavailable) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_relay->waitForPosted(int(left.count())))
            break;
        QCoreApplication::sendPostedEvents(&m_context, QEvent::MetaCall);
    }
}

} // namespace lantu
