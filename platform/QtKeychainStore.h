#pragma once

#include "platform/KeychainBackend.h"

namespace lantu {

// The keychain's entries in the desktop's Secret Service, through QtKeychain, for a QueuedKeychain. Each call runs
// as a QtKeychain job on the keychain's own thread (KeychainThread) and answers from there; nothing runs on the
// caller's thread. A job waiting on a prompt the user leaves open may never answer: the queue stops waiting for it,
// and the job lives on until it ends.
//
// QtKeychain's answers are checked where they can mislead: a read that finds nothing, and a removal, are held
// against the Secret Service's own search (SecretServiceItems), so an entry kept in a locked keyring is never
// reported missing or removed. A removal of an entry that no item holds asks QtKeychain nothing.
class QtKeychainStore final : public KeychainBackend
{
public:
    void run(const Request& request, Answerer answer) override;
};

} // namespace lantu
