#include "platform/TerminationSignals.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lantu;

namespace {

using Handler = void (*)(int);

Handler disposition(int signal)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// A handler of the test's own, which the watcher must give back. (QtTest has its own for the three signals too.)
extern "C" void ownHandler(int) { }

} // namespace

// The watcher of the desktop's signals to end (SIGTERM, SIGINT, SIGHUP): the first one reaches the ending from the
// event loop; a second one while the run ends ends the process; the signals go back as they were.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

    // Runs termination_child with the signals and their moment; answers its wait status.
    static int runChild(int first, int second, QByteArray when)
    {
        QByteArray program(LANTU_TERMINATION_CHILD);
        QByteArray firstText = QByteArray::number(first);
        QByteArray secondText = QByteArray::number(second);
        char* arguments[] = { program.data(), firstText.data(), secondText.data(), when.data(), nullptr };
        pid_t child = 0;
        if (posix_spawn(&child, program.constData(), nullptr, nullptr, arguments, environ) != 0)
            return -1;
        int status = 0;
        return waitpid(child, &status, 0) == child ? status : -1;
    }

private Q_SLOTS:
    // The signal's handler only hands it on: the ending runs later, from this thread's event loop, with the signal's
    // number.
    void aSignalReachesTheEndingFromTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalReachesTheEndingFromTheEventLoop()
    {
        QFETCH(int, signal);
        QList<int> endings;
        QThread* endedOn = nullptr;
        const Handler before = disposition(signal);
        TerminationSignals watcher;
        watcher.watch([&](int received) {
            endings << received;
            endedOn = QThread::currentThread();
        });
        QVERIFY2(disposition(signal) != before, "the signal is not watched");
        QCOMPARE(std::raise(signal), 0);
        QVERIFY2(endings.isEmpty(), "the ending ran inside the signal's handler");
        QTRY_COMPARE(endings, QList<int> { signal });
        QCOMPARE(endedOn, QThread::currentThread());
    }

    // A second signal while the run ends ends the process at once, by that signal: one that comes before the event
    // loop took the first, one in the ending the first set off, and one after the event loop ended, where the
    // program waits for the keychain. Each in a process of its own (termination_child).
    void aSecondSignalWhileEndingEndsAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QByteArray>("when");
        QTest::newRow("TERM, TERM before the loop took the first") << SIGTERM << SIGTERM << QByteArray("queued");
        QTest::newRow("HUP, INT before the loop took the first") << SIGHUP << SIGINT << QByteArray("queued");
        QTest::newRow("TERM, TERM in the ending") << SIGTERM << SIGTERM << QByteArray("ending");
        QTest::newRow("INT, TERM in the ending") << SIGINT << SIGTERM << QByteArray("ending");
        QTest::newRow("TERM, HUP in the exit's wait") << SIGTERM << SIGHUP << QByteArray("exit");
        QTest::newRow("TERM before the application object, INT before the loop took it")
            << SIGTERM << SIGINT << QByteArray("early");
    }

    void aSecondSignalWhileEndingEndsAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QByteArray, when);
        const int status = runChild(first, second, when);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit code %1").arg(WEXITSTATUS(status))));
        QCOMPARE(WTERMSIG(status), second);
    }

    // The handler is there before the application object: a signal taken before it exists waits, and reaches the
    // ending once the event loop first turns.
    void aSignalBeforeTheApplicationObjectReachesTheEnding()
    {
        const int status = runChild(SIGTERM, 0, "early");
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A handler that was there before the watcher is there again when it goes, and a signal the process was started
    // with ignored (nohup) stays ignored, also while the run ends.
    void theSignalsGoBackAsTheyWere()
    {
        const Handler testsOwn = std::signal(SIGTERM, ownHandler);
        const Handler hangUp = std::signal(SIGHUP, SIG_IGN);
        const auto back = qScopeGuard([testsOwn, hangUp] {
            std::signal(SIGTERM, testsOwn);
            std::signal(SIGHUP, hangUp);
        });
        const Handler interrupt = disposition(SIGINT);
        {
            int endings = 0;
            TerminationSignals watcher;
            watcher.watch([&endings](int) { ++endings; });
            QVERIFY(disposition(SIGTERM) != ownHandler);
            QVERIFY(disposition(SIGINT) != interrupt);
            QVERIFY(disposition(SIGHUP) == SIG_IGN);
            QCOMPARE(std::raise(SIGINT), 0);
            QTRY_COMPARE(endings, 1);
            QVERIFY(disposition(SIGHUP) == SIG_IGN);
        }
        QVERIFY(disposition(SIGTERM) == ownHandler);
        QVERIFY(disposition(SIGINT) == interrupt);
        QVERIFY(disposition(SIGHUP) == SIG_IGN);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
