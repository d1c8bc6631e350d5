/*
 * Runs the older sign-in's first screen: country code and number fields, a next button, and a
 * consent line whose box starts ticked. gotoNext checks consent and fields, sends the
 * verify-mobile request and keeps it in m_registTag. The matching reply goes either to a
 * LoginViewController or to a VerifyViewController. The forgotten form must be set before the
 * screen appears. It swaps the consent line for a hint at the same height and drops the bar item
 * leading to sign-in.
 */
#include "promo/NumberViewController.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/Localization.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "promo/LoginViewController.h"
#include "promo/OlderSignInLooks.h"
#include "promo/OlderSignInRules.h"
#include "promo/VerifyViewController.h"

namespace lantu {

namespace {

// The forgotten-password hint reuses this height through m_termsView->y(), so it takes the consent
// line's place.
constexpr int kTermsY = 130;
const QColor kLinkColor(44, 122, 20);

} // namespace

NumberViewController::NumberViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void NumberViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    buildViews();
    m_numberTextField->setFocus();
    setTitleText(Localization::text("手机号码注册"));
    // This right bar item leads straight to the password screen; showForgottenForm removes it.
    setRightButtomItemAction(Localization::text("登录"), [this] { gotoLogin(); });
}

void NumberViewController::buildViews()
{
    m_contryCodeTextField = OlderSignInLooks::field(this, QRect(15, 20, 70, 40), Localization::text("国家代码"));
    m_contryCodeTextField->setText(QStringLiteral("+86"));
    m_numberTextField = OlderSignInLooks::field(this, QRect(95, 20, 210, 40), Localization::text("请输入手机号码"));
    // This is only a hint to the input method; gotoNext does the real check of the number.
    m_numberTextField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The return key of either field goes on, as the button does.
    for (CnTextField* field : { m_contryCodeTextField.data(), m_numberTextField.data() })
        connect(field, &QLineEdit::returnPressed, this, &NumberViewController::gotoNext);
    m_nextButton = OlderSignInLooks::greenButton(this, QRect(15, 75, 290, 42), Localization::text("下一步"));
    connect(m_nextButton, &Button::clicked, this, &NumberViewController::gotoNext);
    buildTermsView();
}

// The consent line: the check box, its words and the link to the privacy policy.
void NumberViewController::buildTermsView()
{
    m_termsView = new QWidget(this);
    m_termsView->setGeometry(15, kTermsY, 290, 24);
    m_agreeButton = new Button(m_termsView);
    m_agreeButton->setGeometry(0, 0, 24, 24);
    // Clicking toggles the checked state, and agreeButtonPressed then sets it again from the
    // flipped m_isAgree, so the two agree.
    m_agreeButton->setCheckable(true);
    m_agreeButton->setImage(Image::named(QStringLiteral("login_checkbox_normal")), Button::State::Normal);
    connect(m_agreeButton, &Button::clicked, this, &NumberViewController::agreeButtonPressed);
    OlderSignInLooks::label(m_termsView, QRect(28, 0, 100, 24), 13, Localization::text("我已阅读并同意"));
    auto* privacy = new Button(m_termsView);
    privacy->setGeometry(120, 0, 170, 24);
    privacy->titleLabel()->setFont(Font::systemFontOfSize(13));
    privacy->setTitleColor(kLinkColor, Button::State::Normal);
    privacy->setTitleColor(kLinkColor.darker(140), Button::State::Highlighted);
    privacy->setTitle(Localization::text("《使用条款和隐私协议》"), Button::State::Normal);
    connect(privacy, &Button::clicked, this, &NumberViewController::privacyButtonPressed);
}

void NumberViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // On every appearance, the box and its image are redrawn from m_isAgree, and a number given by
    // setPhoneNumber replaces the field's text.
    m_agreeButton->setChecked(m_isAgree);
    m_agreeButton->setImage(
        Image::named(m_isAgree ? QStringLiteral("login_checkbox_checked") : QStringLiteral("login_checkbox_normal")),
        Button::State::Normal);
    if (!m_phoneNumber.isEmpty())
        m_numberTextField->setText(m_phoneNumber);
    // The form is applied here rather than at load, so setIsForgetPwd only needs to come before
    // the screen appears.
    if (m_isForgetPwd)
        showForgottenForm();
}

