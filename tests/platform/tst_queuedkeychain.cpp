#include "platform/ManualScheduler.h"
#include "platform/MemoryKeychain.h"
#include "platform/QueuedKeychain.h"
#include "platform/Scheduler.h"
#include "tests/support/EventWait.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace lantu;

namespace {

using Outcome = Keychain::Outcome;
using Answering = MemoryKeychain::Answering;
const QString kService = QStringLiteral("S");

// A backend that answers each call from a thread of its own, after a while, from entries in memory.
class ThreadedBackend final : public KeychainBackend
{
public:
    ~ThreadedBackend() override
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }

    void run(const Request& request, Answerer answer) override
    {
        m_threads.emplace_back([request, answer = std::move(answer)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            answer({ request.call == Call::Read ? Outcome::Missing : Outcome::Done, {} });
        });
    }

private:
    std::vector<std::thread> m_threads;
};

// A backend that answers each call at once from one thread of its own, until told to stop answering.
class AnsweringThread final : public KeychainBackend
{
public:
    ~AnsweringThread() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void run(const Request& request, Answerer answer) override
    {
        Q_UNUSED(request)
        {
            const std::lock_guard lock(m_mutex);
            if (!m_answering)
                return;
            m_calls.push_back(std::move(answer));
        }
        m_wake.notify_one();
    }

