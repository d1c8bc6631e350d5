#include "platform/TerminationSignals.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace lantu {

namespace {

// The socket pair's end the handler writes into; -1 while no watcher is installed.
std::atomic<int> s_writeEnd { -1 };
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

// Only calls that are safe in a signal handler, and errno kept for the code the signal interrupted. The default
// actions come back before the write, so a signal that comes meanwhile (held until this returns) ends the process.
extern "C" void handleTerminationSignal(int signal)
{
    const int savedErrno = errno;
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (const int watched : TerminationSignals::kSignals) {
        struct sigaction current = {};
        if (sigaction(watched, nullptr, &current) == 0 && current.sa_handler == handleTerminationSignal)
            sigaction(watched, &byDefault, nullptr);
    }
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_writeEnd.load(), &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    install();
}

// The signals go back before the socket pair closes, so no handler writes into a closed or reused descriptor.
TerminationSignals::~TerminationSignals()
{
    delete m_notifier;
    if (m_ends[0] < 0)
        return;
    for (size_t index = 0; index < kSignals.size(); ++index)
        sigaction(kSignals[index], &m_previous[index], nullptr);
    s_writeEnd.store(-1);
    ::close(m_ends[0]);
    ::close(m_ends[1]);
}

// A signal written before the notifier existed leaves the pair readable, which the notifier reports as soon as the
// event loop polls it.
void TerminationSignals::watch(std::function<void(int signal)> ending)
{
    Q_ASSERT(QCoreApplication::instance() && !m_notifier);
    m_ending = std::move(ending);
    if (m_ends[0] < 0) {
        qCWarning(lcApplication) << "the desktop's signals end the app at once: no socket pair:"
                                 << strerror(m_pairError);
        return;
    }
    m_notifier = new QSocketNotifier(m_ends[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { takeSignal(); });
}

// Without a socket pair the signals keep their default action: they end the app at once. Nothing of Qt is used here:
// the application object may not exist yet, and the warning waits for it.
void TerminationSignals::install()
{
    Q_ASSERT(s_writeEnd.load() < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_ends) != 0) {
        m_pairError = errno;
        m_ends[0] = m_ends[1] = -1;
        return;
    }
    s_writeEnd.store(m_ends[1]);
    struct sigaction action = {};
    action.sa_handler = handleTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (size_t index = 0; index < kSignals.size(); ++index) {
        sigaction(kSignals[index], nullptr, &m_previous[index]);
        if (m_previous[index].sa_handler != SIG_IGN)
            sigaction(kSignals[index], &action, nullptr);
    }
}

// Only the first signal is written; any later one ends the process before it could be.
void TerminationSignals::takeSignal()
{
    unsigned char signal = 0;
    if (::read(m_ends[0], &signal, 1) != 1)
        return;
    m_notifier->setEnabled(false);
    qCInfo(lcApplication).noquote() << "ending the run on SIG" + QString::fromLatin1(sigabbrev_np(signal));
    m_ending(signal);
}

} // namespace lantu
