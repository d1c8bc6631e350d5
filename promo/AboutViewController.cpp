/*
 * Builds the About screen's views on first load, shows the bundle version and runs an update check
 * from its button. While a check runs, the screen is busy: the button ignores the mouse and the
 * indicator spins. The check asks the network engine and keeps the returned request as a tag. The
 * engine's data and error callbacks act only on that tag: they return the screen to idle and turn
 * the answer into a toast, an upgrade alert or an invalid-token notification. Choosing upgrade in
 * that alert opens the address the last answer gave. Page-view analytics start and end with the
 * screen's appearance.
 */
#include "promo/AboutViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/UpdateNotice.h"
#include "foundation/CnHelper.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/DeviceInfo.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/ActivityIndicatorView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "promo/UpdateCheckRules.h"

#include <QUrl>

namespace lantu {

namespace {

void showWindowToast(const QString& text)
{
    CnToastView::showToastText(Window::keyWindow(), text);
}

} // namespace

AboutViewController::AboutViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void AboutViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    buildViews();
    setTitleText(Localization::text("关于软件"));
    setBackButtonItem(Localization::text("返回"));
    // On system version 7 or later the refresh icon is shifted 10 points to the right; on earlier
    // versions it stays at the button's edge.
    const qreal imageLeft = CnHelper::getDeviceSystemVersion() >= 7 ? 10 : 0;
    m_refreshBtn->setImageEdgeInsets(Image::edgeInsets(0, imageLeft, 0, 70));
    m_refreshBtn->setTitleEdgeInsets(Image::edgeInsets(0, 5, 0, 0));
    const QMarginsF caps = Image::edgeInsets(0, 12, 0, 12);
    m_refreshBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("btn_refresh_normal"), caps),
        Button::State::Normal);
    m_refreshBtn->setBackgroundImage(
        CnHelperViews::resizeSourceWithImageNameWithInsets(QStringLiteral("btn_refresh_press"), caps),
        Button::State::Highlighted);
    m_version->setText(Localization::text("当前版本") + QLatin1Char(' ') + DeviceInfo::instance()->bundleVersion());
    // The spinner starts stopped, so the screen opens idle with the check button enabled.
    m_indicatorView->stopAnimating();
}

// What the screen's layout holds: the app's name, the version line, the check button and its spinner.
void AboutViewController::buildViews()
{
    auto* name = new Label(this);
    name->setGeometry(20, 80, 280, 36);
    name->setFont(Font::boldSystemFontOfSize(26));
    name->setTextColor(QColor(67, 140, 30));
    name->setTextAlignment(Qt::AlignCenter);
    name->setText(Localization::text("岚途打车"));
    m_version = new Label(this);
    m_version->setGeometry(20, 155, 280, 24);
    m_version->setFont(Font::systemFontOfSize(16));
    m_version->setTextColor(QColor(80, 80, 80));
    m_version->setTextAlignment(Qt::AlignCenter);
    m_refreshBtn = new Button(this);
    m_refreshBtn->setGeometry(85, 200, 150, 40);
    m_refreshBtn->titleLabel()->setFont(Font::systemFontOfSize(15));
    m_refreshBtn->setTitleColor(QColor(60, 60, 60), Button::State::Normal);
    m_refreshBtn->setTitle(Localization::text("检查更新"), Button::State::Normal);
    m_refreshBtn->setImage(Image::named(QStringLiteral("ico_refresh")), Button::State::Normal);
    // Every click reaches checkUpdate, which ignores clicks while a check is running.
    connect(m_refreshBtn, &Button::clicked, this, &AboutViewController::checkUpdate);
    m_indicatorView = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this);
    // Over the check button's icon, which its image insets put 5 points in from the button's left.
    m_indicatorView->setGeometry(90, 210, 20, 20);
}

void AboutViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // A page view starts on will-appear and ends on will-disappear, so the time between them is
    // what Analytics records for this page.
    Analytics::instance()->beginLogPageView(kPageName);
}

void AboutViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
}

bool AboutViewController::isBusy() const
{
    // Busy is not a separate flag; it is read back from the button's mouse transparency, which
    // showBusy sets and showIdle clears.
    return m_refreshBtn->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void AboutViewController::showBusy()
{
    m_indicatorView->startAnimating();
    m_refreshBtn->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_refreshBtn->setImage(Image::named(QStringLiteral("ico_refresh_none")), Button::State::Normal);
}

void AboutViewController::showIdle()
{
    m_indicatorView->stopAnimating();
    m_refreshBtn->setImage(Image::named(QStringLiteral("ico_refresh")), Button::State::Normal);
    m_refreshBtn->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void AboutViewController::checkUpdate()
{
    if (isBusy())
        return;
    showBusy();
    // With no current city there is nothing to ask, so the up-to-date toast shows and the screen
    // goes straight back to idle.
    if (CnHelper::isEmpty(m_currentCity)) {
        showWindowToast(UpdateCheckRules::upToDateText());
        showIdle();
        return;
    }
    // The returned request is the tag both callbacks compare against. Answers carrying any other
    // request are ignored.
    m_checkTag = CnNetworkEngine::sharedInstance()->checkUpdateDelegate(m_currentCity, this);
}

void AboutViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_checkTag)
        return;
    // The tag is cleared before acting, so a second callback for the same request is ignored.
    m_checkTag = nullptr;
    showIdle();
    const UpdateCheckRules::Decision decision = UpdateCheckRules::decide(data, DeviceInfo::instance()->bundleVersion());
    switch (decision.kind) {
    case UpdateCheckRules::Decision::Kind::Nothing:
        // Only Nothing returns before the address is stored. UpToDate and Offer both store
        // decision.version.url and pass it on.
        return;
    case UpdateCheckRules::Decision::Kind::UpToDate:
        showWindowToast(UpdateCheckRules::upToDateText());
        break;
    case UpdateCheckRules::Decision::Kind::Offer:
        m_updateAlert
            = new AlertView(UpdateNotice::alertTitle(decision.version), UpdateNotice::alertMessage(decision.version),
                this, Localization::text("取消"), { Localization::text("升级") });
        m_updateAlert->show();
        break;
    }
    // The address is kept here for the alert's upgrade button and also handed to the app delegate,
    // when there is one.
    m_versionUrl = decision.version.url;
    if (AppDelegate* delegate = AppDelegate::sharedDelegate())
        delegate->setVersionUrl(m_versionUrl);
}

void AboutViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    if (!tag || tag != m_checkTag)
        return;
    m_checkTag = nullptr;
    showIdle();
    const UpdateCheckRules::Failure failure = UpdateCheckRules::failure(error);
    // An invalid token is posted as a notification for the app to handle rather than shown; every
    // other failure shows its text as a toast.
    if (failure.kind == UpdateCheckRules::Failure::Kind::InvalidToken)
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
    else
        showWindowToast(failure.text);
}

// Only a web address is opened; any other counts as none.
void AboutViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Only the upgrade button of the alert this screen made counts; cancel, and buttons of any
    // other alert, do nothing.
    if (alertView != m_updateAlert || buttonIndex != UpdateNotice::kUpgradeButton)
        return;
    const std::optional<QUrl> address = UpdateNotice::upgradeAddress(m_versionUrl);
    // Nothing opens without an application object, or when the stored address yields no URL.
    if (Application* application = Application::sharedApplication(); application && address)
        application->openURL(*address);
}

} // namespace lantu
