#pragma once

#include "platform/Keychain.h"
#include "platform/KeychainBackend.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace lantu {

// The app's keychain: calls queue up and go to the backend one at a time, in order, and their answers come back
// on the main thread (the thread that made the queue); nothing of the caller's waits for them.
//
// A call the backend has not answered within the answer timeout is answered "unavailable", and so is every later
// call, at once and without reaching the backend: a keyring waiting on its unlock prompt holds up the app only
// once a run, and raises no second prompt. A backend that answers "unavailable" (locked, refused, absent) stops
// the queue the same way. The store answers again once the call it gave up on is answered after all (the user
// unlocked the keyring late).
//
// The queue remembers what it learnt of each entry, from a read or from its own write or removal: writing the
// value an entry is known to hold, or removing an entry known to be missing, is answered without asking. The app
// is the only writer of its entries; a call that fails forgets its entry.
class QueuedKeychain final : public Keychain
{
public:
    static constexpr int kAnswerTimeoutMs = 10000;

    explicit QueuedKeychain(std::shared_ptr<KeychainBackend> backend, int answerTimeoutMs = kAnswerTimeoutMs);
    ~QueuedKeychain() override;
    Q_DISABLE_COPY_MOVE(QueuedKeychain)

    void read(const QString& service, const QString& account, QObject* context, Reply reply) override;
    void write(const QString& service, const QString& account, const QString& value, QObject* context = nullptr,
        Reply reply = {}) override;
    void remove(const QString& service, const QString& account, QObject* context = nullptr, Reply reply = {}) override;
    void removeWithoutPrompt(
        const QString& service, const QString& account, QObject* context = nullptr, Reply reply = {}) override;
    void whenAnsweringAgain(QObject* context, std::function<void()> then) override;
    void finishPending(std::chrono::milliseconds bound) override;

    // False from the first call the store failed to answer until it answers one again.
    bool isAnswering() const { return !m_unavailable; }
    // Calls made and not answered yet.
    int pendingCount() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }
    // Writes and removals among them.
    int pendingChangeCount() const;
    // How many times the exit drain woke for an answer from another thread: at most once for each answer it
    // delivered.
    int drainWakeUps() const;

private:
    using Request = KeychainBackend::Request;
    using Entry = QPair<QString, QString>;
    struct Pending
    {
        Request request;
        QPointer<QObject> context;
        bool hasContext = false;
        Reply reply;
    };
    class Relay;

    void call(Request request, QObject* context, Reply reply);
    void pump();
    void send(Pending pending);
    void answered(quint64 serial, const Answer& answer);
    void giveUp();
    void tellAnsweringAgain();
    std::optional<Answer> answerFromMemory(const Request& request) const;
    void learn(const Request& request, const Answer& answer);
    static void deliver(const Pending& pending, const Answer& answer);

    std::shared_ptr<KeychainBackend> m_backend;
    // Answers from other threads are delivered through it; with it go any still on their way.
    QObject m_context;
    std::shared_ptr<Relay> m_relay;
    std::deque<Pending> m_queue;
    std::optional<Pending> m_inFlight;
    quint64 m_inFlightSerial = 0;
    quint64 m_lastSerial = 0;
    Scheduler::Handle m_deadline = 0;
    // The call given up on, whose late answer tells whether the store can be used again.
    std::optional<quint64> m_givenUpSerial;
    Request m_givenUpRequest;
    bool m_unavailable = false;
    bool m_pumping = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_answeringAgain;
    // An entry's known value; nothing when it is known to be missing.
    QHash<Entry, std::optional<QString>> m_known;
    int m_answerTimeoutMs;
};

} // namespace lantu
