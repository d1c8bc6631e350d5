/*
 * Builds the sign-in screen's layout in code and wires its controls. viewDidLoad runs the build
 * steps in a fixed order, because later steps use widgets made by earlier ones: buildNumberRow
 * puts its widgets into m_viewContent from buildRegionPanel, and loadRegion writes to labels from
 * both. Most buttons come from makeTaggedButton, which tags each one and sends its click to
 * buttonPressed; that method switches on the tag to choose the code, terms, sign-in, check-box or
 * wallet action. The CodeCountdown made in the constructor switches the code button between its
 * waiting and ready looks. It pauses once the screen has disappeared and resumes when the screen
 * is about to appear.
 */
#include "app/NewLoginViewController.h"

#include "app/AppNotifications.h"
#include "app/CodeCountdown.h"
#include "app/SignInStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/PassThroughTapRecognizer.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/View.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QtMath>

namespace lantu {

namespace {

// Sizes are in view points. The panel is inset 10 from the top-left corner, and both of its field
// columns start at x 74 inside it.
constexpr int kPanelX = 10;
constexpr int kPanelY = 10;
constexpr int kPanelHeight = 71;
constexpr int kFieldX = 74;
constexpr int kFieldWidth = 220;
// The divider at y 35 splits the 71-high panel into the region row (y 2, height 31) and the number
// row (y 43).
constexpr int kDividerY = 35;
// The rows below the panel leave a 10-point gap under it: the panel's y of 10 plus its height of
// 71 gives 81, and 81 + 10 gives 91.
constexpr int kCodeRowY = 91;
constexpr int kTermsRowY = 140;
constexpr int kButtonsY = 180;
constexpr int kButtonHeight = 40;
const QColor kGreenTitleShadow = QColor::fromRgbF(0.804, 0.941, 0.467);
const QColor kLinkColor(44, 122, 20);

Image stretched(const char* name, const QMarginsF& caps)
{
    return CnHelperViews::resizeSourceWithImageNameWithInsets(QLatin1String(name), caps);
}

// The same caps serve the normal and pressed images, so both stretch alike to the button's size.
void setButtonBackgrounds(Button* button, const char* normal, const char* pressed, const QMarginsF& caps)
{
    button->setBackgroundImage(stretched(normal, caps), Button::State::Normal);
    button->setBackgroundImage(stretched(pressed, caps), Button::State::Highlighted);
}

Label* makeLabel(QWidget* parent, const QRect& frame, qreal fontSize, const QColor& colour)
{
    auto* label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextColor(colour);
    return label;
}

} // namespace

// The countdown is a child of the screen. Its ticked signal carries the seconds left to
// showCodeButtonWaiting, and finished restores the ready title.
NewLoginViewController::NewLoginViewController(QWidget* parent)
    : BaseViewController(parent)
    , m_countdown(new CodeCountdown(this))
{
    connect(m_countdown, &CodeCountdown::ticked, this, &NewLoginViewController::showCodeButtonWaiting);
    connect(m_countdown, &CodeCountdown::finished, this, &NewLoginViewController::showCodeButtonReady);
}

// Defined here rather than in the header because the header only forward-declares
// PassThroughTapRecognizer, and the unique_ptr needs the complete type to destroy it.
NewLoginViewController::~NewLoginViewController() = default;

void NewLoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    buildRegionPanel();
    buildNumberRow();
    buildCodeRow();
    buildTermsRow();
    buildButtons();
    setRightButtomItemAction(Localization::text("取消"), [this] { cancel(); });
    // The recognizer is not a child object, so the unique_ptr owns it. It reports a QPointF, which
    // is converted to a point in this view's coordinates.
    m_backgroundTap = std::make_unique<PassThroughTapRecognizer>(
        this, [this](PassThroughTapRecognizer* tap) { backgroundTaped(tap->location().toPoint()); });
    // The box starts checked; showCheckState then makes the image match.
    m_isAgree = true;
    showCheckState();
    const QString lastMobile = SignInStore::lastMobile();
    // A number from the opener takes precedence, and an empty one falls back to the stored last
    // mobile. A number set this way bypasses the field's validator, because setText is not
    // validated.
    m_numberTextField->setText(CnHelper::isEmpty(m_fillMobile) ? lastMobile : m_fillMobile);
    // Focus follows only the stored number. When no last mobile is stored but fillMobile filled
    // the field, focus still goes to the number field.
    if (!CnHelper::isEmpty(lastMobile))
        m_tfVerify->setFocus();
    else
        m_numberTextField->setFocus();
    setTitleText(Localization::text("一键登录"));
    NotificationCenter::defaultCenter()->addObserver(
        this, AppNotifications::kQuickLoginResult, [this](const Notification& n) { onAliQuickLoginResult(n); });
    // This runs last because showRegion writes to m_lbCountry and m_lbCountryCode, which only
    // exist after the build steps.
    loadRegion();
}