    void stopAnswering()
    {
        const std::lock_guard lock(m_mutex);
        m_answering = false;
    }

private:
    void answerCalls()
    {
        std::unique_lock lock(m_mutex);
        while (!m_ending) {
            m_wake.wait(lock, [this] { return m_ending || !m_calls.empty(); });
            while (!m_calls.empty()) {
                const Answerer answer = std::move(m_calls.front());
                m_calls.pop_front();
                lock.unlock();
                answer({ Outcome::Done, {} });
                lock.lock();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Answerer> m_calls;
    bool m_answering = true;
    bool m_ending = false;
    std::thread m_thread { [this] { answerCalls(); } };
};

// The event dispatcher of a thread of the test's own, which runs posted events only (no timers, no sockets). An
// event another thread posts to it is delivered before that thread goes on: the poster waits in wakeUp() until
// a round of delivery begun after its event came has ended. So an answer posted from the backend's thread is
// taken before the relay has returned from posting it, its worst moment, every time.
class DeliveringBeforeThePosterGoesOn final : public QAbstractEventDispatcher
{
public:
    void startingUp() override { m_own = QThread::currentThread(); }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override
    {
        quint64 round = 0;
        {
            std::unique_lock lock(m_mutex);
            if (flags.testFlag(QEventLoop::WaitForMoreEvents))
                m_wake.wait(lock, [this] { return m_posted || m_interrupted; });
            m_posted = m_interrupted = false;
            round = ++m_begun;
        }
        QCoreApplication::sendPostedEvents();
        {
            const std::lock_guard lock(m_mutex);
            m_ended = round;
        }
        m_wake.notify_all();
        return true;
    }

    void wakeUp() override
    {
        std::unique_lock lock(m_mutex);
        m_posted = true;
        m_wake.notify_all();
        if (QThread::currentThread() == m_own)
            return;
        const quint64 begun = m_begun;
        m_wake.wait(lock, [this, begun] { return m_ended > begun; });
    }

    void interrupt() override
    {
        const std::lock_guard lock(m_mutex);
        m_interrupted = true;
        m_wake.notify_all();
    }

    void registerSocketNotifier(QSocketNotifier*) override { }
    void unregisterSocketNotifier(QSocketNotifier*) override { }
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override { }
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QThread* m_own = nullptr;
    bool m_posted = false;
    bool m_interrupted = false;
    quint64 m_begun = 0;
    quint64 m_ended = 0;
};

// A store whose removals without a prompt wait behind another program's prompt until the test answers them; every
// other call goes to entries in memory.
class StuckRemovals final : public KeychainBackend
{
public:
    explicit StuckRemovals(MemoryKeychain& store)
        : m_store(store)
    {
    }

    void run(const Request& request, Answerer answer) override
    {
        if (request.call == Call::RemoveWithoutPrompt)
            m_stuck.push_back(std::move(answer));
        else
            m_store.run(request, std::move(answer));
    }

    void answerStuck(const Keychain::Answer& answer)
    {
        for (const Answerer& stuck : std::exchange(m_stuck, {}))
            stuck(answer);
    }

private:
    MemoryKeychain& m_store;
    std::vector<Answerer> m_stuck;
};

// The answers a test's calls got, each named by the call.
struct Log
{
    QStringList answers;
    QObject context;

    Keychain::Reply note(const QString& call)
    {
        return [this, call](const Keychain::Answer& answer) {
            static const char* const names[] = { "done", "missing", "unavailable" };
            const QString value = answer.value.isEmpty() ? QString() : "=" + answer.value;
            answers << call + ":" + names[int(answer.outcome)] + value;
        };
    }
};

} // namespace

Q_DECLARE_METATYPE(lantu::MemoryKeychain::Answering)

class TestQueuedKeychain : public QObject
{
    Q_OBJECT

private:
    ManualScheduler m_clock;

private Q_SLOTS:
    void init() { Scheduler::setInstance(&m_clock); }
    void cleanup() { Scheduler::setInstance(nullptr); }

    // One call at a time reaches the store; every answer, also one the queue knows without asking, comes in the
    // order of the calls.
    void answersComeInTheOrderOfTheCalls()
    {
        const auto store = std::make_shared<MemoryKeychain>();
        QueuedKeychain keychain(store);
        Log log;
        keychain.write(kService, "a", "1", &log.context, log.note("write a"));
        keychain.write(kService, "a", "1", &log.context, log.note("write a again"));
        keychain.remove(kService, "b", &log.context, log.note("remove b"));
        keychain.remove(kService, "b", &log.context, log.note("remove b again"));
        QCOMPARE(log.answers,
            QStringList({ "write a:done", "write a again:done", "remove b:missing", "remove b again:missing" }));
        QCOMPARE(store->callCount(), 2);

        log.answers.clear();
        store->setAnswering(Answering::Holding);
        keychain.read(kService, "a", &log.context, log.note("read a"));
        keychain.write(kService, "a", "1", &log.context, log.note("write a"));
        keychain.remove(kService, "a", &log.context, log.note("remove a"));
        QCOMPARE(keychain.pendingCount(), 3);
        QCOMPARE(store->heldCount(), 1);
        QVERIFY(log.answers.isEmpty());
        store->answerHeld();
        QCOMPARE(log.answers, QStringList({ "read a:done=1", "write a:done", "remove a:done" }));
        QCOMPARE(store->value(kService, "a"), std::nullopt);
    }

    void aStoreThatDoesNotAnswerIsGivenUpOnce_data()
    {
        QTest::addColumn<Answering>("lateAnswer");
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("answered late") << Answering::AtOnce << true;
        QTest::newRow("refused late") << Answering::Refusing << false;
        QTest::newRow("never answered") << Answering::Holding << false;
    }

    // A call left unanswered for the answer timeout is answered "unavailable", and so is every call after it, at
    // once and without reaching the store (no second unlock prompt); a late answer that the store can be used
    // makes it asked again.
    void aStoreThatDoesNotAnswerIsGivenUpOnce()
    {
        QFETCH(Answering, lateAnswer);
        QFETCH(bool, askedAgain);
        const auto store = std::make_shared<MemoryKeychain>();
        store->setValue(kService, "token", "t");
        store->setAnswering(Answering::Holding);
        QueuedKeychain keychain(store);
        Log log;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        keychain.read(kService, "token", &log.context, log.note("read"));
        keychain.remove(kService, "token", &log.context, log.note("queued removal"));
        m_clock.advance(QueuedKeychain::kAnswerTimeoutMs - 1);
        QVERIFY(log.answers.isEmpty());
        m_clock.advance(1);
        QCOMPARE(log.answers, QStringList({ "read:unavailable", "queued removal:unavailable" }));
        QVERIFY(!keychain.isAnswering());

        keychain.write(kService, "token", "u", &log.context, log.note("write"));
        QCOMPARE(log.answers.constLast(), QString("write:unavailable"));
        QCOMPARE(store->callCount(), 1);
        QCOMPARE(store->value(kService, "token"), std::optional<QString>("t"));

        if (lateAnswer != Answering::Holding) {
            store->setAnswering(lateAnswer);
            store->answerHeld();
        }
        QCOMPARE(keychain.isAnswering(), askedAgain);
        keychain.read(kService, "token", &log.context, log.note("read again"));
        QCOMPARE(
            log.answers.constLast(), askedAgain ? QString("read again:done=t") : QString("read again:unavailable"));
        QCOMPARE(store->callCount(), askedAgain ? 2 : 1);
    }

    void aStoreAnsweringAgainIsTold_data()
    {
        QTest::addColumn<Answering>("lateAnswer");
        QTest::addColumn<int>("told");
        QTest::newRow("answered late") << Answering::AtOnce << 1;
        QTest::newRow("refused late") << Answering::Refusing << 0;
        QTest::newRow("never answered") << Answering::Holding << 0;
    }

    // Those who asked to hear it are told, once, when a store given up on answers after all; not one whose
    // context is gone.
    void aStoreAnsweringAgainIsTold()
    {
        QFETCH(Answering, lateAnswer);
        QFETCH(int, told);
        const auto store = std::make_shared<MemoryKeychain>();
        store->setAnswering(Answering::Holding);
        QueuedKeychain keychain(store);
        QObject listener;
        int heard = 0;
        keychain.whenAnsweringAgain(&listener, [&heard] { ++heard; });
        auto* gone = new QObject;
        keychain.whenAnsweringAgain(gone, [] { QFAIL("a listener that is gone was told"); });
        delete gone;
        Log log;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        keychain.write(kService, "token", "t", &log.context, log.note("write"));
        m_clock.advance(QueuedKeychain::kAnswerTimeoutMs);
        QCOMPARE(heard, 0);
        if (lateAnswer != Answering::Holding) {
            store->setAnswering(lateAnswer);
            store->answerHeld();
        }
        QCOMPARE(heard, told);
        keychain.remove(kService, "token", &log.context, log.note("remove"));
        QCOMPARE(heard, told);
        QCOMPARE(log.answers.constLast(), told ? QString("remove:done") : QString("remove:unavailable"));
    }

    // A store that answers it cannot be used (locked, refused, absent) is not asked again in this run.
    void aStoreThatCannotBeUsedIsAskedOnce()
    {
        const auto store = std::make_shared<MemoryKeychain>();
        store->setAnswering(Answering::Refusing);
        QueuedKeychain keychain(store);
        Log log;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be used"));
        keychain.read(kService, "token", &log.context, log.note("read"));
        keychain.write(kService, "token", "t", &log.context, log.note("write"));
        keychain.remove(kService, "idx", &log.context, log.note("remove"));
        QCOMPARE(log.answers, QStringList({ "read:unavailable", "write:unavailable", "remove:unavailable" }));
        QCOMPARE(store->callCount(), 1);
    }

    // What a failed call was about is asked again rather than answered from memory.
    void aFailedCallForgetsItsEntry()
    {
        const auto store = std::make_shared<MemoryKeychain>();
        auto keychain = std::make_unique<QueuedKeychain>(store);
        Log log;
        keychain->write(kService, "token", "t", &log.context, log.note("write"));
        store->setAnswering(Answering::Holding);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer within"));
        keychain->write(kService, "token", "u", &log.context, log.note("write u"));
        m_clock.advance(QueuedKeychain::kAnswerTimeoutMs);
        store->setAnswering(Answering::AtOnce);
        store->answerHeld();
        QVERIFY(keychain->isAnswering());
        keychain->write(kService, "token", "t", &log.context, log.note("write t"));
        QCOMPARE(log.answers, QStringList({ "write:done", "write u:unavailable", "write t:done" }));
        QCOMPARE(store->value(kService, "token"), std::optional<QString>("t"));
        QCOMPARE(store->callCount(), 3);
    }

    void aRemovalWithoutPromptLeavesALockedStoreAlone_data()
    {
        QTest::addColumn<Answering>("answering");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("open") << Answering::AtOnce << "done" << true;
        QTest::newRow("locked, its prompt waiting") << Answering::Holding << "unavailable" << false;
        QTest::newRow("refusing") << Answering::Refusing << "unavailable" << false;
    }

    // A removal that may not raise a prompt is made only where the store is open; one it cannot make is answered
    // at once, holds nothing up, and does not stop the queue: the next call asks the store as usual.
    void aRemovalWithoutPromptLeavesALockedStoreAlone()
    {
        QFETCH(Answering, answering);
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        const auto store = std::make_shared<MemoryKeychain>();
        store->setValue(kService, "token", "t");
        store->setAnswering(answering);
        QueuedKeychain keychain(store);
        Log log;
        keychain.removeWithoutPrompt(kService, "token", &log.context, log.note("remove"));
        QCOMPARE(log.answers, QStringList({ "remove:" + answer }));
        QCOMPARE(store->value(kService, "token").has_value(), !removed);
        QCOMPARE(store->heldCount(), 0);
        QVERIFY(keychain.isAnswering());
    }

    // A removal without a prompt stuck behind another program's prompt is given up on after the answer timeout
    // without stopping the queue: the calls after it still reach the store, and its late answer changes nothing.
    void aRemovalWithoutPromptGivenUpLeavesTheStoreAnswering()
    {
        MemoryKeychain entries;
        entries.setValue(kService, "token", "t1");
        const auto store = std::make_shared<StuckRemovals>(entries);
        QueuedKeychain keychain(store);
        Log log;
        keychain.removeWithoutPrompt(kService, "token", &log.context, log.note("remove"));
        keychain.write(kService, "token", "t2", &log.context, log.note("write"));
        QVERIFY(log.answers.isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removal without a prompt did not answer"));
        m_clock.advance(QueuedKeychain::kAnswerTimeoutMs);
        QCOMPARE(log.answers, QStringList({ "remove:unavailable", "write:done" }));
        QVERIFY(keychain.isAnswering());

        store->answerStuck({ Outcome::Done, {} });
        keychain.read(kService, "token", &log.context, log.note("read"));
        QCOMPARE(log.answers.last(), QStringLiteral("read:done=t2"));
        QVERIFY(keychain.isAnswering());
    }

    // At exit a read is not waited for, whether it is in flight or queued: its answer has nobody left to use it.
    // A write is, with the reads ahead of it.
    void finishingWaitsForChangesOnly()
    {
        const auto store = std::make_shared<MemoryKeychain>();
        store->setAnswering(Answering::Holding);
        QueuedKeychain keychain(store);
        Log log;
        keychain.read(kService, "token", &log.context, log.note("read"));
        keychain.read(kService, "idx", &log.context, log.note("read idx"));
        QElapsedTimer waited;
        waited.start();
        keychain.finishPending(std::chrono::minutes(1));
        QVERIFY2(waited.elapsed() < 30000, "the drain waited for reads");
        QCOMPARE(keychain.pendingCount(), 2);
        QCOMPARE(keychain.pendingChangeCount(), 0);

        keychain.write(kService, "token", "t", &log.context, log.note("write"));
        QCOMPARE(keychain.pendingChangeCount(), 1);
        keychain.remove(kService, "idx", &log.context, log.note("remove"));
        QCOMPARE(keychain.pendingChangeCount(), 2);
    }

    // Answers from the store's own thread come on the queue's thread; none reaches a context that is gone, nor a
    // queue that is gone.
    void answersFromAnotherThreadComeOnTheQueuesThread()
    {
        Scheduler::setInstance(nullptr);
        const auto store = std::make_shared<ThreadedBackend>();
        auto keychain = std::make_unique<QueuedKeychain>(store);
        Log log;
        QThread* answeredOn = nullptr;
        keychain->read(kService, "a", &log.context, [&](const Keychain::Answer& answer) {
            answeredOn = QThread::currentThread();
            log.note("read")(answer);
        });
        auto* leaving = new QObject;
        keychain->write(kService, "a", "1", leaving, log.note("write"));
        delete leaving;
        keychain->remove(kService, "a", &log.context, log.note("remove"));
        QVERIFY(waitUntil([&log] { return log.answers.size() == 2; }));
        QCOMPARE(log.answers, QStringList({ "read:missing", "remove:done" }));
        QCOMPARE(answeredOn, QThread::currentThread());

        keychain->read(kService, "b", &log.context, log.note("read b"));
        keychain.reset();
        QTest::qWait(200);
        QCOMPARE(log.answers.size(), 2);
    }

    // At exit the event loop no longer runs: the calls in flight are still answered, and nothing else runs.
    void finishingDeliversTheLastAnswersOnly()
    {
        Scheduler::setInstance(nullptr);
        const auto store = std::make_shared<ThreadedBackend>();
        QueuedKeychain keychain(store);
        Log log;
        int other = 0;
        // Its posted call goes with it, so no later test's event loop runs it.
        QObject elsewhere;
        QMetaObject::invokeMethod(
            &elsewhere, [&other] { ++other; }, Qt::QueuedConnection);
        keychain.write(kService, "a", "1", &log.context, log.note("write"));
        keychain.write(kService, "b", "2", &log.context, log.note("write b"));
        keychain.finishPending(std::chrono::seconds(10));
        QCOMPARE(log.answers, QStringList({ "write:done", "write b:done" }));
        QCOMPARE(other, 0);
    }

    // At exit, with a write the store never answers: the drain waits for it without waking, after answers from
    // another thread went through the event loop, each taken before its posting had ended. The queue runs on a
    // thread of the test's own, whose event loop takes each answer at that moment; the manual clock, which the
    // main thread leaves alone meanwhile, holds the queue's time bound.
    void finishingWaitsWithoutSpinning()
    {
        constexpr int kAnswers = 20;
        int answered = 0;
        int wakeUps = -1;
        std::unique_ptr<QThread> queueThread(QThread::create([&answered, &wakeUps] {
            const auto store = std::make_shared<AnsweringThread>();
            QueuedKeychain keychain(store);
            Log log;
            for (int call = 0; call < kAnswers; ++call)
                keychain.write(kService, QString::number(call), "1", &log.context, log.note("write"));
            while (log.answers.size() < kAnswers)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            store->stopAnswering();
            keychain.write(kService, "held", "1", &log.context, log.note("held"));
            keychain.finishPending(std::chrono::milliseconds(400));
            answered = int(log.answers.size());
            wakeUps = keychain.drainWakeUps();
        }));
        queueThread->setEventDispatcher(new DeliveringBeforeThePosterGoesOn);
        queueThread->start();
        QVERIFY(queueThread->wait());
        QCOMPARE(answered, kAnswers);
        QCOMPARE(wakeUps, 0);
    }
};

QTEST_GUILESS_MAIN(TestQueuedKeychain)
#include "tst_queuedkeychain.moc"
