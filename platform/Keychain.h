#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace lantu {

// Secret storage by service and account, as the phone's keychain held it, over a store that may answer late or
// not at all (a locked keyring waiting on a prompt the user leaves open). No call waits: each is answered once,
// in the order the calls were made, on the main thread, and not at all when its context object is gone by then.
// An answer already known when the call is made (the store has stopped answering, or it holds the value being
// written) may come inside the call, so a caller must work with either order.
//
// Only a store that answered can tell that an entry is missing: "unavailable" (locked, refused, absent, too
// slow) never reads as "missing". Production keeps the entries in the desktop's Secret Service (a QueuedKeychain
// over QtKeychainStore); tests put a MemoryKeychain behind the queue.
class Keychain
{
public:
    enum class Outcome {
        Done, // read (with its value), written, or removed
        Missing, // no such entry
        Unavailable, // the store could not be asked or did not answer; nothing is known
    };
    struct Answer
    {
        Outcome outcome = Outcome::Unavailable;
        QString value;
    };
    using Reply = std::function<void(const Answer&)>;

    virtual ~Keychain() = default;

    virtual void read(const QString& service, const QString& account, QObject* context, Reply reply) = 0;
    virtual void write(const QString& service, const QString& account, const QString& value, QObject* context = nullptr,
        Reply reply = {})
        = 0;
    virtual void remove(const QString& service, const QString& account, QObject* context = nullptr, Reply reply = {})
        = 0;
    // A removal only where the store can make it without asking the user (its collection is unlocked): otherwise
    // it is answered "unavailable", raises no prompt, and the store is still asked as before.
    virtual void removeWithoutPrompt(
        const QString& service, const QString& account, QObject* context = nullptr, Reply reply = {})
        = 0;
    // Runs `then` each time the store answers again after it had stopped answering (a keyring unlocked after the
    // calls waiting on its prompt were given up on), until `context` is gone.
    virtual void whenAnsweringAgain(QObject* context, std::function<void()> then) = 0;
    // At exit: waits at most `bound` for the writes and removals still in flight and delivers their answers, so
    // what was stored just before the window closed is kept. A read is not waited for: nobody is left to use it.
    virtual void finishPending(std::chrono::milliseconds bound) = 0;

    static Keychain* instance();
    static void setInstance(Keychain* keychain);
};

} // namespace lantu