// The framed panel: the region row above the divider, the number row below it.
void NewLoginViewController::buildRegionPanel()
{
    m_viewContent = new QWidget(this);
    // The panel is as wide as the frame less 10 on each side; for example, a 320-wide frame gives
    // a 300-wide panel.
    m_viewContent->setGeometry(kPanelX, kPanelY, int(m_framerect.width()) - 2 * kPanelX, kPanelHeight);
    auto* background
        = new ImageView(stretched("login_information_bg.png", Image::edgeInsets(5, 5, 5, 5)), m_viewContent);
    background->setGeometry(m_viewContent->rect());
    const int width = m_viewContent->width();

    Label* region = makeLabel(m_viewContent, QRect(12, 2, 56, 31), 16, Qt::black);
    region->setText(Localization::text("地区"));
    // The label is 30 narrower than the field column (190 instead of 220), leaving room for the
    // arrow placed 22 points from the panel's right edge.
    m_lbCountry = makeLabel(m_viewContent, QRect(kFieldX, 2, kFieldWidth - 30, 31), 16, Qt::black);
    auto* arrow = new ImageView(Image::named(QStringLiteral("me_arrow.png")), m_viewContent);
    arrow->setGeometry(width - 22, 11, 8, 13);
    auto* divider = new ImageView(Image::named(QStringLiteral("login_information_line.png")), m_viewContent);
    divider->setGeometry(0, kDividerY, width, 1);

    // The button is made after the labels and the arrow, so as a later sibling it stacks above
    // them and takes the taps over the country label's area.
    m_btnCountry = new Button(m_viewContent);
    m_btnCountry->setGeometry(kFieldX, 2, kFieldWidth, 31);
    connect(m_btnCountry, &Button::clicked, this, &NewLoginViewController::btnCountryClick);
}

// The calling code, a short line, and the number as the phone pad would take it: digits and "+*#".
void NewLoginViewController::buildNumberRow()
{
    m_lbCountryCode = makeLabel(m_viewContent, QRect(12, 43, 50, 21), 16, Qt::black);
    auto* line = new ImageView(Image::named(QStringLiteral("login_line.png")), m_viewContent);
    line->setGeometry(64, 40, 1, 27);

    m_numberTextField = new QLineEdit(m_viewContent);
    m_numberTextField->setGeometry(kFieldX, 43, kFieldWidth, 21);
    m_numberTextField->setFrame(false);
    // Turning off the frame and the focus rectangle, and setting a transparent background, lets
    // the panel's image show through as the field's only border.
    m_numberTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_numberTextField->setStyleSheet(QStringLiteral("background: transparent"));
    m_numberTextField->setPlaceholderText(Localization::text("输入您的手机号码"));
    m_numberTextField->setFont(Font::systemFontOfSize(16));
    m_numberTextField->setClearButtonEnabled(true);
    // The input hint asks for a dial pad. The validator also refuses other characters that are
    // typed or pasted: for "138-0", the "-" is rejected.
    m_numberTextField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_numberTextField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+*#]*")), m_numberTextField));
}

