// URLs by which other applications return to this one, and what the wallet's results do: the wallet
// app's sign-in (command 10044) keeps, switches or finishes the passenger's account. Also the web pages the
// desktop did not open.
//
// The desktop hands over URLs through the platform's URL hand-off, which cannot tell which program sent
// one: the source is then empty, and an empty source is none of the wallet's applications, so the wallet
// sign-in and payment schemes are acted on only where a source is known. The one known source is the
// wallet stand-in inside the app, whose payment returns come as the payment client's (initWallet).

#include "app/AppDelegate.h"

#include "app/AppNotifications.h"
#include "app/NewLoginViewController.h"
#include "app/SignInLogging.h"
#include "app/SignInStore.h"
#include "app/UrlCallbackRoute.h"
#include "app/WalletSignInResult.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/UrlQuery.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/AppSettings.h"
#include "platform/Localization.h"
#include "platform/MessengerClient.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareKit.h"
#include "platform/WalletClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"

namespace lantu {

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(
    Application* application, const QUrl& url, const QString& sourceApplication, const QVariant& annotation)
{
    Q_UNUSED(application)
    Q_UNUSED(annotation)
    qCInfo(lcSignIn).noquote() << QStringLiteral("sourceApplication:%1").arg(sourceApplication);
    if (url.isEmpty())
        return true;
    const QString messengerScheme = AppSettings::value(kMessengerIdKey, QStringLiteral(LANTU_MESSENGER_ID));
    const QString shareScheme
        = UrlCallbackRoute::shareKitScheme(AppSettings::value(kShareKeyKey, QStringLiteral(LANTU_SHARE_KEY)));
    switch (UrlCallbackRoute::routeFor(url.toString(), sourceApplication, messengerScheme, shareScheme)) {
    case UrlCallbackRoute::Route::Ignore:
        break;
    case UrlCallbackRoute::Route::WalletSignIn:
        aliWalletCallbackLogin(url);
        break;
    case UrlCallbackRoute::Route::QuickSignInResult:
        NotificationCenter::defaultCenter()->postNotificationName(
            AppNotifications::kQuickLoginResult, this, { { AppNotifications::kAliLoginResultKey, url } });
        break;
    case UrlCallbackRoute::Route::PaymentResult:
        handleAlipayResult(url);
        break;
    case UrlCallbackRoute::Route::Messenger:
        MessengerClient::instance()->handleOpenURLDelegate(url, this);
        break;
    case UrlCallbackRoute::Route::ShareKit:
        ShareKit::instance()->handleOpenURL(url);
        break;
    }
    return true;
}

// Every page the app hands to the desktop (the update, the menus' links, the wallet's store page) fails the
// same way, with one toast over whatever screen asked for it.
void AppDelegate::applicationDidFailToOpenURL(Application* application, const QUrl& url)
{
    Q_UNUSED(application)
    Q_UNUSED(url)
    CnToastView::showToastText(m_window.get(), Localization::text(kPageNotOpenedText));
}

void AppDelegate::handleAlipayResult(const QUrl& url)
{
    const WalletClient::PayResult result = WalletClient::instance()->payResultFromUrl(url);
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kPayResult, this, { { AppNotifications::kPayResultKey, result.toMap() } });
}

void AppDelegate::aliWalletCallbackLogin(const QUrl& url)
{
    const QVariantMap callback = UrlQuery::queryParams(url).value_or(QVariantMap());
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(
        m_window.get(), Localization::text("正在登录岚途打车，请稍候"), true);
    CnNetworkEngine::sharedInstance()->aliWalletCallbackLoginDelegate(callback, this);
}

void AppDelegate::aliWalletCallbackLoginReceived(const QVariantMap& result)
{
    ProgressHud::hideHUDForViewAnimated(m_window.get(), true);
    doAliWalletLoginResponse(result);
}

void AppDelegate::aliWalletCallbackLoginFailed(const Error& error)
{
    ProgressHud::hideHUDForViewAnimated(m_window.get(), true);
    if (ServiceError::isNetworkTrouble(error))
        return;
    if (ServiceError::isRejectedSession(error)) {
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        return;
    }
    CnToastView::toastInViewWithText(m_window.get(), Localization::text("登录失败"));
}

void AppDelegate::doAliWalletLoginResponse(const QVariantMap& result)
{
    const CnLoginInfo* account = CnLoginInfo::instance();
    switch (WalletSignInResult::responseFor(result, account->uid(), account->mobile())) {
    case WalletSignInResult::Response::Nothing:
        break;
    case WalletSignInResult::Response::SwitchAccount:
        doSwitchAlipayAccount(result);
        break;
    case WalletSignInResult::Response::KeepSession:
        if (!saveLoginInfo(result))
            break;
        stopTcpSocket();
        startTcpSocket();
        break;
    }
}

void AppDelegate::doSwitchAlipayAccount(const QVariantMap& result)
{
    logOut();
    switch (WalletSignInResult::switchFor(result)) {
    case WalletSignInResult::Switch::StaySignedOut:
        break;
    case WalletSignInResult::Switch::FinishOnSignInScreen: {
        const QVariantMap person = result.value(QStringLiteral("passengerinfo")).toMap();
        presentLoginView(SignInStore::textOf(person.value(QStringLiteral("mob"))),
            SignInStore::textOf(person.value(QStringLiteral("name"))));
        break;
    }
    case WalletSignInResult::Switch::SignIn:
        if (saveLoginInfo(result))
            loginOk(nullptr);
        break;
    }
}

void AppDelegate::presentLoginView(const QString& fillMobile, const QString& fillName)
{
    ViewController* root = m_window ? m_window->rootViewController() : nullptr;
    if (!root)
        return;
    auto* login = new NewLoginViewController;
    login->setFillMobile(fillMobile);
    login->setFillName(fillName);
    auto* navigation = new NavigationController(login);
    root->presentViewControllerAnimatedCompletion(navigation, true);
    if (!navigation->presentingViewController())
        delete navigation;
}

// A result without a usable account changes nothing and fails as a wallet sign-in does.
bool AppDelegate::saveLoginInfo(const QVariantMap& result)
{
    if (!SignInStore::storeSession(result)) {
        CnToastView::toastInViewWithText(m_window.get(), Localization::text("登录失败"));
        return false;
    }
    SignInStore::rememberLastMobile();
    return true;
}

} // namespace lantu
