// The start-up: the order of its steps is the order in which the app comes up.

#include "app/AppDelegate.h"

#include "app/AppNotifications.h"
#include "app/CnMsgSendCenter.h"
#include "app/CrashController.h"
#include "app/GuidesViewController.h"
#include "app/HomeScreen.h"
#include "app/LoadingViewController.h"
#include "app/MessageRinger.h"
#include "app/NewLoginViewController.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/RideServices.h"
#include "app/StatusBarWindow.h"
#include "app/StoreOperations.h"
#include "app/UrlCallbackRoute.h"
#include "app/WalletWebSignIn.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"
#include "platform/MessengerClient.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/ShareKit.h"
#include "platform/WalletClient.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

namespace lantu {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(Application* application, const QVariantMap& options)
{
    Q_UNUSED(options)
    initThirdPart();
    m_msgSendCenter = new CnMsgSendCenter(this);
    m_storeOperations->managedObjectContext();
    m_versionString.clear();
    m_versionDescription.clear();
    m_versionUrl.clear();
    CnLoginInfo::instance()->load();
    m_rideServices->convertFromLocation();
    m_pushSession->setCheckUnDealledOrder(true);
    application->setApplicationIconBadgeNumber(0);
    application->registerForRemoteNotificationTypes(
        RemoteNotifications::TypeBadge | RemoteNotifications::TypeSound | RemoteNotifications::TypeAlert);
    m_pushSession->setCustomBeatInterval(PushSession::kLaunchBeatIntervalSeconds);
    CrashController::sharedInstance()->setDelegate(this);
    sendCrashLog();
    initSoundResource();
    Analytics::instance()->startWithAppkeyChannelId(
        AppSettings::value(kAnalyticsKeyKey, QStringLiteral(LANTU_ANALYTICS_KEY)), kAnalyticsChannel);
    Analytics::instance()->setCrashReportEnabled(true);
    chooseFirstScreen();
    if (CnHelper::getDeviceSystemVersion() >= 7)
        application->setStatusBarStyleAnimated(Application::StatusBarStyle::LightContent, true);
    m_pushedEvents->setLastAcceptedDateOrder(nullptr);
    CnNetworkEngine::sharedInstance()->getCityConfig(this);
    return true;
}

QString AppDelegate::shareKitKey()
{
    return AppSettings::value(kShareKeyKey, QStringLiteral(LANTU_SHARE_KEY));
}

// The wallet's payments go through the same gateway as its web sign-in. The stand-in runs inside the app,
// so its return is the payment client's own; a URL handed over from outside keeps no source and stays
// refused for the wallet's schemes.
void AppDelegate::initWallet()
{
    WalletClient* wallet = WalletClient::instance();
    const QString gateway = WalletWebSignIn::gatewayBase();
    wallet->setGateway(gateway.isEmpty() ? QUrl() : QUrl(gateway + QStringLiteral("pay.do")));
    wallet->setReturnHandler([](const QString& url) {
        if (Application* application = Application::sharedApplication())
            application->openUrlFromApplication(url, UrlCallbackRoute::kPaymentApp);
    });
}

void AppDelegate::initThirdPart()
{
    ShareKit::instance()->setAppKey(AppSettings::value(kShareKeyKey, QStringLiteral(LANTU_SHARE_KEY)));
    MessengerClient::instance()->registerApp(AppSettings::value(kMessengerIdKey, QStringLiteral(LANTU_MESSENGER_ID)));
    initWallet();
    m_window = std::make_unique<Window>();
    m_window->setWindowTitle(Localization::text("岚途打车"));
    registerNotifications();
}

void AppDelegate::registerNotifications()
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    center->addObserver(this, AppNotifications::kLoginOk, [this](const Notification& n) { loginOk(&n); });
    center->addObserver(this, AppNotifications::kLogout, [this](const Notification&) { logOut(); });
    center->addObserver(this, AppNotifications::kStartSignedOut, [this](const Notification&) { startSignedOut(); });
    center->addObserver(this, CnLoginInfo::kSignedInWithStoredSessionNotification,
        [this](const Notification& n) { signInWithStoredSession(n.userInfo.value(CnLoginInfo::kLateKey).toBool()); });
    center->addObserver(this, CnLoginInfo::kSessionUnreadNotification,
        [this](const Notification& n) { tellPassenger(n.name, kSessionUnreadText); });
    center->addObserver(this, CnLoginInfo::kSessionNotKeptNotification,
        [this](const Notification& n) { tellPassenger(n.name, kSessionNotKeptText); });
    center->addObserver(this, CnLoginInfo::kSessionKeptAfterAllNotification,
        [this](const Notification& n) { tellPassenger(n.name, kSessionKeptAfterAllText); });
    center->addObserver(this, CnLoginInfo::kEarlierSessionNotKeptNotification,
        [this](const Notification& n) { tellPassenger(n.name, kEarlierSessionNotKeptText); });
    center->addObserver(this, AppNotifications::kAutoLoginFailed, [this](const Notification&) { loginFailed(); });
    center->addObserver(this, AppNotifications::kAccountFreeze, [this](const Notification&) { accountFreezed(); });
    center->addObserver(this, AppNotifications::kInvalidToken, [this](const Notification&) { invalidToken(); });
    center->addObserver(this, AppNotifications::kOrderExpired, [this](const Notification&) { orderDidExpired(); });
    center->addObserver(this, AppNotifications::kOrderCanceled, [this](const Notification&) { orderDidCanceled(); });
    center->addObserver(this, AppNotifications::kOrderFinished, [this](const Notification&) { orderDidFinished(); });
    center->addObserver(this, AppNotifications::kOrderHang, [this](const Notification&) { onDateOrderHang(); });
}

