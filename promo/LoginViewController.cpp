/*
 * Runs the older sign-in's password screen: a country code, number and password field, a green
 * sign-in button and two link buttons. login() checks the fields, shows a HUD and keeps its
 * request in m_loginTag. Only the reply carrying that tag is handled: it either stores the account
 * and posts kLoginOk, or shows the notice that OlderSignInRules picks.
 */
#include "promo/LoginViewController.h"

#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "promo/NumberViewController.h"
#include "promo/OlderSignInLooks.h"
#include "promo/OlderSignInRules.h"
#include "promo/OlderSignInStore.h"

namespace lantu {

namespace {

// The highlighted title uses this green darkened by darker(140), which is about 1/1.4 of its
// brightness.
const QColor kLinkColor(44, 122, 20);

// The button is parented to parent, so that widget's tree owns it and the caller only connects its
// click.
Button* linkButton(QWidget* parent, const QRect& frame, const QString& title)
{
    auto* button = new Button(parent);
    button->setGeometry(frame);
    button->titleLabel()->setFont(Font::systemFontOfSize(14));
    button->setTitleColor(kLinkColor, Button::State::Normal);
    button->setTitleColor(kLinkColor.darker(140), Button::State::Highlighted);
    button->setTitle(title, Button::State::Normal);
    return button;
}

} // namespace

LoginViewController::LoginViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void LoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The views are built before viewWillAppear can run, and viewWillAppear uses the number and
    // password fields.
    buildViews();
    setTitleText(Localization::text("登录"));
}

void LoginViewController::buildViews()
{
    m_countryCodeTextField = OlderSignInLooks::field(this, QRect(15, 20, 70, 40), Localization::text("国家代码"));
    m_countryCodeTextField->setText(QStringLiteral("+86"));
    m_numberTextField = OlderSignInLooks::field(this, QRect(95, 20, 210, 40), Localization::text("请输入手机号码"));
    m_passwordTextField = OlderSignInLooks::field(this, QRect(15, 70, 290, 40), Localization::text("请输入密码"));
    m_passwordTextField->setEchoMode(QLineEdit::Password);
    // Return in any of the three fields signs in, exactly as the button does.
    for (CnTextField* field : { m_countryCodeTextField.get(), m_numberTextField.get(), m_passwordTextField.get() })
        connect(field, &QLineEdit::returnPressed, this, &LoginViewController::login);
    m_loginButton = OlderSignInLooks::greenButton(this, QRect(15, 125, 290, 42), Localization::text("登 录"));
    connect(m_loginButton, &Button::clicked, this, &LoginViewController::login);
    Button* forget = linkButton(this, QRect(15, 180, 100, 30), Localization::text("忘记密码？"));
    connect(forget, &Button::clicked, this, &LoginViewController::forgetPwdButtonPressed);
    Button* registration = linkButton(this, QRect(205, 180, 100, 30), Localization::text("注册新账号"));
    connect(registration, &Button::clicked, this, &LoginViewController::registerPressed);
}

void LoginViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // This runs on every appearance, so a number given by setPhoneNumber replaces typed text each
    // time. With such a number the focus goes to the password; without one it goes to the number
    // field.
    if (!m_phoneNumber.isEmpty()) {
        m_numberTextField->setText(m_phoneNumber);
        m_passwordTextField->setFocus();
    } else {
        m_numberTextField->setFocus();
    }
}

void LoginViewController::forgetPwdButtonPressed()
{
    pushNumberScreen(true);
}

void LoginViewController::registerPressed()
{
    pushNumberScreen(false);
}

void LoginViewController::pushNumberScreen(bool forgotten)
{
    // With no navigation controller, nothing is created. The number screen always gets the field's
    // text, even when it is empty, and only the forgotten form gets a back item titled 返回.
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    auto* number = new NumberViewController;
    number->setPhoneNumber(m_numberTextField->text());
    if (forgotten) {
        number->setIsForgetPwd(true);
        number->setBackButtonItem(Localization::text("返回"));
    }
    navigation->pushViewControllerAnimated(number, true);
}

void LoginViewController::login()
{
    for (CnTextField* field : { m_countryCodeTextField.get(), m_numberTextField.get(), m_passwordTextField.get() })
        field->clearFocus();
    const QString number = m_numberTextField->text();
    const QString password = m_passwordTextField->text();
    // The first problem found wins, in this order: country code, number, number format, password,
    // password format. An empty country code toasts 请填写国家代码 and nothing is sent.
    const QString problem = OlderSignInRules::passwordProblem(m_countryCodeTextField->text(), number, password);
    if (!problem.isEmpty()) {
        CnToastView::toastInViewWithText(this, problem);
        return;
    }
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在登录，请稍后"), true);
    CnLoginInfo::instance()->setMobile(number);
    // The attempt is marked sent before the request goes out. Each failure path below marks it
    // failed; a success leaves it untouched.
    m_attempt.sent();
    // A second login() while one is pending replaces m_loginTag, so the older reply is then
    // ignored.
    m_loginTag = CnNetworkEngine::sharedInstance()->loginPasswordDelegate(number, password, this);
}

void LoginViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_loginTag)
        return;
    // m_loginTag is cleared first, so a repeated reply for the same request is ignored.
    m_loginTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(this, true);
    // The account is stored from the reply's result map together with the password still in the
    // field. If storing fails, only a generic toast shows and no notification is posted.
    if (!OlderSignInStore::storeAccount(data.value(QStringLiteral("result")).toMap(), m_passwordTextField->text())) {
        m_attempt.failed();
        CnToastView::toastInViewWithText(this, Localization::text("登录失败，请重试"));
        return;
    }
    // The screen does not leave by itself: OlderSignInEntry listens for kLoginOk and gives the
    // window's root back.
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kLoginOk, this, { { QStringLiteral("logintype"), QStringLiteral("manualLogin") } });
}

void LoginViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_loginTag)
        return;
    m_loginTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(this, true);
    m_attempt.failed();
    const OlderSignInRules::Notice notice = OlderSignInRules::passwordFailure(error);
    // Only a frozen account becomes a modal alert; every other failure is a toast on this screen.
    if (notice.kind == OlderSignInRules::Notice::Kind::FrozenAlert)
        OlderSignInLooks::showFrozenAlert();
    else
        CnToastView::toastInViewWithText(this, notice.text);
}

} // namespace lantu
