#include "app/SignedInSession.h"

#include "app/AddressMemory.h"
#include "app/AppNotifications.h"
#include "app/Logging.h"
#include "app/PassengerData.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/ReplyFailureRule.h"
#include "app/SignedInSessionDelegate.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

namespace lantu {

SignedInSession::SignedInSession(
    StoreOperations& store, PushSession& pushSession, PushedEvents& pushedEvents, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_pushSession(pushSession)
    , m_pushedEvents(pushedEvents)
{
    NotificationCenter::defaultCenter()->addObserver(
        this, CnLoginInfo::kPassengerChangedNotification, [this](const Notification& notification) {
            passengerChanged(notification.userInfo.value(CnLoginInfo::kSignedInKey).toString(),
                notification.userInfo.value(CnLoginInfo::kKeptKey).toString());
        });
}

SignedInSession::~SignedInSession()
{
    CnNetworkEngine::sharedInstance()->clearDelegate(this);
}

void SignedInSession::loginOk(bool newRegistUser)
{
    qCInfo(lcApp) << "signed in";
    m_signedIn = true;
    if (m_delegate)
        m_delegate->showHomeSignedIn(newRegistUser);
    m_pushSession.startTcpSocket();
    makeAssistantConversation();
    downloadAddresses();
}

// Every passenger has the assistant's conversation; a row that cannot be saved lives in memory for this run.
void SignedInSession::makeAssistantConversation()
{
    if (m_store.histroyItemForOrderId(HistroyList::kAssistantOrderId))
        return;
    const std::shared_ptr<HistroyList> row
        = m_store.addNewHistroyItemPassengerId(HistroyList::kAssistantOrderId, CnLoginInfo::instance()->uid());
    if (!row)
        return;
    const QString assistant = Localization::text("岚途小助手");
    row->setDriverid(HistroyList::kAssistantOrderId);
    row->setDrivermobile(ServiceSettings::hotline());
    row->setDrivername(assistant);
    row->setTaxino(assistant);
    row->setOrderdate(Scheduler::instance()->nowSeconds());
    row->setDriverlevel(kAssistantLevel);
    row->setDriverlevelup(kAssistantLevel);
    row->setIntegrity(kAssistantLevel);
    m_store.managedObjectContext()->save();
}

// Whoever the passenger is now, the address memory is theirs or nothing; home redraws what it holds.
void SignedInSession::passengerChanged(const QString& signedIn, const QString& kept)
{
    if (!m_addressMemory)
        return;
    if (PassengerData(*m_addressMemory).handOver(signedIn, kept) && m_delegate)
        m_delegate->refreshQuickCallTaxiView();
}

void SignedInSession::downloadAddresses()
{
    if (!m_addressMemory)
        return;
    if (m_addressMemory->needSynchronizeAddr())
        askFor(CnNetworkEngine::sharedInstance()->downloadMyFromTo(this));
    if (m_addressMemory->needSynchronizeQuickLocation())
        askFor(CnNetworkEngine::sharedInstance()->downloadQuickTaxi(this));
}

void SignedInSession::askFor(CnAPIRequest* request)
{
    if (!request)
        return;
    m_downloadsFor.insert(request, CnLoginInfo::instance()->uid());
    // A request that ends without an answer leaves no entry behind.
    connect(request, &QObject::destroyed, this, [this, request] { m_downloadsFor.remove(request); });
}

bool SignedInSession::isForThisPassenger(const CnAPIRequest* tag)
{
    const QString askedFor = m_downloadsFor.take(tag);
    if (askedFor == CnLoginInfo::instance()->uid())
        return true;
    qCInfo(lcApp) << "an address download for a passenger who has left is dropped";
    return false;
}

void SignedInSession::logOut()
{
    if (m_signedIn)
        qCInfo(lcApp) << "signing out";
    m_signedIn = false;
    const bool waitingScreenUp = m_delegate && m_delegate->screensOnTop().presentsWaitingNavigation();
    if (waitingScreenUp)
        keepWaitingOrder();
    if (m_delegate)
        m_delegate->showHomeSignedOut(waitingScreenUp);
    m_pushSession.stopTcpSocket();
    CnLoginInfo* account = CnLoginInfo::instance();
    account->reset();
    account->save();
    if (m_delegate)
        m_delegate->refreshQuickCallTaxiView();
    forgetPassenger();
}

void SignedInSession::startSignedOut()
{
    qCInfo(lcApp) << "starting signed out; the stored session stays for the next start";
    m_signedIn = false;
    if (m_delegate) {
        m_delegate->markHomeSignedOut();
        m_delegate->refreshQuickCallTaxiView();
    }
    forgetPassenger();
}

// The order on the waiting screen that no driver has taken is shown again after the next sign-in.
void SignedInSession::keepWaitingOrder()
{
    if (m_store.saveCurrentActiveOrder())
        m_pushSession.setCheckUnDealledOrder(true);
}

// Nothing the app held in memory for the passenger who leaves may reach the next one: parked acceptances,
// the order last accepted, the order on screen, and a kept order about to be shown again. The kept order
// itself is in the user defaults by now. The parked acceptances go first, so that none of them is handled
// when the re-presentation is called off.
void SignedInSession::forgetPassenger()
{
    m_pushedEvents.forgetPassenger();
    m_store.setWaitingForPresent(false);
    m_store.setCurrentActiveOrderId(QString());
}

void SignedInSession::loginFailed()
{
    logOut();
    showAlert("登录失败，请重试");
}

void SignedInSession::accountFreezed()
{
    logOut();
    showAlert("您的账号已被冻结，禁止登录");
}

void SignedInSession::invalidToken()
{
    Scheduler::instance()->singleShot(kInvalidTokenLogOutDelayMs, this, [this] { logOut(); });
    if (m_delegate && !m_delegate->isAlertUp())
        showAlert("您的账号已在其他地方登录，您将下线", true);
}

void SignedInSession::showAlert(const char* message, bool beforeSignOut)
{
    if (m_delegate) {
        m_delegate->showAlert({ .title = Localization::text("提示"),
            .message = Localization::text(message),
            .cancelButtonTitle = Localization::text("确定"),
            .outlivesSignOut = beforeSignOut });
    }
}

void SignedInSession::setUserNickName(const QString& name)
{
    CnLoginInfo* account = CnLoginInfo::instance();
    account->setTmpName(name);
    CnAPIRequest* request = CnNetworkEngine::sharedInstance()->setNameDelegate(name, this);
    if (!request)
        return;
    m_nickNameSenders.insert(request, account->uid());
    // A request that ends without an answer leaves no entry behind.
    connect(request, &QObject::destroyed, this, [this, request] { m_nickNameSenders.remove(request); });
}

void SignedInSession::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    const QVariant result = data.value(QStringLiteral("result"));
    switch (commandOf(data)) {
    case ServiceCommand::SetName:
        nickNameStored(m_nickNameSenders.take(tag));
        break;
    case ServiceCommand::DownloadMyFromTo:
        if (isForThisPassenger(tag))
            addressesDownloaded(result.toMap());
        break;
    case ServiceCommand::DownloadQuickTaxi:
        if (isForThisPassenger(tag))
            quickPlacesDownloaded(result);
        break;
    default:
        break;
    }
}

void SignedInSession::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    // The nickname's failures of every kind drop the waiting name, network trouble included.
    if (ServiceError::failedCommand(error) == ServiceCommand::SetName) {
        m_nickNameSenders.remove(tag);
        nickNameFailed(error);
        return;
    }
    if (ReplyFailureRule::handlingOf(error) == ReplyFailureRule::Handling::RejectedSession)
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, m_sender);
}

