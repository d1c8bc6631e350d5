#include "app/CrashController.h"
#include "app/CrashLog.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace lantu;

// A process that ends as the crash test asks, with its crash record going to the file named second:
// "worker" throws on a worker thread while the main thread waits for it (where writing the record on the
// main thread would hang), "int" throws something that is no std::exception, "fault" raises SIGSEGV (and
// says so should it ever go on), "pipe" writes into a pipe nobody reads (exit code 3 when the write failed
// and the process went on).
int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    CrashLog log(QString::fromLocal8Bit(argv[2]));
    CrashController::sharedInstance()->setDelegate(&log);
    if (mode == QLatin1String("worker")) {
        std::thread worker([] { throw std::runtime_error("boom on a worker"); });
        worker.join();
    } else if (mode == QLatin1String("int")) {
        throw 42;
    } else if (mode == QLatin1String("fault")) {
        std::raise(SIGSEGV);
        std::puts("resumed");
    } else if (mode == QLatin1String("pipe")) {
        int ends[2];
        if (pipe(ends) != 0)
            return 2;
        close(ends[0]);
        const bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
        return failed ? 3 : 4;
    }
    return 0;
}
