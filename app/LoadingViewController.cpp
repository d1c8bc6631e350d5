#include "app/LoadingViewController.h"

#include "app/AppNotifications.h"
#include "app/Logging.h"
#include "app/PushMessages.h"
#include "app/SignInStore.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "platform/NotificationCenter.h"

namespace lantu {

namespace {

// The service has a notice for the passenger.
constexpr qint64 kNoticeStatus = 1;
constexpr qint64 kUnknownFailureCode = -6;

} // namespace

LoadingViewController::LoadingViewController(QObject* parent)
    : QObject(parent)
{
}

LoadingViewController::~LoadingViewController()
{
    CnNetworkEngine::sharedInstance()->clearDelegate(this);
}

// The stored session may still be on its way from the keychain; the check waits for it. A run signed out for now
// (a stored session left for the next start, or the passenger's own sign-in under way) leaves the screens as they
// are.
void LoadingViewController::autoLogin()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    if (!account->isLoaded()) {
        account->whenLoaded(this, [this] { autoLogin(); });
        return;
    }
    const QString uid = account->uid();
    if (CnHelper::isEmpty(uid)) {
        const bool forNow = SessionLife::isSignedOutForNow(account->sessionState());
        post(forNow ? AppNotifications::kStartSignedOut : AppNotifications::kLogout);
        return;
    }
    CnNetworkEngine::sharedInstance()->verifyTokenDelegate(uid, this);
}

// The passenger may have signed out, or another one signed in, while the check was on its way (a slow network
// takes the request's whole 30 s): its answer is not about the session there is now.
bool LoadingViewController::isAboutThisSession(const CnAPIRequest* check)
{
    if (CnNetworkEngine::isOfTheSessionNow(check))
        return true;
    qCInfo(lcApp) << "a session check answered after its session ended changes nothing";
    return false;
}

LoadingViewController::Failure LoadingViewController::failureOf(const Error& error)
{
    switch (ServiceError::kind(error)) {
    case ServiceError::Kind::NetworkTrouble:
        return Failure::NetworkTrouble;
    case ServiceError::Kind::RejectedSession:
        return Failure::RejectedSession;
    case ServiceError::Kind::FrozenAccount:
        return Failure::FrozenAccount;
    case ServiceError::Kind::Other:
        break;
    }
    const ServiceCommand cmd = ServiceError::replyCommand(error);
    if (cmd == ServiceCommand::VerifyToken || (cmd == ServiceCommand {} && error.code == kUnknownFailureCode))
        return Failure::RejectedSession;
    return Failure::Ignored;
}

void LoadingViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    const QVariant result = data.value(QStringLiteral("result"));
    if (commandOf(data) == ServiceCommand::VerifyToken && result.typeId() == QMetaType::QVariantMap
        && isAboutThisSession(tag))
        sessionChecked(result.toMap());
}

void LoadingViewController::sessionChecked(const QVariantMap& result)
{
    qCInfo(lcApp) << "stored session accepted";
    SignInStore::refreshSession(result);
    post(AppNotifications::kLoginOk);
    if (PushMessages::integerValue(result.value(QStringLiteral("status"))) == kNoticeStatus)
        post(AppNotifications::kAccountInfo, { { AppNotifications::kInfoKey, result.value(QStringLiteral("info")) } });
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    if (CnHelper::isEmpty(person.value_or(QVariantMap()).value(QStringLiteral("name"))))
        post(AppNotifications::kNameNotSet);
}

// On the phone the network toast went into this controller's view, which is never on screen; the first time,
// taking the view loaded it and its loading sent the check again. Here that one repeat is explicit.
void LoadingViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!isAboutThisSession(tag))
        return;
    switch (failureOf(error)) {
    case Failure::NetworkTrouble:
        qCInfo(lcApp) << "session check failed:" << error.description();
        if (!m_retried) {
            m_retried = true;
            autoLogin();
        }
        break;
    case Failure::RejectedSession:
        post(AppNotifications::kInvalidToken);
        break;
    case Failure::FrozenAccount:
        post(AppNotifications::kAccountFreeze);
        break;
    case Failure::Ignored:
        break;
    }
}

void LoadingViewController::post(const QString& name, const QVariantMap& userInfo)
{
    NotificationCenter::defaultCenter()->postNotificationName(name, this, userInfo);
}

} // namespace lantu
