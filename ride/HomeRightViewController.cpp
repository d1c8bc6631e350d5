#include "ride/HomeRightViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/StoreOperations.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnAPIRequest.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/DeviceScreenHeight.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "ride/HomeMenuTableViewCell.h"
#include "ride/RecommomdButton.h"

namespace lantu {

namespace {

// The application object, when the app runs (screens made alone, as in tests, have none).
AppDelegate* runningAppDelegate()
{
    return Application::sharedApplication() ? AppDelegate::sharedDelegate() : nullptr;
}

constexpr qreal kMenuWidth = 198.4;

bool isSmallScreen()
{
    return DeviceScreenHeight::getDeviceTypeByHeight() == DeviceScreenHeight::kShortScreen;
}

} // namespace

HomeRightViewController::HomeRightViewController(
    HomeRightViewOperateDelegate* delegate, const QString& city, QWidget* parent)
    : BaseViewController(parent)
    , m_delClick(delegate)
    , m_model(std::make_unique<RightMenuModel>(CnLoginInfo::instance()->uid(), city))
{
    NotificationCenter::defaultCenter()->addObserver(
        this, AppNotifications::kTCPDataReceived, [this](const Notification&) { reloadMessage(); });
    initTableViewDataByUserdefault();
}

HomeRightViewController::~HomeRightViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    if (CnNetworkEngine* engine = CnNetworkEngine::sharedInstance())
        engine->clearDelegate(this);
    if (m_tbvMenu) {
        m_tbvMenu->setDataSource(nullptr);
        m_tbvMenu->setDelegate(nullptr);
    }
}

void HomeRightViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initViews();
}

void HomeRightViewController::initViews()
{
    QPalette colours = palette();
    colours.setBrush(QPalette::Window, Image::named(QStringLiteral("me_bg_normal.png")).patternBrush());
    setPalette(colours);
    setAutoFillBackground(true);
    const bool small = isSmallScreen();
    const int top = CnHelper::getDeviceSystemVersion() >= 7 ? 20 : 0;
    m_tbvMenu = new TableView(this);
    m_tbvMenu->setAutoFillBackground(false);
    m_tbvMenu->setGeometry(QRectF(0, top, kMenuWidth, small ? 312 : 360).toAlignedRect());
    m_tbvMenu->setDataSource(this);
    m_tbvMenu->setDelegate(this);

    const int buttonHeight = small ? 52 : 60;
    const int height = Screen::bounds().height();
    m_btnRecommomd
        = new RecommomdButton(QRectF(0, height - buttonHeight, kMenuWidth, buttonHeight).toAlignedRect(), this);
    m_btnRecommomd->img_head()->setImage(Image::named(QStringLiteral("me_ico_recommend.png")));
    m_btnRecommomd->lb_text()->setText(Localization::text("应用推荐"));
    m_btnRecommomd->lb_text()->setTextColor(QColor::fromRgbF(0.81640625, 0.81640625, 0.81640625));
    m_btnRecommomd->lb_text()->setShadowColor(QColor::fromRgbF(0.015625, 0.015625, 0.015625, 0.8));
    m_btnRecommomd->lb_text()->setShadowOffset(QPointF(0, 1));
    m_btnRecommomd->setBackgroundImage(Image::named(QStringLiteral("me_bg_press.png")), Button::State::Highlighted);
    connect(m_btnRecommomd, &Button::clicked, this, [this] { onClickRecommomd(); });
    setRecommomdIsShow(m_model->recommendMarked(), m_model->recommendShown());
    m_tbvMenu->reloadData();
}

void HomeRightViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    Analytics::instance()->beginLogPageView(QStringLiteral("HomeRightViewController"));
}

void HomeRightViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(QStringLiteral("HomeRightViewController"));
}

static HomeRightViewController::UnreadSource& unreadSource()
{
    static HomeRightViewController::UnreadSource source;
    return source;
}

void HomeRightViewController::setUnreadSource(UnreadSource source)
{
    unreadSource() = std::move(source);
}

RightMenuModel::UnreadCounts HomeRightViewController::unreadCounts()
{
    if (const UnreadSource& source = unreadSource())
        return source();
    const AppDelegate* app = runningAppDelegate();
    StoreOperations* store = app ? app->storeOperations() : nullptr;
    if (!store)
        return {};
    return { .orders = store->totalUnreadMsgCount(StoreOperations::UnreadOrders),
        .assistant = store->totalUnreadMsgCount(StoreOperations::UnreadAssistant) };
}

qreal HomeRightViewController::rowHeight()
{
    return isSmallScreen() ? 52 : 60;
}

void HomeRightViewController::tellDelegate()
{
    if (m_delClick)
        m_delClick->hasRightMenuUpdate(m_model->hasUpdate());
}

void HomeRightViewController::reloadTable()
{
    if (m_tbvMenu)
        m_tbvMenu->reloadData();
}

void HomeRightViewController::initTableViewDataByUserdefault()
{
    m_model->rebuild(unreadCounts());
    setRecommomdIsShow(m_model->recommendMarked(), m_model->recommendShown());
    tellDelegate();
    reloadTable();
}

void HomeRightViewController::reloadMessage()
{
    m_model->reloadMessage(unreadCounts());
    tellDelegate();
    reloadTable();
}