// The code button and the code field, which takes digits only, as the number pad would.
void NewLoginViewController::buildCodeRow()
{
    // The button spans x 10 to 130; the code field at x 137 follows it after a 7-point gap.
    m_getVerifyButton = makeTaggedButton(QRect(kPanelX, kCodeRowY, 120, 36), kTagGetCode);
    setButtonBackgrounds(m_getVerifyButton, "login_Verification_btn_normal.png", "login_Verification_btn_press.png",
        Image::edgeInsets(0, 6, 0, 6));
    m_getVerifyButton->titleLabel()->setFont(Font::systemFontOfSize(15));
    // Setting the ready look at build time gives the button its title and enabled state before any
    // countdown has run.
    showCodeButtonReady();

    m_tfVerify = new CnTextField(
        QRect(137, kCodeRowY, 170, 36), QStringLiteral("login_information_bg.png"), 6, 5, 8.5, 7.5, this);
    m_tfVerify->setFont(Font::systemFontOfSize(14));
    m_tfVerify->setInputMethodHints(Qt::ImhDigitsOnly);
    m_tfVerify->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_tfVerify));
    m_tfVerify->setPlaceholderText(Localization::text("输入验证码"));
}

void NewLoginViewController::buildTermsRow()
{
    m_checkButton = makeTaggedButton(QRect(kPanelX, kTermsRowY, 24, 24), kTagCheck);
    Label* agree = makeLabel(this, QRect(38, kTermsRowY, 92, 24), 13, QColor(90, 90, 90));
    agree->setText(Localization::text("我已阅读并同意"));
    // The label starts 92 wide and then shrinks to its fitted text width, so the terms link can
    // begin right after the text.
    agree->resize(agree->sizeThatFits().width(), agree->height());
    const QString termsTitle = Localization::text("《软件许可及服务协议》");
    // The link's width is measured from its title in the same 13-point font, then rounded up so
    // the text is not clipped.
    const int termsWidth = qCeil(CnHelperViews::getAutoSizeFont(termsTitle, Font::systemFontOfSize(13)).width());
    // QRect::right() is x + width - 1, so adding 1 places the link directly against the label with
    // no gap.
    Button* terms = makeTaggedButton(QRect(agree->geometry().right() + 1, kTermsRowY, termsWidth, 24), kTagTerms);
    terms->titleLabel()->setFont(Font::systemFontOfSize(13));
    terms->setTitleColor(kLinkColor, Button::State::Normal);
    terms->setTitleColor(kLinkColor.darker(140), Button::State::Highlighted);
    terms->setTitle(termsTitle, Button::State::Normal);
}

// The sign-in button beside the wallet's; binding a mobile number hides the wallet's and widens this one.
void NewLoginViewController::buildButtons()
{
    const QMarginsF caps = Image::edgeInsets(0, 7, 0, 7);
    // The two 145-wide buttons span x 10 to 155 and x 165 to 310, with a 10-point gap between
    // them.
    m_loginButton = makeTaggedButton(QRect(kPanelX, kButtonsY, 145, kButtonHeight), kTagSignIn);
    setButtonBackgrounds(m_loginButton, "dest_button_green.png", "dest_button_green_press.png", caps);
    m_loginButton->titleLabel()->setFont(Font::boldSystemFontOfSize(18));
    m_loginButton->titleLabel()->setShadowOffset({ 0, 1 });
    m_loginButton->setTitleColor(QColor(38, 77, 10), Button::State::Normal);
    m_loginButton->setTitleShadowColor(kGreenTitleShadow, Button::State::Normal);
    m_loginButton->setTitleShadowColor(kGreenTitleShadow, Button::State::Highlighted);
    m_loginButton->setTitle(Localization::text("登 录"), Button::State::Normal);

    m_btnAliQuickLogin = makeTaggedButton(QRect(165, kButtonsY, 145, kButtonHeight), kTagWallet);
    setButtonBackgrounds(m_btnAliQuickLogin, "login_button_alipay.png", "login_button_alipay_press.png", caps);
    m_btnAliQuickLogin->setImage(Image::named(QStringLiteral("login_alipay_login.png")), Button::State::Normal);
    m_btnAliQuickLogin->titleLabel()->setFont(Font::boldSystemFontOfSize(16));
    m_btnAliQuickLogin->setTitleColor(Qt::white, Button::State::Normal);
    m_btnAliQuickLogin->setTitle(Localization::text("支付宝登录"), Button::State::Normal);
}