// A reply with no name pending still counts as a success: the stored name stays as it was. A reply that comes
// after its passenger signed out, or after another one signed in, confirms a name that is not the account's.
void SignedInSession::nickNameStored(const QString& senderUid)
{
    CnLoginInfo* account = CnLoginInfo::instance();
    if (account->uid() != senderUid) {
        account->setTmpName(QString());
        return;
    }
    if (!account->tmpName().isEmpty()) {
        QVariantMap person = account->personInfo().value_or(QVariantMap());
        person.insert(QStringLiteral("name"), account->tmpName());
        account->setPersonInfo(person);
    }
    account->setTmpName(QString());
    account->save();
    NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kNameSet, m_sender);
    if (m_delegate)
        m_delegate->showSharedToast(Localization::text("修改昵称成功"));
}

void SignedInSession::nickNameFailed(const Error& error)
{
    CnLoginInfo::instance()->setTmpName(QString());
    switch (ReplyFailureRule::handlingOf(error)) {
    case ReplyFailureRule::Handling::Silent:
        break;
    case ReplyFailureRule::Handling::RejectedSession:
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, m_sender);
        break;
    case ReplyFailureRule::Handling::ForCommand:
        if (m_delegate)
            m_delegate->showSharedToast(Localization::text("修改昵称失败"));
        break;
    }
}

void SignedInSession::addressesDownloaded(const QVariantMap& result)
{
    if (!m_addressMemory)
        return;
    m_addressMemory->setFromAddr(result.value(QStringLiteral("fromarray")));
    m_addressMemory->setToAddr(result.value(QStringLiteral("toarray")));
}

// Places that are no dictionary are as a malformed reply, of which nothing can be kept: the stored ones stay.
void SignedInSession::quickPlacesDownloaded(const QVariant& result)
{
    if (result.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcApp) << "downloaded quick-call places that are no dictionary left the stored ones";
        return;
    }
    if (m_addressMemory)
        m_addressMemory->saveLocationSelIndex(result.toMap(), -1);
    if (m_delegate)
        m_delegate->refreshQuickCallTaxiView();
}

} // namespace lantu
