#include "platform/TerminationSignals.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include <csignal>

using namespace lantu;

namespace {

// How long the run waits for its first signal to reach the event loop before it gives up.
constexpr int kFirstSignalBoundMs = 30000;

} // namespace

// A run that the watcher of the desktop's signals ends, as the test asks: the first signal's number, the second's,
// and when the second comes: "queued" (before the event loop took the first), "ending" (in the ending the first
// set off) or "exit" (after the event loop ended, where the program waits for the keychain). It exits with 3 when it
// outlived the second signal, with 4 when the first never reached the ending.
int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    QCoreApplication app(argc, argv);
    const int first = QByteArray(argv[1]).toInt();
    const int second = QByteArray(argv[2]).toInt();
    const QByteArray when(argv[3]);
    TerminationSignals watcher([second, &when](int) {
        if (when == "ending")
            std::raise(second);
        QCoreApplication::quit();
    });
    QTimer::singleShot(kFirstSignalBoundMs, &app, [] { QCoreApplication::exit(4); });
    std::raise(first);
    if (when == "queued")
        std::raise(second);
    const int code = QCoreApplication::exec();
    if (code != 0)
        return code;
    if (when == "exit")
        std::raise(second);
    return 3;
}
