#pragma once

#include "app/Coordinate.h"
#include "app/CrashLog.h"
#include "app/CrashSaveDelegate.h"
#include "app/PushedEventsDelegate.h"
#include "app/SignedInSessionDelegate.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "platform/BackgroundTasks.h"
#include "platform/MessengerClientDelegate.h"
#include "platform/SystemSound.h"
#include "platform/views/AlertView.h"
#include "platform/views/ApplicationDelegate.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace lantu {

class AppLifecycle;
class CnMsgSendCenter;
class HistroyList;
class HomeScreen;
class LoadingViewController;
class MediaDownloads;
class MessageRinger;
class NavigationController;
class PushSession;
class PushedEvents;
class RideServices;
class SignedInSession;
class StatusBarWindow;
class StoreOperations;
class TripServices;
class ViewController;
class Window;
struct Notification;

// The app's one app-wide object, the phone's application delegate: it starts the app (the first-run guide
// on the first start of a version, otherwise the home screen and the silent sign-in), answers the life-cycle
// call-backs, keeps the app-wide state that screens read and write, receives the replies of its own requests
// and observes the session and order notifications. Components it owns do the work, one per concern: the
// store operations, the chat-message sender, the push session, the pushed events and their media downloads,
// the life cycle, the message sound, the crash record and the signed-in session; the ride subsystem makes
// its home screens and keeps the address memory, the trip subsystem makes the conversation and history
// screens. It tells the pushed events and the session which screens are on top (screens showing an order
// derive from OrderScreen), shows their alerts, whose receiver it is, and builds the home navigation for the
// session. Its own requests (the update check, the crash record, the city switches, the wallet's sign-in) it
// answers itself; the session and the pushed events ask and answer theirs, under the same failure rule
// (ReplyFailureRule). Made by the program before launch and kept for the whole run; screens reach it
// through sharedDelegate(). Main thread only, apart from onCrash().
class AppDelegate final : public QObject,
                          public ApplicationDelegate,
                          public CnNetworkEngineDelegate,
                          public CrashSaveDelegate,
                          public PushedEventsDelegate,
                          public SignedInSessionDelegate,
                          public AlertViewDelegate,
                          public MessengerClientDelegate
{
    Q_OBJECT
public:
    static inline const QString kAnalyticsChannel = QStringLiteral("3001");
    static inline const QString kShareKeyKey = QStringLiteral("kits/sharekey");
    static inline const QString kMessengerIdKey = QStringLiteral("kits/messengerid");
    static inline const QString kAnalyticsKeyKey = QStringLiteral("kits/analyticskey");
    static inline const QString kBundleIdKey = QStringLiteral("app/bundleid");
    // The toast of a web page the desktop could not open, whoever asked for it.
    static inline const char* const kPageNotOpenedText = "网页打开失败";
    // The toasts of a keychain that did not give the stored session, and of one that cannot keep a sign-in.
    static inline const char* const kSessionUnreadText = "未能从密钥环读取登录信息，请重新登录";
    static inline const char* const kSessionNotKeptText = "密钥环不可用，下次启动需重新登录";
    // The keyring took that sign-in later in the run after all.
    static inline const char* const kSessionKeptAfterAllText = "密钥环已保存登录，下次启动无需重新登录";
    // The toast at a start after a run that ended before the keychain had taken its sign-in.
    static inline const char* const kEarlierSessionNotKeptText = "上次登录未能保存到密钥环，请重新登录";
    // The share kit's key, as the kit got it at start.
    static QString shareKitKey();

    // The ride services are held without ownership and must outlive the delegate.
    explicit AppDelegate(RideServices* rideServices, QObject* parent = nullptr);
    // Held without ownership; they must outlive the delegate. Nothing until the trip screens exist.
    void setTripServices(TripServices* tripServices) { m_tripServices = tripServices; }
    ~AppDelegate() override;
    Q_DISABLE_COPY_MOVE(AppDelegate)

    // The application object's delegate, when it is this class.
    static AppDelegate* sharedDelegate();
    // Before launch: the rating prompt's settings.
    static void initialize();

    // Start-up (AppDelegate_Startup.cpp).
    bool applicationDidFinishLaunchingWithOptions(Application* application, const QVariantMap& options) override;
    void initWallet();
    void initThirdPart();
    void registerNotifications();
    void initSoundResource();
    void gotoRootView();
    void gotoHomeView();

    // Life cycle (AppDelegate_Lifecycle.cpp).
    void applicationWillResignActive(Application* application) override;
    void applicationDidEnterBackground(Application* application) override;
    void applicationWillEnterForeground(Application* application) override;
    void applicationDidBecomeActive(Application* application) override;
    void applicationWillTerminate(Application* application) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        Application* application, const QByteArray& deviceToken) override;
    bool applicationOpenURLSourceApplicationAnnotation(Application* application, const QUrl& url,
        const QString& sourceApplication, const QVariant& annotation) override;
    void applicationDidFailToOpenURL(Application* application, const QUrl& url) override;
    void doApplicationInRealBackground();
    void saveCurrentActiveOrder();
    void checkForUpdate(const QString& city);

    // The signed-in session (AppDelegate_Session.cpp); a notification's "newlogin" marks a new passenger.
    void loginOk(const Notification* notification);
    void logOut();
    void startSignedOut();
    void loginFailed();
    void accountFreezed();
    void invalidToken();
    void setUserNickName(const QString& name);
    void startTcpSocket();
    void stopTcpSocket();
    // An alert of the app's own that is up, or nothing.
    AlertView* checkAlertExist() const;
    void showHomeSignedIn(bool newRegistUser) override;
    void showHomeSignedOut(bool waitingScreenUp) override;
    void markHomeSignedOut() override;
    void refreshQuickCallTaxiView() override;
    bool isAlertUp() const override;
    void showSharedToast(const QString& text) override;

    // The order outcomes (AppDelegate_Orders.cpp).
    void orderDidExpired();
    void orderDidCanceled();
    void orderDidFinished();
    void onDateOrderHang();

    // Pushed events, the order-state poll and the pushed media (AppDelegate_Push.cpp).
    void onDriverComing(const QVariantMap& result);
    void onReceiveTcpData(const QVariantMap& result);
    void onSystemMsg(const QVariantMap& result);
    void onOrderCanelled(const QVariantMap& result);
    void getOrderStatusByHttp();
    void getOrderStatusByHttp(const QString& orderId);
    std::optional<QVariantMap> hasUnHandledAcceptOrder(const QString& orderId);
    static QImage createThumbnail(const QImage& picture);
    ScreensOnTop screensOnTop() const override;
    void showAlert(const AppAlert& alert) override;

    // The banner, the message sound and the crash record (AppDelegate_Notices.cpp).
    void showStatusBarNoticeCount(const QString& notice, quint32 count) override;
    void enableStatusBar(bool enabled);
    void clearStatusBar();
    void ringForMessageIn();
    void onCrash(const QVariantMap& record) override;
    void sendCrashLog();

    // Replies to the delegate's own requests, its alerts and the messenger's call-backs (AppDelegate_Replies.cpp).
    void cnNetworkEngineDataReceivedTag(CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag) override;
    void cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void messengerRequestReceived(const MessengerRequest& request) override;
    void messengerResponseReceived(const MessengerResponse& response) override;

    // URL call-backs and the wallet's results (AppDelegate_Urls.cpp); the URL dispatch itself is
    // applicationOpenURLSourceApplicationAnnotation().
    void handleAlipayResult(const QUrl& url);
    void doAliWalletLoginResponse(const QVariantMap& result);
    void doSwitchAlipayAccount(const QVariantMap& result);
    bool saveLoginInfo(const QVariantMap& result);

    // App-wide state.
    Window* window() const;
    HomeScreen* homeViewController() const;
    NavigationController* rootNaviViewController() const;
    StatusBarWindow* customWindow() const;
    LoadingViewController* loadingVC() const;
    CnMsgSendCenter* msgSendCenter() const;
    StoreOperations* storeOperations() const;
    PushSession* pushSession() const;
    PushedEvents* pushedEvents() const;
    SignedInSession* signedInSession() const;
    MediaDownloads* mediaDownloads() const;
    QString currentActiveOrderId() const;
    void setCurrentActiveOrderId(const QString& orderId);
    QString versionString() const { return m_versionString; }
    void setVersionString(const QString& version) { m_versionString = version; }
    QString versionUrl() const { return m_versionUrl; }
    void setVersionUrl(const QString& url) { m_versionUrl = url; }
    QString versionDescription() const { return m_versionDescription; }
    void setVersionDescription(const QString& description) { m_versionDescription = description; }
    Coordinate currentLocation() const;
    void setCurrentLocation(const Coordinate& location);
    QVariantMap clientConfig() const { return m_clientConfig; }
    void setClientConfig(const QVariantMap& config) { m_clientConfig = config; }
    BackgroundTasks::Identifier bgTask() const;
    bool tcpActive() const;
    std::shared_ptr<HistroyList> lastAcceptedDateOrder() const;
    void setLastAcceptedDateOrder(const std::shared_ptr<HistroyList>& row);
    MessageRinger* messageRinger() const;
    const CrashLog& crashLog() const { return m_crashLog; }

