// The wallet's two sign-in paths on the sign-in screen: the web sign-in through the gateway page, and the
// quick sign-in result that the wallet app returns; both are checked with the service (command 10033), whose
// answer signs in, fails, or asks to bind a mobile number to the wallet account.

#include "app/NewLoginViewController.h"

#include "app/AliLoginWebViewController.h"
#include "app/AppNotifications.h"
#include "app/SignInStore.h"
#include "app/WalletQuickSignIn.h"
#include "app/WalletSignInResult.h"
#include "app/WalletWebSignIn.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"

namespace lantu {

namespace {

const QString kQuickLoginUserId = QStringLiteral("quickLoginUserId");
const QString kQuickLoginToken = QStringLiteral("quickLoginToken");

} // namespace

void NewLoginViewController::startWebSignIn()
{
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在准备支付宝登录"), true);
    CnNetworkEngine::sharedInstance()->getAliWapLoginParam(this);
}

void NewLoginViewController::openGateway(const QVariantMap& reply)
{
    const QVariantMap param = reply.value(QStringLiteral("result")).toMap();
    auto* page = new AliLoginWebViewController;
    page->setDelegate(this);
    page->setUrlString(WalletWebSignIn::gatewayAddress(WalletWebSignIn::gatewayBase(), param));
    page->setReturnUrl(SignInStore::textOf(param.value(QStringLiteral("returnurl"))));
    if (NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(page, true);
    else
        delete page;
}

// The page closes itself right after this; the check waits until it is gone, under the HUD.
void NewLoginViewController::aliLoginSuccessWithToken(const QString& userId, const QString& token)
{
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在验证用户信息"), true);
    const QVariantMap info { { kQuickLoginUserId, userId }, { kQuickLoginToken, token } };
    Scheduler::instance()->singleShot(kVerifyDelayMs, this, [this, info] { verifyAliQuickLoginAfterDelay(info); });
}

void NewLoginViewController::verifyAliQuickLoginAfterDelay(const QVariantMap& info)
{
    m_aliUid = info.value(kQuickLoginUserId).toString();
    m_aliToken = info.value(kQuickLoginToken).toString();
    m_attempt.sent();
    CnNetworkEngine::sharedInstance()->verifyAliQuickLoginWithUserIdDelegate(m_aliToken, m_aliUid, this);
}

void NewLoginViewController::onAliQuickLoginResult(const Notification& notification)
{
    const WalletQuickSignIn::Result result
        = WalletQuickSignIn::parse(notification.userInfo.value(AppNotifications::kAliLoginResultKey).toUrl());
    switch (result.kind) {
    case WalletQuickSignIn::Result::Kind::NoResult:
        return;
    case WalletQuickSignIn::Result::Kind::Failed:
        CnToastView::toastInViewWithText(this, Localization::text("支付宝登录失败"));
        return;
    case WalletQuickSignIn::Result::Kind::Succeeded:
        setAliLoginUserId(result.userId);
        ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在验证用户信息"), true);
        m_attempt.sent();
        CnNetworkEngine::sharedInstance()->verifyAliQuickLoginWithUserIdDelegate(result.token, result.userId, this);
        return;
    }
}

void NewLoginViewController::setAliLoginUserId(const QString& userId)
{
    m_walletUserId = userId;
    SignInStore::setAliLoginUserId(userId);
}

void NewLoginViewController::walletSignInVerified(const QVariantMap& reply)
{
    switch (WalletSignInResult::verificationFor(reply)) {
    case WalletSignInResult::Verification::Failed:
        m_walletUserId.clear();
        m_attempt.failed();
        CnToastView::toastInViewWithText(this, Localization::text("支付宝登录失败"));
        break;
    case WalletSignInResult::Verification::SignIn:
        loginSuccess(reply);
        break;
    case WalletSignInResult::Verification::BindMobile:
        enterBindMode(SignInStore::textOf(reply.value(QStringLiteral("result"))
                                              .toMap()
                                              .value(QStringLiteral("passengerinfo"))
                                              .toMap()
                                              .value(QStringLiteral("name"))));
        break;
    }
}

// For the rest of the screen's life: the passenger gets a code and signs in, and the sign-in binds the
// number to the wallet account.
void NewLoginViewController::enterBindMode(const QString& name)
{
    m_fillName = name;
    setTitleText(Localization::text("绑定手机号"));
    m_btnAliQuickLogin->hide();
    const QRect frame = m_loginButton->geometry();
    m_loginButton->setGeometry(36, frame.y(), 249, frame.height());
    m_loginButton->setTitle(Localization::text("绑定手机号"), Button::State::Normal);
    (new AlertView(Localization::text("绑定手机"),
         Localization::text("您的支付宝账号尚未绑定手机号码，请输入您的手机号码，获取验证码后绑定"), nullptr,
         Localization::text("确定")))
        ->show();
}

} // namespace lantu
