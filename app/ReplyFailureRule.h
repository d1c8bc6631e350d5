#pragma once

#include "platform/Error.h"

namespace lantu {

// What a failure of one of the application core's own requests (the update check, the crash record, the city
// switches, the nickname, the address downloads and the order-state poll) comes to before its command's own
// handling: network trouble is silent, a rejected session signs the passenger out, anything else goes to the
// command. The order-state poll carries the order's state in its reply code, so for it only a failure without
// a reply command (a transport or HTTP failure) counts as network trouble. Each component that asks applies
// it to its own requests; the wallet sign-in has rules of its own. Class operations only.
class ReplyFailureRule final
{
public:
    enum class Handling {
        Silent, // no details, or network trouble
        RejectedSession, // post VaRidoInvalidToken
        ForCommand, // the failed command's own handling, by the reply's "cmd"
    };

    static Handling handlingOf(const Error& error);

private:
    ReplyFailureRule() = delete;
};

} // namespace lantu
