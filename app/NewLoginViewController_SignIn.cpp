// The SMS sign-in: the code request and its countdown, the sign-in request, the replies and failures of the
// screen's requests, and what a successful sign-in leads to.

#include "app/NewLoginViewController.h"

#include "app/AppNotifications.h"
#include "app/CodeCountdown.h"
#include "app/NameViewController.h"
#include "app/NicknameRule.h"
#include "app/SignInRules.h"
#include "app/SignInStore.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"

#include <QLineEdit>

namespace lantu {

namespace {

const QString kNameKey = QStringLiteral("name");

void showWindowToast(const QString& text)
{
    CnToastView::showToastText(Window::keyWindow(), text);
}

} // namespace

void NewLoginViewController::getVerifyCode()
{
    const QString number = m_numberTextField->text();
    const SignInRules::MobileCheck check = SignInRules::checkMobile(m_currentCountryCode, number);
    if (check != SignInRules::MobileCheck::Ok) {
        showWindowToast(SignInRules::mobileCheckText(check));
        return;
    }
    resignFields();
    m_attempt.codeAsked();
    CnNetworkEngine::sharedInstance()->getVerifyCodeDelegate(
        SignInRules::mobileText(m_currentCountryCode, number), this);
    ProgressHud::showHUDAddedToAnimated(this, true);
}

void NewLoginViewController::signIn()
{
    if (!m_isAgree) {
        (new AlertView(Localization::text("提示"), Localization::text("请阅读并同意使用软件许可及服务协议"), nullptr,
             Localization::text("确定")))
            ->show();
        return;
    }
    resignFields();
    const QString number = m_numberTextField->text();
    const SignInRules::MobileCheck check = SignInRules::checkMobile(m_currentCountryCode, number);
    if (check == SignInRules::MobileCheck::Empty) {
        CnToastView::toastInViewWithText(this, SignInRules::mobileCheckText(check));
        return;
    }
    if (check != SignInRules::MobileCheck::Ok) {
        showWindowToast(SignInRules::mobileCheckText(check));
        return;
    }
    if (CnHelper::isEmpty(m_tfVerify->text())) {
        CnToastView::toastInViewWithText(this, Localization::text("请输入验证码"));
        return;
    }
    QVariantMap params { { QStringLiteral("mob"), SignInRules::mobileText(m_currentCountryCode, number) },
        { QStringLiteral("verify"), m_tfVerify->text() } };
    if (!CnHelper::isEmpty(m_aliUid))
        params.insert(QStringLiteral("aliuid"), m_aliUid);
    m_attempt.sent();
    CnNetworkEngine::sharedInstance()->startUseDelegate(params, this);
    CnLoginInfo::instance()->setMobile(number);
    CnLoginInfo::instance()->save();
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在登录，请稍后"), true);
}

void NewLoginViewController::startCounting()
{
    m_countdown->startCounting();
}

void NewLoginViewController::stopCounting()
{
    m_countdown->stopCounting();
}

void NewLoginViewController::showCodeButtonWaiting(int secondsLeft)
{
    m_getVerifyButton->setEnabled(false);
    m_getVerifyButton->setTitleColor(Qt::gray, Button::State::Normal);
    m_getVerifyButton->setTitleColor(Qt::gray, Button::State::Highlighted);
    m_getVerifyButton->setTitle(CodeCountdown::title(secondsLeft), Button::State::Normal);
}

void NewLoginViewController::showCodeButtonReady()
{
    m_getVerifyButton->setEnabled(true);
    m_getVerifyButton->setTitleColor(Qt::black, Button::State::Normal);
    m_getVerifyButton->setTitleColor(Qt::black, Button::State::Highlighted);
    m_getVerifyButton->titleLabel()->setShadowOffset({ 0, 0 });
    m_getVerifyButton->setTitle(Localization::text("获取验证码"), Button::State::Normal);
}

void NewLoginViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    ProgressHud::hideHUDForViewAnimated(this, true);
    switch (commandOf(data)) {
    case ServiceCommand::GetVerifyCode:
        verifyCodeSent(data);
        break;
    case ServiceCommand::StartUse:
        loginSuccess(data);
        break;
    case ServiceCommand::SetName:
        // A name confirmed once the session it was asked for has ended is not the account's.
        if (CnNetworkEngine::isOfTheSessionNow(tag))
            nicknameSet();
        break;
    case ServiceCommand::VerifyAliQuickLogin:
        walletSignInVerified(data);
        break;
    case ServiceCommand::GetAliWapLoginParam:
        openGateway(data);
        break;
    default:
        break;
    }
}

void NewLoginViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(this, true);
    const ServiceCommand failed = ServiceError::failedCommand(error);
    if (failed == ServiceCommand::StartUse || failed == ServiceCommand::VerifyAliQuickLogin)
        m_attempt.failed();
    if (failed == ServiceCommand::SetName && !ServiceError::isNetworkTrouble(error))
        nicknameFailed(error);
    else
        showFailure(error);
}

void NewLoginViewController::showFailure(const Error& error)
{
    showNotice(SignInRules::failureNotice(error));
}

void NewLoginViewController::showNotice(const SignInRules::Notice& notice)
{
    switch (notice.where) {
    case SignInRules::Notice::Where::Nothing:
        break;
    case SignInRules::Notice::Where::Screen:
        CnToastView::toastInViewWithText(this, notice.text);
        break;
    case SignInRules::Notice::Where::Window:
        showWindowToast(notice.text);
        break;
    }
}

// The reply may carry a text in place of a code; it fills the field either way, as the service means it.
void NewLoginViewController::verifyCodeSent(const QVariantMap& reply)
{
    m_tfVerify->setText(SignInStore::textOf(reply.value(QStringLiteral("msg"))));
    startCounting();
    m_tfVerify->setFocus();
}

// A reply without a usable account stores and announces nothing: the passenger is not signed in.
void NewLoginViewController::loginSuccess(const QVariantMap& reply)
{
    if (!SignInStore::storeSession(reply.value(QStringLiteral("result")).toMap())) {
        m_attempt.failed();
        showNotice(SignInRules::unusableAccountNotice());
        return;
    }
    // The passenger's data changed hands with the sign-in, and a wallet's user id went with the earlier passenger's:
    // the one of this sign-in's quick result is the new passenger's.
    if (!m_walletUserId.isEmpty())
        SignInStore::setAliLoginUserId(m_walletUserId);
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    if (!person || CnHelper::isEmpty(person->value(kNameKey))) {
        if (CnHelper::isEmpty(m_fillName)) {
            auto* nameScreen = new NameViewController;
            nameScreen->setIsSetName(true);
            if (NavigationController* navigation = navigationController())
                navigation->pushViewControllerAnimated(nameScreen, true);
            else
                delete nameScreen;
            SignInStore::rememberLastMobile();
            Analytics::instance()->event(QStringLiteral("Registration"));
            Analytics::instance()->uploadPendingEvents();
        } else {
            CnNetworkEngine::sharedInstance()->setNameDelegate(m_fillName, this);
        }
        return;
    }
    finishSignIn();
}

// The passenger has a name (or the sign-in goes on without one): the sign-in flow closes and the
// application core hears of it.
void NewLoginViewController::finishSignIn()
{
    dismissViewControllerAnimatedCompletion(true);
    SignInStore::rememberLastMobile();
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kLoginOk, this, { { AppNotifications::kNewLoginKey, QStringLiteral("1") } });
    Analytics::instance()->event(QStringLiteral("LoginOK"));
}

void NewLoginViewController::nicknameSet()
{
    CnLoginInfo* account = CnLoginInfo::instance();
    QVariantMap person = account->personInfo().value_or(QVariantMap());
    person.insert(kNameKey, m_fillName);
    account->setPersonInfo(person);
    account->save();
    SignInStore::rememberLastMobile();
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kLoginOk, this, { { AppNotifications::kNewLoginKey, QStringLiteral("1") } });
    Analytics::instance()->event(QStringLiteral("LoginOK"));
    dismissViewControllerAnimatedCompletion(true);
}

// The session is stored already: the passenger is signed in without the name, which can be set later,
// rather than left with a session that nothing announced.
void NewLoginViewController::nicknameFailed(const Error& error)
{
    finishSignIn();
    showWindowToast(NicknameRule::failureText(error));
}

} // namespace lantu
