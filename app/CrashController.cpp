/*
 * Installs the process's crash handlers on first use and turns an uncaught exception into a record
 * for the delegate. onTerminate and onSignal reach the controller only through the file-level
 * globals, which install() fills before any handler can run.
 */
#include "app/CrashController.h"

#include "app/CrashSaveDelegate.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>

namespace lantu {

namespace {

// These get their default action back and are raised again; SIGPIPE is installed separately and
// only returns.
constexpr int kFatalSignals[] = { SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV };

std::terminate_handler g_previousTerminate = nullptr;
// Set by the first pass through onTerminate, so later passes skip straight to ending the process.
std::atomic_flag g_terminating = ATOMIC_FLAG_INIT;
// Atomic so the signal handler can read it without a lock.
std::atomic<CrashController*> g_instance { nullptr };

QString demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free; on failure status is non-zero and
    // the raw mangled name is used instead.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

QVariantMap recordOfCurrentException()
{
    std::optional<QString> name;
    std::optional<QString> reason;
    const std::exception_ptr current = std::current_exception();
    // No exception in flight gives a null type, and the record then holds only the call stack.
    if (const std::type_info* type = current ? abi::__cxa_current_exception_type() : nullptr) {
        name = demangled(type->name());
        try {
            // Rethrowing is the only way to reach what(); an exception not derived from
            // std::exception lands in the catch-all and the record gets a name but no reason.
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            reason = QString::fromUtf8(exception.what());
        } catch (...) {
        }
    }
    return CrashController::crashRecord(CrashController::callstackAsArray(), name, reason);
}

[[noreturn]] void onTerminate()
{
    // A second exception on the way out ends the process without a second record.
    if (!g_terminating.test_and_set())
        CrashController::sharedInstance()->handleNSException(recordOfCurrentException());
    // The earlier terminate handler still runs; std::abort ends the process if it returns.
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

extern "C" void onSignal(int signal)
{
    if (CrashController* instance = g_instance.load())
        instance->handleSignal(signal);
    if (signal == SIGPIPE)
        return;
    // The signal is blocked while its handler runs, so the raised copy arrives when the handler
    // returns and now takes the default action.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

CrashController::CrashController() = default;

CrashController* CrashController::sharedInstance()
{
    // A function-local static is made once even when several threads ask at the same time.
    static CrashController* instance = [] {
        auto* made = new CrashController;
        made->install();
        return made;
    }();
    return instance;
}

void CrashController::install()
{
    g_instance.store(this);
    struct sigaction action = {};
    // With sa_flags zero, sa_handler is the handler used and interrupted calls are not restarted.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    sigaction(SIGPIPE, &action, nullptr);
    g_previousTerminate = std::set_terminate(onTerminate);
}

QStringList CrashController::callstackAsArray()
{
    void* frames[kMaxFrames];
    // Stacks deeper than 128 frames are cut off; backtrace_symbols returns one block freed at
    // once, or null, which leaves the list empty.
    const int count = backtrace(frames, kMaxFrames);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines;
}

QVariantMap CrashController::crashRecord(
    const QStringList& callstack, const std::optional<QString>& name, const std::optional<QString>& reason)
{
    // Example: name "std::runtime_error" and no reason gives a record with "Callstack" and
    // "ExceptionName" only.
    QVariantMap record { { kCallstack, callstack } };
    if (!name)
        return record;
    record.insert(kExceptionName, *name);
    if (reason)
        record.insert(kExceptionReason, *reason);
    return record;
}

void CrashController::handleNSException(const QVariantMap& record)
{
    if (CrashSaveDelegate* receiver = delegate())
        receiver->onCrash(record);
}

void CrashController::handleSignal(int signal)
{
    Q_UNUSED(signal)
}

} // namespace lantu
