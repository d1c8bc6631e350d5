#pragma once

#include "foundation/net/Asker.h"

#include <QVariantMap>

namespace lantu {

struct Error;
class CnAPIRequest;

// Receives the outcome of a CnAPIRequest: either the parsed reply or an error, once, on the main thread.
// Both operations are optional; a receiver that does not override one gets nothing for that outcome.
// Implemented by CnNetworkEngine.
class CnAPIRequestDelegate
{
public:
    virtual ~CnAPIRequestDelegate() = default;

    // HTTP status 200 with a JSON object as body.
    virtual void cnAPIRequestDidSuccess(CnAPIRequest* request, const QVariantMap& reply)
    {
        Q_UNUSED(request)
        Q_UNUSED(reply)
    }
    // A transport failure, an HTTP status other than 200, or a body that is not a JSON object
    // (see ServiceError for the domains).
    virtual void cnAPIRequestDidFail(CnAPIRequest* request, const Error& error)
    {
        Q_UNUSED(request)
        Q_UNUSED(error)
    }

protected:
    CnAPIRequestDelegate() = default;
};

// The receiver of a request's outcome.
using RequestReceiver = Asker<CnAPIRequestDelegate>;

} // namespace lantu