private:
    // The property that marks an alert announcing a sign-out (AppAlert::outlivesSignOut).
    static constexpr const char* kOutlivesSignOut = "lantuOutlivesSignOut";

    // The wallet app's sign-in (AppDelegate_Urls.cpp): command 10044 and its answer.
    void aliWalletCallbackLogin(const QUrl& url);
    void aliWalletCallbackLoginReceived(const QVariantMap& result);
    void aliWalletCallbackLoginFailed(const Error& error);
    void presentLoginView(const QString& fillMobile, const QString& fillName);

    // The update check's answer and the alerts' buttons (AppDelegate_Replies.cpp).
    void updateChecked(const QVariant& result);
    void showUpdateAlert();
    void updateAlertClicked(int buttonIndex);
    void goAndSeeAcceptedOrder();

    // What a jump home does with a screen presented over the home navigation.
    enum class Presented { Kept, DismissedFirst, DismissedAfter };
    // Every jump home: the home navigation back to its root and the presented screen dismissed as asked, both
    // without animation, and the bar as the screen then on top shows it.
    void jumpHome(Presented presented);

    bool isGuideShown() const;
    void chooseFirstScreen();
    void buildHomeNavigation();
    void setHomeLoggedIn(bool loggedIn);
    void makeRoot(ViewController* controller);
    void startSilentSignIn();
    void signInWithStoredSession(bool late);
    void closeSignInOpenedMeanwhile();
    void tellPassenger(const QString& notification, const char* text);

    RideServices* m_rideServices;
    std::unique_ptr<StoreOperations> m_storeOperations;
    std::unique_ptr<PushSession> m_pushSession;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<MessageRinger> m_messageRinger;
    std::unique_ptr<PushedEvents> m_pushedEvents;
    std::unique_ptr<MediaDownloads> m_mediaDownloads;
    std::unique_ptr<SignedInSession> m_session;
    TripServices* m_tripServices = nullptr;
    CrashLog m_crashLog;
    std::unique_ptr<Window> m_window;
    QPointer<NavigationController> m_rootNaviViewController;
    QPointer<ViewController> m_homeViewController;
    QPointer<StatusBarWindow> m_customWindow;
    QPointer<LoadingViewController> m_loadingVC;
    QPointer<CnMsgSendCenter> m_msgSendCenter;
    QString m_versionString;
    QString m_versionUrl;
    QString m_versionDescription;
    QVariantMap m_clientConfig;
    SystemSound::SoundId m_msgInId = SystemSound::kNoSound;
    SystemSound::SoundId m_orderAcceptId = SystemSound::kNoSound;
    SystemSound::SoundId m_driverNearById = SystemSound::kNoSound;
};

} // namespace lantu
