#pragma once

#include "foundation/net/PushCommand.h"

#include <QVariant>

namespace lantu {

// What the push session tells the one who acts on what the service pushes (the pushed events). Every
// operation is optional; all run on the main thread.
class PushSessionDelegate
{
public:
    virtual ~PushSessionDelegate() = default;

    // An event the service pushed with code 0, after its acknowledgement went out; result is its "result"
    // as it came, whatever its kind.
    virtual void pushSessionDidReceiveEvent(PushCommand cmd, const QVariant& result)
    {
        Q_UNUSED(cmd)
        Q_UNUSED(result)
    }
    // The first accepted authentication after a launch or a sign-in: a waiting order kept from before may be
    // shown again.
    virtual void checkUnHandledOrder() { }
    // The connection failed and the next attempt is scheduled: the state of the passenger's waiting orders
    // is asked for over HTTP, as an acceptance may have been pushed meanwhile.
    virtual void getOrderStatusByHttp() { }

protected:
    PushSessionDelegate() = default;
};

} // namespace lantu
