#pragma once

#include "foundation/net/Asker.h"

#include <QVariant>
#include <QVariantMap>

namespace lantu {

struct Error;
class CnAPIRequest;
class CnNetworkEngine;

// What a caller of CnNetworkEngine answers. A caller is a QObject that also derives from this class (the
// compiler refuses any other, see Asker) and overrides the call-backs it wants; the others do nothing. All calls come
// on the main thread.
//
// A request issued with caller info (a non-empty userInfo) is answered only through the two call-backs
// that take userInfo, any other request only through the two without it: there is no fallback between
// them. The tag is the request object that the command operation returned; receivers dispatch a reply on
// its "cmd" and an error on ServiceError::replyCommand().
class CnNetworkEngineDelegate
{
public:
    virtual ~CnNetworkEngineDelegate() = default;

    // A reply with "code" 0; data is the whole reply ("cmd", "code", "result", "msg").
    virtual void cnNetworkEngineDataReceivedTagUserInfo(
        CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo)
    {
        Q_UNUSED(engine)
        Q_UNUSED(data)
        Q_UNUSED(tag)
        Q_UNUSED(userInfo)
    }
    // A failure, or a reply whose "code" is not 0 ("CnApiErr"); see ServiceError for the kinds.
    virtual void cnNetworkEngineErrorTagUserInfo(
        CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag, const QVariantMap& userInfo)
    {
        Q_UNUSED(engine)
        Q_UNUSED(error)
        Q_UNUSED(tag)
        Q_UNUSED(userInfo)
    }
    virtual void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
    {
        Q_UNUSED(engine)
        Q_UNUSED(data)
        Q_UNUSED(tag)
    }
    virtual void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
    {
        Q_UNUSED(engine)
        Q_UNUSED(error)
        Q_UNUSED(tag)
    }
    // The reverse-geocoding web service answered with status 200; result is its parsed JSON (nothing when
    // the body is not JSON). The engine argument is always null.
    virtual void cnNetworkEngineGdResultDataSuccess(CnNetworkEngine* engine, const QVariant& result)
    {
        Q_UNUSED(engine)
        Q_UNUSED(result)
    }
    // The reverse-geocoding request failed or got a status other than 200; both arguments are null.
    virtual void cnNetworkEngineGdResultDataFailed(CnNetworkEngine* engine, const QVariant& result)
    {
        Q_UNUSED(engine)
        Q_UNUSED(result)
    }

protected:
    CnNetworkEngineDelegate() = default;
};

// Whoever asked the service client for a command.
using EngineAsker = Asker<CnNetworkEngineDelegate>;

} // namespace lantu
