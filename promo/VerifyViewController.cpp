/*
 * Drives the sign-in code screen. buildViews lays out the number label, the code field, the resend
 * button and the action button. The count-down's ticks and finish switch the resend button between
 * its waiting and ready looks. The action button or the return key sends the number and the typed
 * code, with the request kept as a tag. The engine's callbacks handle only replies whose tag
 * matches. A successful reply stores the account, then either pushes the nickname screen or posts
 * the login notification.
 */
#include "promo/VerifyViewController.h"

#include "app/AppNotifications.h"
#include "app/CodeCountdown.h"
#include "app/NameViewController.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "promo/OlderSignInLooks.h"
#include "promo/OlderSignInRules.h"
#include "promo/OlderSignInStore.h"

namespace lantu {

VerifyViewController::VerifyViewController(QWidget* parent)
    : BaseViewController(parent)
    , m_countdown(new CodeCountdown(this))
{
    // The count-down drives the resend button from construction on, so its first tick must come
    // after buildViews has created that button.
    connect(m_countdown, &CodeCountdown::ticked, this, &VerifyViewController::showWaiting);
    connect(m_countdown, &CodeCountdown::finished, this, &VerifyViewController::showReady);
}

void VerifyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Views are built before startCounting, because showWaiting dereferences m_resendBtn on the
    // first tick.
    buildViews();
    m_codeTextField->setFocus();
    startCounting();
    // The setters are meant to run before the view loads; an empty number leaves the label blank.
    if (!m_phoneNumber.isEmpty())
        m_numberLabel->setText(m_phoneNumber);
    // This runs after buildViews so it overrides the "下一步" title set there. That title stays only
    // when a nickname screen follows.
    if (!m_needName)
        m_actionButton->setTitle(Localization::text("登 录"), Button::State::Normal);
    setTitleText(Localization::text("验证"));
    if (!m_code.isEmpty())
        m_codeTextField->setText(m_code);
}

void VerifyViewController::buildViews()
{
    OlderSignInLooks::label(this, QRect(15, 15, 290, 20), 14, Localization::text("验证码已发送到您的手机"));
    m_numberLabel = OlderSignInLooks::label(this, QRect(15, 38, 290, 24), 18, QString());
    m_codeTextField = OlderSignInLooks::field(this, QRect(15, 72, 160, 42), Localization::text("请输入验证码"));
    // Return in the field submits just as the action button does.
    m_codeTextField->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_codeTextField, &QLineEdit::returnPressed, this, &VerifyViewController::buttonPressed);

    const QMarginsF caps = Image::edgeInsets(0, 15, 0, 15);
    const QMarginsF downCaps = Image::edgeInsets(0, 15, 8, 15);
    m_resendBtn = new Button(this);
    m_resendBtn->setGeometry(185, 72, 120, 42);
    m_resendBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("blue_btn"), caps), Button::State::Normal);
    m_resendBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("blue_btn_down"), downCaps),
        Button::State::Highlighted);
    m_resendBtn->titleLabel()->setFont(Font::systemFontOfSize(14));
    connect(m_resendBtn, &Button::clicked, this, &VerifyViewController::resendBtnPressed);

    m_actionButton = OlderSignInLooks::greenButton(this, QRect(15, 130, 290, 42), Localization::text("下一步"));
    connect(m_actionButton, &Button::clicked, this, &VerifyViewController::buttonPressed);
}

void VerifyViewController::startCounting()
{
    m_countdown->startCounting();
}

// A disabled button keeps its normal picture here: the grey "blue_btn_down" stands for the disabled state.
void VerifyViewController::showWaiting(int secondsLeft)
{
    // The button stays disabled until finished triggers showReady; the title comes from
    // OlderSignInRules for the seconds left.
    m_resendBtn->setEnabled(false);
    m_resendBtn->setBackgroundImage(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                        QStringLiteral("blue_btn_down"), Image::edgeInsets(0, 15, 8, 15)),
        Button::State::Normal);
    m_resendBtn->setTitleColor(Qt::gray, Button::State::Normal);
    m_resendBtn->setTitleColor(Qt::gray, Button::State::Highlighted);
    m_resendBtn->titleLabel()->setShadowOffset({ 0, 1 });
    m_resendBtn->setTitle(OlderSignInRules::resendTitle(secondsLeft), Button::State::Normal);
}

