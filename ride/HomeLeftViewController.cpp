/*
 * Shows the side menu. LeftMenuModel holds the rows and the update state; this controller draws
 * them in a table, passes taps on to its delegate, and rebuilds a row whenever the model reports a
 * change. Version details come from the application object when one runs. Notifications for a set
 * user name and a found update keep the account and about rows current. After each change
 * tellDelegate reports the model's update mark. The destructor detaches the observers, the update
 * alert and the table.
 */
#include "ride/HomeLeftViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/UpdateNotice.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/DeviceScreenHeight.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "ride/HomeMenuTableViewCell.h"
#include "ride/MenuRowRecord.h"

namespace lantu {

namespace {

// The application object, when the app runs (screens made alone, as in tests, have none).
AppDelegate* runningAppDelegate()
{
    // Without an application there is no delegate to ask.
    return Application::sharedApplication() ? AppDelegate::sharedDelegate() : nullptr;
}

// The menu table is a little wider than its cells.
constexpr qreal kMenuWidth = 198.4;
constexpr qreal kCellWidth = 196;

bool isSmallScreen()
{
    return DeviceScreenHeight::getDeviceTypeByHeight() == DeviceScreenHeight::kShortScreen;
}

} // namespace

// Without a running app the version fields keep their default values.
LeftMenuModel::Start HomeLeftViewController::startValues()
{
    const CnLoginInfo* info = CnLoginInfo::instance();
    LeftMenuModel::Start start {
        .uid = info->uid(), .person = CnLoginInfo::instance()->personInfo(), .nick = info->nick()
    };
    if (const AppDelegate* app = runningAppDelegate()) {
        start.versionString = app->versionString();
        start.versionUrl = app->versionUrl();
    }
    return start;
}

// The constructor that takes Start values directly lets a menu be built from given values.
HomeLeftViewController::HomeLeftViewController(HomeLeftViewOperateDelegate* delegate, QWidget* parent)
    : HomeLeftViewController(delegate, startValues(), parent)
{
}

HomeLeftViewController::HomeLeftViewController(
    HomeLeftViewOperateDelegate* delegate, const LeftMenuModel::Start& start, QWidget* parent)
    : BaseViewController(parent)
    , m_delClick(delegate)
    , m_model(std::make_unique<LeftMenuModel>(start))
    , m_version(start)
{
    NotificationCenter* center = NotificationCenter::defaultCenter();
    // Both observers are removed in the destructor.
    center->addObserver(this, AppNotifications::kNameSet, [this](const Notification&) { userNameSetComplete(); });
    center->addObserver(this, AppNotifications::kHasUpdate, [this](const Notification&) { hasSoftWareUpdate(); });
    // The delegate hears the update state once at construction, before any view exists.
    tellDelegate();
}

HomeLeftViewController::~HomeLeftViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    // The alert may outlive this menu, so it is detached only while it still points here.
    if (m_alertUpdate && m_alertUpdate->delegate() == this)
        m_alertUpdate->setDelegate(nullptr);
    // The table exists only once the view has loaded.
    if (m_tbvMenu) {
        m_tbvMenu->setDataSource(nullptr);
        m_tbvMenu->setDelegate(nullptr);
    }
}

void HomeLeftViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initViews();
}

void HomeLeftViewController::initViews()
{
    QPalette colours = palette();
    colours.setBrush(QPalette::Window, Image::named(QStringLiteral("me_bg_normal.png")).patternBrush());
    setPalette(colours);
    setAutoFillBackground(true);
    const bool small = isSmallScreen();
    // From system version 7 on, the logo drops 20 points lower.
    const int lift = CnHelper::getDeviceSystemVersion() >= 7 ? 20 : 0;
    m_imgvLogo = new ImageView(Image::named(QStringLiteral("setting_logo.png")), this);
    // For example, a large screen with the lift puts the logo at y 105, and a small one at y 95.
    m_imgvLogo->setGeometry(38, (small ? 75 : 85) + lift, 119, 105);
    const int height = Screen::bounds().height();
    const int tableHeight = small ? 260 : 300;
    m_tbvMenu = new TableView(this);
    m_tbvMenu->setAutoFillBackground(false);
    // The table sits at the screen's bottom: on a 568-point screen a 300-point table starts at y
    // 268, and its 198.4 width rounds up to 199.
    m_tbvMenu->setGeometry(QRectF(0, height - tableHeight, kMenuWidth, tableHeight).toAlignedRect());
    m_tbvMenu->setDataSource(this);
    m_tbvMenu->setDelegate(this);
    m_tbvMenu->reloadData();
}

void HomeLeftViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    Analytics::instance()->beginLogPageView(QStringLiteral("HomeLeftViewController"));
}

void HomeLeftViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(QStringLiteral("HomeLeftViewController"));
}

// The application object knows the newest version; a menu made without one keeps what it was given.
void HomeLeftViewController::refreshVersion()
{
    if (const AppDelegate* app = runningAppDelegate()) {
        m_version.versionString = app->versionString();
        m_version.versionUrl = app->versionUrl();
        m_versionDescription = app->versionDescription();
    }
}

void HomeLeftViewController::tellDelegate()
{
    if (m_delClick)
        m_delClick->hasLeftMenuUpdate(m_model->hasUpdate());
}