void HomeRightViewController::downloadUserProfile(bool refreshNow)
{
    if (!m_model->beginDownload(refreshNow))
        return;
    CnNetworkEngine::sharedInstance()->getUserProfile(this);
}

void HomeRightViewController::cnNetworkEngineDataReceivedTag(CnNetworkEngine*, const QVariantMap& data, CnAPIRequest*)
{
    if (commandOf(data) != ServiceCommand::GetUserProfile)
        return;
    if (m_model->receiveProfile(data.value(QStringLiteral("result")).toMap()))
        reloadUserProfileAndTableView();
}

void HomeRightViewController::cnNetworkEngineErrorTag(CnNetworkEngine*, const Error& error, CnAPIRequest*)
{
    switch (m_model->fail(error)) {
    case RightMenuModel::Failure::NetworkToast:
        CnToastView::showToastText(Window::keyWindow(), Localization::text("网络异常，请检查"));
        break;
    case RightMenuModel::Failure::InvalidToken:
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        break;
    case RightMenuModel::Failure::DroppedProfile:
    case RightMenuModel::Failure::Ignored:
        break;
    }
}

void HomeRightViewController::reloadUserProfileAndTableView()
{
    if (!m_model->applyProfile(unreadCounts()))
        return;
    tellDelegate();
    reloadTable();
}

void HomeRightViewController::reloadInfoByCityConfig(const QString& city)
{
    const std::optional<RightMenuModel::CityChange> change = m_model->reloadInfoByCityConfig(city);
    if (!change)
        return;
    setRecommomdIsShow(m_model->recommendMarked(), m_model->recommendShown());
    if (m_tbvMenu && change->inserted)
        m_tbvMenu->insertRowsAtIndexPathsWithRowAnimation({ *change->inserted }, TableView::RowAnimation::Fade);
    if (m_tbvMenu && change->removed)
        m_tbvMenu->deleteRowsAtIndexPathsWithRowAnimation({ *change->removed }, TableView::RowAnimation::Fade);
    tellDelegate();
}

void HomeRightViewController::setRecommomdIsShow(bool marked, bool shown)
{
    m_model->setRecommomd(marked, shown);
    if (!m_btnRecommomd)
        return;
    const int y = isSmallScreen() ? 0 : 7;
    ImageView* check = m_btnRecommomd->imgv_check();
    if (marked) {
        check->setImage(Image::named(QStringLiteral("me_ico_new.png")));
        check->setGeometry(155, 17 + y, 32, 17);
    } else {
        check->setImage(Image::named(QStringLiteral("me_arrow.png")));
        check->setGeometry(172, 19 + y, 9, 13);
    }
    m_btnRecommomd->lbUnRead()->setText(QString());
    m_btnRecommomd->lbUnRead()->hide();
    m_btnRecommomd->setVisible(shown);
}

void HomeRightViewController::onClickRecommomd()
{
    setRecommomdIsShow(false, true);
    clickCell(int(m_model->rows().size()));
    if (m_delClick && m_delClick->respondsToClickOperateRight())
        m_delClick->clickOperateRight(QStringLiteral("tell_recommend"));
}

void HomeRightViewController::clickCell(int index)
{
    const bool row = index >= 0 && index < m_model->rows().size();
    m_model->clickCell(index);
    if (row && m_tbvMenu) {
        m_tbvMenu->beginUpdates();
        m_tbvMenu->deleteRowsAtIndexPathsWithRowAnimation({ index }, TableView::RowAnimation::Fade);
        m_tbvMenu->insertRowsAtIndexPathsWithRowAnimation({ index }, TableView::RowAnimation::Fade);
        m_tbvMenu->endUpdates();
    }
    tellDelegate();
}

void HomeRightViewController::cancelSelect()
{
    if (m_tbvMenu && m_tbvMenu->indexPathForSelectedRow())
        m_tbvMenu->deselectRowAtIndexPathAnimated(*m_tbvMenu->indexPathForSelectedRow(), true);
}

int HomeRightViewController::tableViewNumberOfRowsInSection(TableView*, int)
{
    return int(m_model->rows().size());
}

TableViewCell* HomeRightViewController::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    auto* cell = qobject_cast<HomeMenuTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(HomeMenuTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell
            = new HomeMenuTableViewCell(HomeMenuTableViewCell::kReuseIdentifier, QRectF(0, 0, kMenuWidth, rowHeight()));
        cell->imgv_line()->setGeometry(QRectF(0, rowHeight() - 2, kMenuWidth, 2).toAlignedRect());
    }
    cell->refreshData(m_model->rows().value(row).toMap());
    return cell;
}

qreal HomeRightViewController::tableViewHeightForRowAtIndexPath(TableView*, int)
{
    return rowHeight();
}

void HomeRightViewController::tableViewDidSelectRowAtIndexPath(TableView*, int row)
{
    if (m_delClick && m_delClick->respondsToClickOperateRight()) {
        const QString type = m_model->rows().value(row).toMap().value(QStringLiteral("type")).toString();
        clickCell(row);
        if (m_delClick)
            m_delClick->clickOperateRight(type);
    }
    cancelSelect();
}

} // namespace lantu
