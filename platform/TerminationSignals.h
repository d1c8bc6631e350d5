#pragma once

#include <QPointer>
#include <QtGlobal>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace lantu {

// The signals by which the desktop ends the app: SIGTERM (a logout, a service manager, `kill`), SIGHUP (its
// terminal closed) and SIGINT (Ctrl+C). The handler only writes the signal's number into a socket pair, so it can be
// installed before anything else of the process exists, the application object included: the first signal waits
// there until watch() has a socket notifier read it from the event loop of the thread that asked, which then calls
// `ending` with it, so the run can end as it ends when its window closes. A signal taken before the watching began
// is read when that loop first turns. From that first signal on, the three take their default action again: a second
// one ends the process at once, whatever the ending is still waiting for. A signal the process was started with
// ignored (nohup) stays ignored. One watcher at a time; the program's is made first in main and gives the signals
// back as they were when it goes. Made and destroyed on the main thread; the handler runs on whichever thread a signal
// reaches.
class TerminationSignals final
{
public:
    static constexpr std::array<int, 3> kSignals { SIGTERM, SIGINT, SIGHUP };

    TerminationSignals();
    ~TerminationSignals();
    Q_DISABLE_COPY_MOVE(TerminationSignals)

    // Hands the first signal, one already taken included, to `ending` from this thread's event loop. Needs the
    // application object; the notifier belongs to it and goes with it at the latest.
    void watch(std::function<void(int signal)> ending);

private:
    void install();
    void takeSignal();

    std::function<void(int)> m_ending;
    // The socket pair: the handler writes into the second, the notifier reads the first.
    int m_ends[2] = { -1, -1 };
    int m_pairError = 0;
    QPointer<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kSignals.size()> m_previous {};
};

} // namespace lantu
