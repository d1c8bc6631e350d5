/*
 * A nickname form with two modes chosen by m_isSetName. In set mode its texts ask for a name; in
 * change mode the title reads as a change. buttonPressed checks the name, shows a HUD and sends
 * the set-name request with this screen as delegate. The reply hides the HUD and, for the current
 * session, saves the name into the account's person info. Set mode then dismisses and posts
 * login-ok; change mode pops the navigation. Both modes post name-set.
 */
#include "app/NameViewController.h"

#include "app/AppNotifications.h"
#include "app/NicknameRule.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"

namespace lantu {

namespace {

const QString kNameKey = QStringLiteral("name");
const QColor kTitleShadow(205, 240, 119);

} // namespace

NameViewController::NameViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void NameViewController::viewDidLoad()
{
    // The base class loads first; buildViews must run before the button images and texts below are
    // applied.
    BaseViewController::viewDidLoad();
    buildViews();
    // Caps of 7 on the left and right keep the image's ends their size when it is stretched to the
    // button's 280 width.
    const QMarginsF caps = Image::edgeInsets(0, 7, 0, 7);
    m_actionButton->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("butten_green_normal"), caps),
        Button::State::Normal);
    m_actionButton->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("butten_green_press"), caps),
        Button::State::Highlighted);
    m_actionButton->setTitleShadowColor(kTitleShadow, Button::State::Normal);
    m_actionButton->setTitleShadowColor(kTitleShadow, Button::State::Highlighted);
    m_nameTextField->setFocus();
    setTitleText(Localization::text("填写昵称"));
    // Hidden in both modes; the screen's own ways out are the dismiss and pop after a confirmed
    // save.
    navigationItem()->setHidesBackButton(true);
    // The current name fills the field; an empty or missing name leaves only the placeholder.
    const std::optional<QVariantMap>& person = CnLoginInfo::instance()->personInfo();
    if (person && !CnHelper::isEmpty(person->value(kNameKey)))
        m_nameTextField->setText(person->value(kNameKey).toString());
}

// What the screen's layout holds: the hint, the field and the button with the texts of the change form.
void NameViewController::buildViews()
{
    m_hintLabel = new Label(this);
    m_hintLabel->setGeometry(20, 20, 280, 22);
    m_hintLabel->setFont(Font::systemFontOfSize(15));
    m_hintLabel->setTextColor(QColor(90, 90, 90));
    m_hintLabel->setText(Localization::text("请输入新的昵称"));

    m_nameTextField = new CnTextField(QRect(20, 50, 280, 40), this);
    m_nameTextField->setFont(Font::systemFontOfSize(16));
    m_nameTextField->setPlaceholderText(Localization::text("2-16个字符"));
    // Return in the field takes the same path as the button.
    connect(m_nameTextField, &QLineEdit::returnPressed, this, &NameViewController::textFieldShouldReturn);

    m_actionButton = new Button(this);
    m_actionButton->setGeometry(20, 110, 280, 40);
    m_actionButton->titleLabel()->setFont(Font::boldSystemFontOfSize(18));
    m_actionButton->titleLabel()->setShadowOffset({ 0, 1 });
    m_actionButton->setTitleColor(QColor(38, 77, 10), Button::State::Normal);
    m_actionButton->setTitle(Localization::text("保 存"), Button::State::Normal);
    connect(m_actionButton, &Button::clicked, this, &NameViewController::buttonPressed);
}

void NameViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    Analytics::instance()->beginLogPageView(kPageName);
    // Runs on every appearance, after viewDidLoad's title. Set mode replaces the hint and button
    // texts from buildViews, both states of the button included; change mode replaces only the
    // title.
    if (m_isSetName) {
        m_hintLabel->setText(Localization::text("填写昵称，方便司机联系您"));
        m_actionButton->setTitle(Localization::text("确 定"), Button::State::Normal);
        m_actionButton->setTitle(Localization::text("确 定"), Button::State::Highlighted);
    } else {
        setTitleText(Localization::text("修改昵称"));
    }
}

void NameViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
}

void NameViewController::buttonPressed()
{
    // Focus is cleared before the check, whatever its outcome.
    m_nameTextField->clearFocus();
    const QString name = m_nameTextField->text();
    // A non-empty problem is shown as a toast and nothing is sent.
    const QString problem = NicknameRule::problem(name);
    if (!problem.isEmpty()) {
        CnToastView::toastInViewWithText(this, problem);
        return;
    }
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(this, Localization::text("正在提交，请稍候"), true);
    // The answer comes back through the two delegate methods below.
    CnNetworkEngine::sharedInstance()->setNameDelegate(name, this);
}

bool NameViewController::textFieldShouldReturn()
{
    buttonPressed();
    return true;
}

void NameViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (commandOf(data) != ServiceCommand::SetName)
        return;
    // Hidden before the session check, so a stale answer still removes it.
    ProgressHud::hideHUDForViewAnimated(this, true);
    CnLoginInfo* account = CnLoginInfo::instance();
    // A name confirmed once the session it was asked for has ended (a sign-out meanwhile) is not the account's.
    if (!CnNetworkEngine::isOfTheSessionNow(tag))
        return;
    // No person info gives an empty map, so the saved info then holds only the name.
    QVariantMap person = account->personInfo().value_or(QVariantMap());
    person.insert(kNameKey, m_nameTextField->text());
    account->setPersonInfo(person);
    account->save();
    NotificationCenter* center = NotificationCenter::defaultCenter();
    // In set mode the name completes the registration, so login-ok carries the new-login flag.
    if (m_isSetName) {
        dismissViewControllerAnimatedCompletion(true);
        center->postNotificationName(
            AppNotifications::kLoginOk, this, { { AppNotifications::kNewLoginKey, QStringLiteral("1") } });
        Analytics::instance()->event(QStringLiteral("LoginOK"));
    } else if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
    // Posted in both modes, also in change mode when there is no navigation to pop.
    center->postNotificationName(AppNotifications::kNameSet, this);
}

void NameViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(this, true);
    // A rejected session posts invalid-token and shows no toast; any other error shows
    // NicknameRule's text for it.
    if (ServiceError::isRejectedSession(error)) {
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        return;
    }
    CnToastView::toastInViewWithText(this, NicknameRule::failureText(error));
}

} // namespace lantu