void AppDelegate::initSoundResource()
{
    SystemSound* sound = SystemSound::instance();
    m_msgInId = sound->createSystemSoundId(QStringLiteral(":/sounds/msg_in.wav"));
    m_orderAcceptId = sound->createSystemSoundId(QStringLiteral(":/sounds/order_accepted.wav"));
    m_driverNearById = sound->createSystemSoundId(QStringLiteral(":/sounds/taxi_nearby.wav"));
    m_messageRinger->setMsgInId(m_msgInId);
    m_pushedEvents->setOrderAcceptId(m_orderAcceptId);
    m_pushedEvents->setDriverNearById(m_driverNearById);
}

// The guide of this version when it has not been closed, otherwise the home screen signed in, with the
// silent sign-in behind it; the banner over either.
void AppDelegate::chooseFirstScreen()
{
    const bool guide = CnHelper::needShowGuides();
    if (guide) {
        makeRoot(new GuidesViewController);
    } else {
        buildHomeNavigation();
        makeRoot(m_rootNaviViewController);
    }
    m_customWindow = new StatusBarWindow(StatusBarWindow::kFrame, m_window.get());
    m_customWindow->show();
    m_window->makeKeyAndVisible();
    if (guide)
        return;
    setHomeLoggedIn(true);
    startSilentSignIn();
}

void AppDelegate::gotoRootView()
{
    QPointer<NavigationController> dropped = m_rootNaviViewController;
    buildHomeNavigation();
    setHomeLoggedIn(true);
    makeRoot(m_rootNaviViewController);
    if (dropped)
        dropped->deleteLater();
    startSilentSignIn();
}

void AppDelegate::gotoHomeView()
{
    jumpHome(Presented::DismissedAfter);
}

// The account state's notices may come while the app starts, before the first screen is in the window, which would
// then cover them: they show once the current event is done. Each waits for its turn in the window's toasts rather
// than replace another before it was seen, and the account state learns when the passenger has been shown it.
void AppDelegate::tellPassenger(const QString& notification, const char* text)
{
    Scheduler::instance()->singleShot(0, this, [this, notification, text] {
        CnToastView* toast = CnToastView::toastInViewWithText(m_window.get(), Localization::text(text));
        connect(toast, &CnToastView::shown, this, [notification] {
            if (CnLoginInfo* account = CnLoginInfo::instance())
                account->noticeShown(notification);
        });
    });
}

// The passenger is signed in with the stored session: home shows them and their places, and a sign-in that home led
// to while the session was on its way closes (one where the passenger's own sign-in was under way held the session
// until it ended without signing in). A session taken only after this run had started signed out (the keyring
// unlocked late, or the passenger's sign-in given up) gets the start's silent sign-in too, unless the guide is
// still up: its end starts one.
void AppDelegate::signInWithStoredSession(bool late)
{
    closeSignInOpenedMeanwhile();
    setHomeLoggedIn(true);
    refreshQuickCallTaxiView();
    if (late && !isGuideShown())
        startSilentSignIn();
}

void AppDelegate::closeSignInOpenedMeanwhile()
{
    if (!m_rootNaviViewController)
        return;
    const auto* presented = qobject_cast<NavigationController*>(m_rootNaviViewController->presentedViewController());
    if (presented && qobject_cast<NewLoginViewController*>(presented->viewControllers().value(0)))
        m_rootNaviViewController->dismissViewControllerAnimatedCompletion(true);
}

// A home screen made before the keychain gave the stored session learns of the passenger once it has.
void AppDelegate::startSilentSignIn()
{
    if (m_loadingVC)
        m_loadingVC->deleteLater();
    m_loadingVC = new LoadingViewController(this);
    CnLoginInfo* account = CnLoginInfo::instance();
    if (!account->isLoaded()) {
        account->whenLoaded(m_loadingVC, [this] {
            if (CnLoginInfo::instance()->isSignedIn())
                setHomeLoggedIn(true);
        });
    }
    m_loadingVC->autoLogin();
}

} // namespace lantu