qreal HomeLeftViewController::rowHeight()
{
    return isSmallScreen() ? 52 : 60;
}

int HomeLeftViewController::tableViewNumberOfRowsInSection(TableView*, int)
{
    return int(m_model->rows().size());
}

TableViewCell* HomeLeftViewController::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    auto* cell = qobject_cast<HomeMenuTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(HomeMenuTableViewCell::kReuseIdentifier));
    // A new cell is made only when the table has none to reuse.
    if (!cell)
        cell
            = new HomeMenuTableViewCell(HomeMenuTableViewCell::kReuseIdentifier, QRectF(0, 0, kCellWidth, rowHeight()));
    // A row outside the model's list gets an empty map.
    cell->refreshData(m_model->rows().value(row).toMap());
    return cell;
}

qreal HomeLeftViewController::tableViewHeightForRowAtIndexPath(TableView*, int)
{
    return rowHeight();
}

void HomeLeftViewController::tableViewDidSelectRowAtIndexPath(TableView*, int row)
{
    // A tap does nothing unless the delegate accepts left-menu clicks; the selection is still
    // cleared below.
    if (m_delClick && m_delClick->respondsToClickOperateLeft()) {
        const LeftMenuModel::Tap tap = m_model->tap(row);
        // The about row's update alert replaces the normal report.
        if (tap.showUpdateAlert) {
            showUpdateAlert();
        } else {
            if (row == LeftMenuModel::kQuickCallRow) {
                replaceRow(row, true); // the tap cleared its mark
                tellDelegate();
            }
            // Rows without a report tell the delegate nothing.
            if (!tap.report.isEmpty() && m_delClick)
                m_delClick->clickOperateLeft(tap.report);
        }
    }
    cancelSelect();
}

void HomeLeftViewController::cancelSelect()
{
    if (m_tbvMenu && m_tbvMenu->indexPathForSelectedRow())
        m_tbvMenu->deselectRowAtIndexPathAnimated(*m_tbvMenu->indexPathForSelectedRow(), true);
}

// The application object may already show the same alert; then that one stays the only one.
void HomeLeftViewController::showUpdateAlert()
{
    // An alert already made by this menu is shown again, not rebuilt.
    if (!m_alertUpdate) {
        // An update alert shown elsewhere is brought forward instead of opening a second one.
        for (AlertView* alert : AlertView::visibleAlerts()) {
            if (alert->tag() == kUpdateAlertTag) {
                alert->raise();
                return;
            }
        }
        refreshVersion();
        const UpdateNotice::Version version { m_version.versionString, m_version.versionUrl, m_versionDescription };
        m_alertUpdate = new AlertView(UpdateNotice::alertTitle(version), UpdateNotice::alertMessage(version), this,
            Localization::text("取消"), { Localization::text("升级") });
        m_alertUpdate->setTag(kUpdateAlertTag);
    }
    m_alertUpdate->show();
}

void HomeLeftViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Only the upgrade button at index 1 acts.
    if (alertView->tag() != kUpdateAlertTag || buttonIndex != 1)
        return;
    refreshVersion();
    // The link is opened and the about row marked only when the version address gives a valid URL.
    // The analytics event is logged either way.
    if (const std::optional<QUrl> url = UpdateNotice::upgradeAddress(m_version.versionUrl)) {
        if (Application* application = Application::sharedApplication())
            application->openURL(*url);
        clickCell(LeftMenuModel::kAboutRow);
    }
    Analytics::instance()->event(UpdateNotice::kUpdateEvent);
}

void HomeLeftViewController::clickCell(int index)
{
    // The model reports whether the row's look changed; if it did not, the table is left as it is.
    if (!m_model->clickCell(index))
        return;
    replaceRow(index, true);
    tellDelegate();
}

void HomeLeftViewController::replaceRow(int index, bool animateDelete)
{
    if (!m_tbvMenu)
        return;
    // Deleting and inserting the same index in one batch makes the table ask for the row again,
    // with its new data; the insert always fades in.
    m_tbvMenu->beginUpdates();
    m_tbvMenu->deleteRowsAtIndexPathsWithRowAnimation(
        { index }, animateDelete ? TableView::RowAnimation::Fade : TableView::RowAnimation::None);
    m_tbvMenu->insertRowsAtIndexPathsWithRowAnimation({ index }, TableView::RowAnimation::Fade);
    m_tbvMenu->endUpdates();
}

void HomeLeftViewController::setAccount(bool fromPersonInfo)
{
    // The account row is rebuilt only when asked from personal info and the model reports a
    // change.
    if (fromPersonInfo && m_model->setAccount(CnLoginInfo::instance()->personInfo()))
        replaceRow(LeftMenuModel::kAccountRow, true);
}

void HomeLeftViewController::userNameSetComplete()
{
    setAccount(true);
}

void HomeLeftViewController::hasSoftWareUpdate()
{
    refreshVersion();
    // The about row and the delegate change only when the model takes the new version as an
    // update.
    if (!m_model->hasSoftWareUpdate(m_version.versionString))
        return;
    replaceRow(LeftMenuModel::kAboutRow, false);
    tellDelegate();
}

} // namespace lantu