Button* NewLoginViewController::makeTaggedButton(const QRect& frame, int tag)
{
    auto* button = new Button(this);
    button->setGeometry(frame);
    View::setTag(button, tag);
    // The lambda captures the button so buttonPressed receives it as the sender and can read its
    // tag.
    connect(button, &Button::clicked, this, [this, button] { buttonPressed(button); });
    return button;
}

void NewLoginViewController::buttonPressed(QWidget* sender)
{
    // A tag not listed below is ignored.
    switch (View::tag(sender)) {
    case kTagGetCode:
        getVerifyCode();
        break;
    case kTagTerms:
        openTerms();
        break;
    case kTagSignIn:
        signIn();
        break;
    case kTagCheck:
        m_isAgree = !m_isAgree;
        showCheckState();
        break;
    case kTagWallet:
        startWebSignIn();
        break;
    default:
        break;
    }
}

void NewLoginViewController::showCheckState()
{
    m_checkButton->setImage(
        Image::named(m_isAgree ? QStringLiteral("login_checkbox_checked") : QStringLiteral("login_checkbox_normal")),
        Button::State::Normal);
}

void NewLoginViewController::openTerms()
{
    // The terms screen gets its own navigation controller. If presenting did not take it (no
    // presenting controller is set), nothing owns it, so it is deleted here.
    auto* navigation = new NavigationController(new TermsViewController);
    presentViewControllerAnimatedCompletion(navigation, true);
    if (navigation->presentingViewController() == nullptr)
        delete navigation;
}

void NewLoginViewController::loadRegion()
{
    // The region is read from SignInStore once per load; pickViewConfirm writes it back.
    const SignInStore::Region region = SignInStore::loadRegion();
    m_currentCountryName = region.name;
    m_currentCountryCode = region.code;
    showRegion();
}

void NewLoginViewController::showRegion()
{
    m_lbCountry->setText(m_currentCountryName);
    // The code label adds a "+" prefix, so a code of "1" shows as "+1".
    m_lbCountryCode->setText(QLatin1Char('+') + m_currentCountryCode);
}

// Clearing focus from both fields closes the keyboard before a request or a progress view.
void NewLoginViewController::resignFields()
{
    m_numberTextField->clearFocus();
    m_tfVerify->clearFocus();
}

void NewLoginViewController::cancel()
{
    dismissViewControllerAnimatedCompletion(true);
}

// A tap outside the number field closes the keyboard, unless it went into the code field and has just given
// it the keyboard; one outside the region row, the picker and its bar also puts the picker away.
void NewLoginViewController::backgroundTaped(const QPoint& location)
{
    // The location is in this view's coordinates. The number field lies inside m_viewContent, so
    // the point is mapped into the panel. The code field, picker and bar are direct children, so
    // they are compared with the location unchanged.
    const QPoint inPanel = m_viewContent->mapFrom(this, location);
    if (!m_numberTextField->geometry().contains(inPanel)) {
        m_numberTextField->clearFocus();
        if (!m_tfVerify->geometry().contains(location))
            m_tfVerify->clearFocus();
    }
    // The recognizer fires after btnCountryClick has already slid the picker up, so returning here
    // keeps this same tap from sliding it back down.
    if (m_btnCountry->geometry().contains(inPanel))
        return;
    if (m_viewBar && m_viewBar->geometry().contains(location))
        return;
    // This runs when there is no picker or the tap landed outside it. pickViewCancle itself only
    // slides when the bar is fully up.
    if (!m_pickCountry || !m_pickCountry->geometry().contains(location))
        pickViewCancle();
}

void NewLoginViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Pairs with endLogPageView in viewWillDisappear.
    Analytics::instance()->beginLogPageView(kPageName);
    // The countdown resumes just before the screen shows, but pauses only in viewDidDisappear,
    // after the screen has fully left.
    m_countdown->resume();
}

void NewLoginViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
}

void NewLoginViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    m_countdown->pause();
}

int NewLoginViewController::count() const
{
    return m_countdown->count();
}

} // namespace lantu
