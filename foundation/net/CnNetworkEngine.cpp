/*
 * Keeps each issued request, stamped with its asker, user info and session, until its outcome
 * arrives, and then turns that outcome into the asker's call-back. The issue methods build a
 * request through CnAPIHelper with the engine as its receiver and register it with track(). When
 * the request reports, takeAsker() takes it off the list. A success whose "code" is nonzero
 * becomes an API error, and every error passes through failureOf() before delivery. A nonempty
 * user info selects the UserInfo variant of each call-back. The shared instance lives in a
 * function-local InstanceSlot.
 */
#include "foundation/net/CnNetworkEngine.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/Logging.h"
#include "foundation/net/CnAPIHelper.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "foundation/net/ServiceError.h"
#include "platform/InstanceSlot.h"

namespace lantu {

namespace {

InstanceSlot<CnNetworkEngine>& slot()
{
    static InstanceSlot<CnNetworkEngine> instance(SharedServices::Tier::Connection);
    return instance;
}

} // namespace

CnNetworkEngine::CnNetworkEngine() = default;

CnNetworkEngine::~CnNetworkEngine()
{
    // The list is copied and cleared before cancelling, so nothing reached during cancel() can see
    // the list or change it while it is being walked. Requests that are cancelled deliver no
    // outcome.
    const QList<QPointer<CnAPIRequest>> pending = m_requestArray;
    m_requestArray.clear();
    for (const QPointer<CnAPIRequest>& request : pending) {
        if (request)
            request->cancel();
    }
}

CnNetworkEngine* CnNetworkEngine::sharedInstance()
{
    return slot().get();
}

void CnNetworkEngine::setSharedInstance(CnNetworkEngine* engine)
{
    slot().set(engine);
}

CnAPIRequest* CnNetworkEngine::track(CnAPIRequest* request, EngineAsker asker, const QVariantMap& info)
{
    request->setUserInfo(info);
    request->setTargetDelegate(asker);
    // The session serial is recorded at issue time, and failureOf() later compares it with the
    // current one.
    request->setSession(CnLoginInfo::instance()->sessionSerial());
    // Entries are QPointers, so a request that is deleted without an outcome turns null in the
    // list rather than dangling.
    m_requestArray.append(request);
    return request;
}

CnAPIRequest* CnNetworkEngine::issueUserCommandParamDelegate(
    ServiceCommand cmd, const std::optional<QVariantMap>& param, EngineAsker asker)
{
    return track(CnAPIHelper::apiCommonUserRequestParameterTarget(cmd, param, this), asker, {});
}

CnAPIRequest* CnNetworkEngine::issueUserCommandParamDelegateWithInfo(
    ServiceCommand cmd, const std::optional<QVariantMap>& param, EngineAsker asker, const QVariantMap& info)
{
    return track(CnAPIHelper::apiCommonUserRequestParameterTarget(cmd, param, this), asker, info);
}

CnAPIRequest* CnNetworkEngine::issuePublicCommandParamDelegate(
    ServiceCommand cmd, const std::optional<QVariantMap>& param, EngineAsker asker)
{
    return track(CnAPIHelper::apiCommonPublicRequestParameterTarget(cmd, param, this), asker, {});
}

CnAPIRequest* CnNetworkEngine::issueMessageCommandParamFileDelegate(
    ServiceCommand cmd, const QVariantMap& param, const QString& file, EngineAsker asker)
{
    return track(CnAPIHelper::apiFormMessageRequestParameterFileTarget(cmd, param, file, this), asker, {});
}

CnAPIRequest* CnNetworkEngine::issueMessageCommandParamFileDelegateWithInfo(
    ServiceCommand cmd, const QVariantMap& param, const QString& file, EngineAsker asker, const QVariantMap& info)
{
    return track(CnAPIHelper::apiFormMessageRequestParameterFileTarget(cmd, param, file, this), asker, info);
}

void CnNetworkEngine::clearDelegate(const QObject* asker)
{
    for (const QPointer<CnAPIRequest>& request : std::as_const(m_requestArray)) {
        if (request && request->targetDelegate().isObject(asker))
            request->setTargetDelegate(nullptr);
    }
}

QList<CnAPIRequest*> CnNetworkEngine::requestArray() const
{
    QList<CnAPIRequest*> pending;
    for (const QPointer<CnAPIRequest>& request : m_requestArray) {
        if (request)
            pending.append(request.data());
    }
    return pending;
}

CnNetworkEngineDelegate* CnNetworkEngine::takeAsker(CnAPIRequest* request)
{
    // A request that was never tracked, or whose outcome has already been taken, is not in the
    // list, so a second or stray outcome is dropped.
    if (!m_requestArray.removeOne(request))
        return nullptr;
    return request->targetDelegate().delegate();
}

void CnNetworkEngine::cnAPIRequestDidSuccess(CnAPIRequest* request, const QVariantMap& reply)
{
    CnNetworkEngineDelegate* asker = takeAsker(request);
    if (!asker)
        return;
    // A missing "code" reads as 0 and counts as success. A reply such as {"code":3} becomes an API
    // error, even though HTTP and JSON parsing both succeeded.
    if (reply.value(QStringLiteral("code")).toLongLong() != 0) {
        deliverError(asker, ServiceError::apiError(reply), request);
        return;
    }
    // Because only emptiness decides the variant, an empty info passed to a WithInfo issue behaves
    // the same as no info.
    if (request->userInfo().isEmpty())
        asker->cnNetworkEngineDataReceivedTag(this, reply, request);
    else
        asker->cnNetworkEngineDataReceivedTagUserInfo(this, reply, request, request->userInfo());
}

void CnNetworkEngine::cnAPIRequestDidFail(CnAPIRequest* request, const Error& error)
{
    if (CnNetworkEngineDelegate* asker = takeAsker(request))
        deliverError(asker, error, request);
}

void CnNetworkEngine::deliverError(CnNetworkEngineDelegate* asker, const Error& error, CnAPIRequest* request)
{
    const Error failure = failureOf(error, *request);
    if (request->userInfo().isEmpty())
        asker->cnNetworkEngineErrorTag(this, failure, request);
    else
        asker->cnNetworkEngineErrorTagUserInfo(this, failure, request, request->userInfo());
}

bool CnNetworkEngine::isOfTheSessionNow(const CnAPIRequest* request)
{
    return !request || request->session() == CnLoginInfo::instance()->sessionSerial();
}

// A refusal of the session (rejected, or its account frozen) that comes once the session the request was asked in has
// ended (a sign-out, another passenger's sign-in) speaks of a session that is gone: it is that request's failure
// alone, as a cancelled one, and signs nobody out.
Error CnNetworkEngine::failureOf(const Error& error, const CnAPIRequest& request)
{
    const ServiceError::Kind kind = ServiceError::kind(error);
    const bool refusesTheSession
        = kind == ServiceError::Kind::RejectedSession || kind == ServiceError::Kind::FrozenAccount;
    // For example, a request stamped with serial 4 whose RejectedSession error arrives after a
    // sign-in has moved the serial to 5 is delivered as RequestCancelled. The same error with the
    // serial still at 4 passes through unchanged.
    if (!refusesTheSession || isOfTheSessionNow(&request))
        return error;
    qCInfo(lcAccount) << "a refusal of a session that has ended is taken for a cancelled request";
    return ServiceError::transportError(ServiceError::TransportCode::RequestCancelled, request.requestCmd(),
        QStringLiteral("the session it was asked in has ended"));
}

QVariantMap CnNetworkEngine::checkDestinationCoodinate(const QVariantMap& dict)
{
    const QString tlat = QStringLiteral("tlat");
    const QString tlng = QStringLiteral("tlng");
    // A dictionary with neither key is returned as it is.
    if (!dict.contains(tlat) && !dict.contains(tlng))
        return dict;
    QVariantMap checked = dict;
    // Negative values are below 1 too. {"tlat":0.5} loses tlat, because the missing tlng counts as
    // 0. {"tlat":0,"tlng":120.1} keeps both keys.
    if (dict.value(tlat).toDouble() < 1 && dict.value(tlng).toDouble() < 1) {
        checked.remove(tlat);
        checked.remove(tlng);
    }
    return checked;
}

} // namespace lantu
