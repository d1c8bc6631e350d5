#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <optional>

namespace lantu {

class CrashSaveDelegate;

// The crash capture of the process. Its first use installs a handler for uncaught C++ exceptions
// (std::set_terminate) and one for the fault signals. An uncaught exception becomes a crash record
// ("Callstack", "ExceptionName": the exception's demangled type, "ExceptionReason": what() of a
// std::exception) that goes to the delegate on the throwing thread, never by way of another thread; then
// the process ends as it would have. A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) records
// nothing, since only async-signal-safe calls are allowed there: its default action is put back and the
// signal raised again, so the faulting code never resumes. A broken pipe (SIGPIPE) only returns, so the
// write that caused it fails with an error. Created once and never destroyed; usable from any thread.
class CrashController final
{
public:
    static inline const QString kCallstack = QStringLiteral("Callstack");
    static inline const QString kExceptionName = QStringLiteral("ExceptionName");
    static inline const QString kExceptionReason = QStringLiteral("ExceptionReason");
    static constexpr int kMaxFrames = 128;

    static CrashController* sharedInstance();
    Q_DISABLE_COPY_MOVE(CrashController)

    CrashSaveDelegate* delegate() const { return m_delegate.load(); }
    // Held without ownership: whoever sets a delegate clears it before the delegate goes.
    void setDelegate(CrashSaveDelegate* delegate) { m_delegate.store(delegate); }

    // The calling thread's stack, innermost frame first, one symbolised line per frame.
    static QStringList callstackAsArray();
    // A record of the values given, which ends at the first missing one: without a name only the call
    // stack, with a name but no reason the call stack and the name.
    static QVariantMap crashRecord(
        const QStringList& callstack, const std::optional<QString>& name, const std::optional<QString>& reason);
    // Hands the record to the delegate, when one is set.
    void handleNSException(const QVariantMap& record);
    // Called for every caught signal; it keeps nothing.
    void handleSignal(int signal);

private:
    CrashController();
    void install();

    std::atomic<CrashSaveDelegate*> m_delegate { nullptr };
};

} // namespace lantu