void VerifyViewController::showReady()
{
    m_resendBtn->setEnabled(true);
    m_resendBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("blue_btn"), Image::edgeInsets(0, 15, 0, 15)),
        Button::State::Normal);
    m_resendBtn->setTitleColor(Qt::white, Button::State::Normal);
    m_resendBtn->setTitleColor(Qt::white, Button::State::Highlighted);
    m_resendBtn->titleLabel()->setShadowOffset({ 0, 0 });
    m_resendBtn->setTitle(OlderSignInRules::resendReadyTitle(), Button::State::Normal);
}

void VerifyViewController::buttonPressed()
{
    m_codeTextField->clearFocus();
    // The field's text goes out as typed. A second press overwrites m_verifyRequestTag, so only
    // the latest request's reply is handled.
    const QVariantMap params { { QStringLiteral("mob"), m_phoneNumber },
        { QStringLiteral("verify"), m_codeTextField->text() } };
    m_verifyRequestTag = CnNetworkEngine::sharedInstance()->verifyCodeDelegate(params, this);
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在验证，请稍后"), true);
}

void VerifyViewController::resendBtnPressed()
{
    // Restarting the count-down first disables the button at once. The number comes from
    // CnLoginInfo, not from m_phoneNumber.
    startCounting();
    m_registTag = CnNetworkEngine::sharedInstance()->verifyMobileDelegate(
        OlderSignInRules::verifyMobileParams(CnLoginInfo::instance()->mobile(), m_isForgetPwd), this);
}

void VerifyViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_verifyRequestTag)
        return;
    // The tag is cleared before handling, so a repeated reply with the same tag falls out at the
    // check above.
    m_verifyRequestTag = nullptr;
    ProgressHud::hideHUDForViewAnimated(this, true);
    // A missing or non-map "result" becomes an empty map.
    signedIn(data.value(QStringLiteral("result")).toMap());
}

// A new passenger names themselves first; the nickname screen's first-time form then completes the
// sign-in, which its change form would not.
void VerifyViewController::signedIn(const QVariantMap& result)
{
    // On failure the screen stays put with a toast, so the passenger can try again.
    if (!OlderSignInStore::storeAccount(result, QString())) {
        CnToastView::toastInViewWithText(this, Localization::text("验证失败，请重试"));
        return;
    }
    if (m_needName) {
        auto* name = new NameViewController;
        name->setIsSetName(true);
        // Without a navigation controller nobody would take ownership, so the new screen is
        // deleted.
        if (NavigationController* navigation = navigationController())
            navigation->pushViewControllerAnimated(name, true);
        else
            delete name;
        return;
    }
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kLoginOk, this, { { QStringLiteral("logintype"), QStringLiteral("manualLogin") } });
}

void VerifyViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || (tag != m_verifyRequestTag && tag != m_registTag))
        return;
    // Which request failed is decided before its tag is cleared. Only the verify request showed
    // the HUD, so only it hides one.
    const bool codeRequest = tag == m_verifyRequestTag;
    if (codeRequest) {
        m_verifyRequestTag = nullptr;
        ProgressHud::hideHUDForViewAnimated(this, true);
    } else {
        m_registTag = nullptr;
    }
    const OlderSignInRules::Notice notice
        = codeRequest ? OlderSignInRules::codeFailure(error) : OlderSignInRules::resendFailure(error);
    // A frozen notice shows an alert instead of a toast.
    if (notice.kind == OlderSignInRules::Notice::Kind::FrozenAlert)
        OlderSignInLooks::showFrozenAlert();
    else
        CnToastView::toastInViewWithText(this, notice.text);
}

} // namespace lantu