void NumberViewController::showForgottenForm()
{
    m_termsView->hide();
    navigationItem()->setRightBarButtonItem(nullptr);
    // The guard keeps a second appearance from adding another hint label.
    if (!m_forgetHintLabel) {
        m_forgetHintLabel = OlderSignInLooks::label(
            this, QRect(15, m_termsView->y(), 280, 15), 15, Localization::text("我们将向您的手机发送短信以验证登录"));
        m_forgetHintLabel->show();
    }
    setTitleText(Localization::text("手机号验证"));
}

void NumberViewController::agreeButtonPressed()
{
    // Each press flips the flag, then redraws the box and its image from it.
    m_isAgree = !m_isAgree;
    m_agreeButton->setChecked(m_isAgree);
    m_agreeButton->setImage(
        Image::named(m_isAgree ? QStringLiteral("login_checkbox_checked") : QStringLiteral("login_checkbox_normal")),
        Button::State::Normal);
}

void NumberViewController::privacyButtonPressed()
{
    auto* navigation = new NavigationController(new TermsViewController);
    presentViewControllerAnimatedCompletion(navigation, true);
    // If presenting leaves no presenting controller, nothing holds the new navigation controller,
    // so it is deleted here.
    if (!navigation->presentingViewController())
        delete navigation;
}

void NumberViewController::gotoLogin()
{
    auto* login = new LoginViewController;
    // The typed number and this screen's title go with the new screen. Without a navigation
    // controller, it is deleted without being shown.
    login->setPhoneNumber(m_numberTextField->text());
    login->setBackButtonItem(navigationItem()->title());
    if (NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(login, true);
    else
        delete login;
}

void NumberViewController::resignFields()
{
    m_contryCodeTextField->clearFocus();
    m_numberTextField->clearFocus();
}

void NumberViewController::gotoNext()
{
    if (!m_isAgree) {
        // numberProblem returns the consent message before it looks at fields, so the empty fields
        // passed here do not matter and the fields keep their focus.
        CnToastView::toastInViewWithText(this, OlderSignInRules::numberProblem(false, {}, {}));
        return;
    }
    resignFields();
    const QString number = m_numberTextField->text();
    const QString problem = OlderSignInRules::numberProblem(true, m_contryCodeTextField->text(), number);
    if (!problem.isEmpty()) {
        CnToastView::toastInViewWithText(this, problem);
        return;
    }
    // The attempt records that a code was asked before the request is sent, the mobile is stored
    // and the HUD shown.
    m_attempt.codeAsked();
    m_registTag = CnNetworkEngine::sharedInstance()->verifyMobileDelegate(
        OlderSignInRules::verifyMobileParams(number, m_isForgetPwd), this);
    CnLoginInfo::instance()->setMobile(number);
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在验证手机..."), true);
}

void NumberViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_registTag)
        return;
    // m_registTag is cleared before the work below, so a repeated reply is ignored; any other tag
    // leaves the HUD up.
    m_registTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(this, true);
    // Outside the forgotten form, a result of 1 goes to the password screen, and a result of 0 or
    // any text goes to the code screen. In the forgotten form every reply goes to the code screen.
    const OlderSignInRules::Route route = OlderSignInRules::routeAfterVerifyMobile(data, m_isForgetPwd);
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    if (route.toPassword) {
        gotoLogin();
        return;
    }
    auto* verify = new VerifyViewController;
    verify->setCode(route.code);
    verify->setPhoneNumber(m_numberTextField->text());
    verify->setIsForgetPwd(m_isForgetPwd);
    // needName is true only outside the forgotten form, so a passenger resetting a password is not
    // asked for a name.
    verify->setNeedName(route.needName);
    verify->setBackButtonItem(navigationItem()->title());
    navigation->pushViewControllerAnimated(verify, true);
}

void NumberViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_registTag)
        return;
    m_registTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(this, true);
    // Network trouble and a frozen account read as on every screen, then an unknown number has its
    // own text, and anything else gets a generic submit error.
    const OlderSignInRules::Notice notice = OlderSignInRules::numberFailure(error);
    if (notice.kind == OlderSignInRules::Notice::Kind::FrozenAlert)
        OlderSignInLooks::showFrozenAlert();
    else
        CnToastView::toastInViewWithText(this, notice.text);
}

} // namespace lantu
