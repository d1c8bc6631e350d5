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

// A run that the watcher of the desktop's signals ends, as the test asks: the first signal's number, the second's
// (0 for none), and when they come: "early" (the first before the application object exists, the second, if any,
// right after it), "queued" (the second before the event loop took the first), "ending" (the second in the ending the
// first set off) or "exit" (the second after the event loop ended, where the program waits for the keychain). It exits
// with 0 when the first reached the ending and no second was asked, with 3 when it outlived the second signal, with 4
// when the first never reached the ending.
int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int first = QByteArray(argv[1]).toInt();
    const int second = QByteArray(argv[2]).toInt();
    const QByteArray when(argv[3]);
    TerminationSignals watcher;
    if (when == "early")
        std::raise(first);
    QCoreApplication app(argc, argv);
    watcher.watch([second, &when](int) {
        if (when == "ending")
            std::raise(second);
        QCoreApplication::quit();
    });
    QTimer::singleShot(kFirstSignalBoundMs, &app, [] { QCoreApplication::exit(4); });
    if (when != "early")
        std::raise(first);
    if ((when == "queued" || when == "early") && second != 0)
        std::raise(second);
    const int code = QCoreApplication::exec();
    if (code != 0)
        return code;
    if (second == 0)
        return 0;
    if (when == "exit")
        std::raise(second);
    return 3;
}
