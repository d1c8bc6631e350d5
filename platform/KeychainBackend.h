#pragma once

#include "platform/Keychain.h"

#include <functional>

namespace lantu {

// What keeps the keychain's entries behind a QueuedKeychain, which hands it one call at a time. run() starts
// the call and returns; the call's answer comes once through `answer`, from any thread, possibly inside run().
// An answer may come after the queue stopped waiting for it, so `answer` is all a call may hold on to.
class KeychainBackend
{
public:
    enum class Call {
        Read,
        Write,
        Remove,
        RemoveWithoutPrompt, // only where no prompt is needed; "unavailable" otherwise
    };
    struct Request
    {
        Call call = Call::Read;
        QString service;
        QString account;
        QString value; // written
    };
    using Answerer = std::function<void(const Keychain::Answer&)>;

    virtual ~KeychainBackend() = default;

    virtual void run(const Request& request, Answerer answer) = 0;
};

} // namespace lantu
