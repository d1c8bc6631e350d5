#pragma once

#include <QtGlobal>

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace lantu {

// The signals by which the desktop ends the app: SIGTERM (a logout, a service manager, `kill`), SIGHUP (its
// terminal closed) and SIGINT (Ctrl+C). The first one is handed to the event loop of the thread that made the
// watcher, which then calls `ending` with it, so the run can end as it ends when its window closes: the handler
// only writes the signal's number into a socket pair, whose other end a socket notifier reads. From that first
// signal on, the three take their default action again: a second one ends the process at once, whatever the
// ending is still waiting for. A signal the process was started with ignored (nohup) stays ignored.
// One watcher at a time; the program's lives as long as its run, and gives the signals back as they were when it
// goes. Made and destroyed on the main thread; the handler runs on whichever thread a signal reaches.
class TerminationSignals final
{
public:
    static constexpr std::array<int, 3> kSignals { SIGTERM, SIGINT, SIGHUP };

    explicit TerminationSignals(std::function<void(int signal)> ending);
    ~TerminationSignals();
    Q_DISABLE_COPY_MOVE(TerminationSignals)

private:
    void install();
    void takeSignal();

    std::function<void(int)> m_ending;
    // The socket pair: the handler writes into the second, the notifier reads the first.
    int m_ends[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kSignals.size()> m_previous {};
};

} // namespace lantu
