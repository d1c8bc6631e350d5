/*
 * Runs the order history screen. At load it builds the model, the row delegate and the list, and
 * connects the delegate's cancel and delete signals and the model's change signal. It then fetches
 * the signed-in user's orders through a FetchedResultsController that the model reads; each
 * appearance and each driver-coming notification rebuilds that query. Store access, the user id,
 * driver-coming handling, order-status queries and the conversation screen come through the
 * injected Services. Cancel and on-service delete requests go to the network engine, and
 * m_cancelOrder and m_closing hold the order in flight until its reply arrives in the delegate
 * callbacks, which then remove the row from the store.
 */
#include "trip/HistoryViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/store/FetchedResultsController.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/View.h"
#include "trip/ChatMainViewController.h"
#include "trip/HistoryListModel.h"
#include "trip/HistoryRules.h"
#include "trip/HistoryTableView.h"
#include "trip/HistroyTableCell.h"
#include "trip/Logging.h"

namespace lantu {

namespace {

// Page name for Analytics; beginLogPageView and endLogPageView must receive the same string to
// pair up.
const QString kPageName = QStringLiteral("HistoryViewController");
// Key of the userInfo map sent with a close request; the reply's userInfo carries the order id
// back under it, so the data callback can check it against m_closing.
const QString kHistroyItemKey = QStringLiteral("histroyItem");

} // namespace

// Uses the application object's services, which are all empty when no application delegate exists.
HistoryViewController::HistoryViewController(QWidget* parent)
    : HistoryViewController(applicationServices(), parent)
{
}

HistoryViewController::HistoryViewController(const Services& services, QWidget* parent)
    : BaseViewController(parent)
    , m_services(services)
{
}

// The model is detached from the list before the screen's children are torn down, so the list
// holds no model pointer while they go.
HistoryViewController::~HistoryViewController()
{
    if (m_tableView)
        m_tableView->setModel(nullptr);
}

// With no application delegate every field stays empty; each use below checks its field before
// calling it.
HistoryViewController::Services HistoryViewController::applicationServices()
{
    AppDelegate* app = AppDelegate::sharedDelegate();
    if (!app)
        return {};
    return { .store = app->storeOperations(),
        .userId = [] { return CnLoginInfo::instance()->uid(); },
        .onDriverComing = [app](const QVariantMap& result) { app->onDriverComing(result); },
        .getOrderStatusByHttp = [app](const QString& orderId) { app->getOrderStatusByHttp(orderId); },
        .makeConversation = [](const std::shared_ptr<HistroyList>& row) -> BaseViewController* {
            // The conversation opens the existing room of this order, not a new one.
            auto* chat = new ChatMainViewController;
            chat->setHistroyListItem(row);
            chat->setOrderId(row->orderid());
            chat->setIsNewRoom(false);
            return chat;
        } };
}

void HistoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBackButtonItem(Localization::text("返回"));
    setTitleText(Localization::text("历史打车"));
    setRightButtomItemAction(Localization::text("编辑"), [this] { editAction(); });

    // The model must exist before reloadQuery, which returns early without it, and before the
    // delegate, which keeps a reference to it.
    m_model = new HistoryListModel(this);
    m_cell = new HistroyTableCell(*m_model, m_measurer, this);
    connect(m_cell, &HistroyTableCell::cancelBtnClicked, this, &HistoryViewController::cancelBtnClicked);
    connect(m_cell, &HistroyTableCell::deleteClicked, this, &HistoryViewController::deleteRow);
    // Every content change re-runs the emptiness check, so deleting the last row brings up the
    // empty state.
    connect(m_model, &HistoryListModel::contentDidChange, this, &HistoryViewController::checkHistoryEmpty);

    m_tableView = new HistoryTableView(view());
    m_tableView->setGeometry(view()->rect());
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_tableView->viewport()->setAutoFillBackground(false);
    // Rows are never selected; a tap reaches selectRow through the clicked signal instead.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setItemDelegate(m_cell);
    m_tableView->setModel(m_model);
    connect(m_tableView, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A release the delegate used for a button or a swipe also emits clicked;
        // takeConsumedRelease reports and clears that flag, so the row is not opened as well.
        if (!m_cell->takeConsumedRelease())
            selectRow(index.row());
    });

    // The emptiness check answers for the query, made here on first use: with orders listed, the empty-list
    // image and label are never made (every opening used to make and size the label only to hide it).
    reloadQuery();
    // A driver accepting an order changes the listed states, so the query is rebuilt.
    NotificationCenter::defaultCenter()->addObserver(
        this, AppNotifications::kReceiveDriverCome, [this](const Notification&) { onReceiveDriverCome(); });
}

// The list takes the whole screen and follows it: the screen gets its size only once a container lays it
// out, after the list was made.
void HistoryViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(rect());
}

LocalStore* HistoryViewController::context() const
{
    // Null when the services carry no store or the store object has been destroyed, since the
    // field is a QPointer.
    return m_services.store ? m_services.store->managedObjectContext() : nullptr;
}

void HistoryViewController::reloadQuery()
{
    if (!m_model)
        return;
    // m_fetchedResultsController is a QPointer, so it is null after this delete; without a store
    // or a user id the model is then given null.
    delete m_fetchedResultsController;
    LocalStore* store = context();
    if (store && m_services.userId) {
        m_fetchedResultsController
            = new FetchedResultsController(store, HistroyList::historyRequest(m_services.userId()), this);
        // A failed fetch is only logged; the controller stays on the model.
        const Error error = m_fetchedResultsController->performFetch();
        if (!error.isNull())
            qCWarning(lcHistory) << "Error fetching messages:" << error.description();
    }
    m_model->setController(m_fetchedResultsController);
    // Runs after the model has its new controller, so the empty state matches the new query.
    checkHistoryEmpty();
}

void HistoryViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    reloadQuery();
    // Paired with endLogPageView in viewWillDisappear.
    Analytics::instance()->beginLogPageView(kPageName);
}

// The keys scroll the list as soon as it shows.
void HistoryViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (m_tableView)
        m_tableView->setFocus(Qt::OtherFocusReason);
}

void HistoryViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
}

void HistoryViewController::onReceiveDriverCome()
{
    reloadQuery();
}

void HistoryViewController::editAction()
{
    // The screen and the delegate each keep the flag: selectRow reads this one, painting and
    // hit-testing read the delegate's. The viewport repaint is needed because the rows themselves
    // have not changed.
    m_editing = !m_editing;
    if (m_cell)
        m_cell->setEditing(m_editing);
    setRightButtomItemTitle(Localization::text(m_editing ? "完成" : "编辑"));
    if (m_tableView)
        m_tableView->viewport()->update();
}

void HistoryViewController::checkHistoryEmpty()
{
    if (!m_tableView)
        return;
    // The image and label are found by tag; the first empty check makes them, and every later call
    // only toggles their visibility.
    const bool empty = m_model->rowCount() == 0;
    QWidget* image = View::viewWithTag(view(), kEmptyImageTag);
    QWidget* label = View::viewWithTag(view(), kEmptyLabelTag);
    if (empty && !image) {
        auto* car = new ImageView(Image::named(QStringLiteral("history_noorder_car.png")), view());
        // Fixed positions in the screen's view; the label is sized to its text after its font is
        // set.
        car->move(49, 104);
        View::setTag(car, kEmptyImageTag);
        image = car;
        auto* text = new Label(view());
        text->setText(Localization::text("还没有订单哦..."));
        text->setFont(Font::systemFontOfSize(18));
        text->setTextColor(QColor::fromRgbF(0.578125, 0.578125, 0.578125));
        text->setShadowColor(Qt::white);
        text->setShadowOffset(QPointF(0, 1));
        text->move(147, 116);
        text->sizeToFit();
        View::setTag(text, kEmptyLabelTag);
        label = text;
    }
    // While orders are listed and nothing has been made yet, both pointers are null and skipped.
    for (QWidget* widget : { image, label }) {
        if (widget)
            widget->setVisible(empty);
    }
    m_tableView->setVisible(!empty);
}

void HistoryViewController::selectRow(int row)
{
    // Ignored for a row without an order and in edit mode, where taps belong to the delete
    // buttons.
    const auto order = m_model ? m_model->rowAt(row) : nullptr;
    if (!order || m_editing)
        return;
    // HistoryRules::select decides, from the order, the order id this screen was opened with and
    // the current time, whether to open the conversation, go back, show a toast, or a combination
    // of going back and a toast.
    const HistoryRules::Selection selection
        = HistoryRules::select(*order, m_orderId, Scheduler::instance()->nowSeconds());
    if (selection.openConversation) {
        if (m_services.makeConversation && navigationController())
            navigationController()->pushViewControllerAnimated(m_services.makeConversation(order), true);
        return;
    }
    // When going back, the toast goes into the navigation controller's view, since this screen's
    // view leaves with the pop.
    QWidget* toastHost = view();
    if (selection.goBack && navigationController()) {
        toastHost = navigationController()->view();
        navigationController()->popViewControllerAnimated(true);
    }
    if (!selection.toast.isEmpty())
        CnToastView::toastInViewWithText(toastHost, selection.toast);
}

void HistoryViewController::removeFromStore(const std::shared_ptr<HistroyList>& order)
{
    LocalStore* store = context();
    // An order already deleted is skipped, so a late reply cannot delete it twice; a failed save
    // is only logged and the row may stay.
    if (!store || !order || order->isDeleted())
        return;
    store->deleteObject(order);
    const Error error = store->save();
    if (!error.isNull())
        qCWarning(lcHistory) << "deleting an order failed:" << error.description();
}

void HistoryViewController::deleteRow(const std::shared_ptr<HistroyList>& order)
{
    if (!order)
        return;
    // HistoryRules::deletion picks one of three paths: delete locally at once, refuse with an
    // alert for a booking still waiting, or close the order on the service first.
    switch (HistoryRules::deletion(*order, Scheduler::instance()->nowSeconds())) {
    case HistoryRules::Deletion::Local:
        removeFromStore(order);
        return;
    case HistoryRules::Deletion::Refused:
        (new AlertView(Localization::text("提示"), Localization::text("预约中，无法删除。点击\"取消\"按钮可取消预约"),
             nullptr, Localization::text("确定")))
            ->show();
        return;
    case HistoryRules::Deletion::OnService:
        break;
    }
    // The HUD stays until either reply callback hides it.
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(view(), Localization::text("正在同步服务器，请稍后"), true);
    const QVariantMap dict { { QStringLiteral("pid"), m_services.userId ? m_services.userId() : QString() },
        { QStringLiteral("oid"), order->orderid() }, { QStringLiteral("did"), order->driverid() } };
    // Only one close is tracked; the request's userInfo names the order so the reply can be
    // matched against m_closing.
    m_closing = order;
    CnNetworkEngine::sharedInstance()->closeOrderDelegateWithInfo(
        dict, this, { { kHistroyItemKey, order->orderid() } });
}

void HistoryViewController::cancelBtnClicked(const std::shared_ptr<HistroyList>& order)
{
    // Kept until the alert answers; the alert's tag tells its answer apart from other alerts this
    // screen is the delegate of.
    m_cancelOrder = order;
    auto* alert = new AlertView(Localization::text("取消叫车"), Localization::text("您确定要取消叫车吗？"), this,
        Localization::text("不取消"), { Localization::text("取消叫车") });
    alert->setTag(kCancelAlertTag);
    alert->show();
}

void HistoryViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    if (alertView->tag() != kCancelAlertTag)
        return;
    // The alert names its order: one that left the list meanwhile is not cancelled.
    const bool present = m_cancelOrder && !m_cancelOrder->isDeleted() && m_model && m_model->rowOf(m_cancelOrder) >= 0;
    // Any index but 1, or an order no longer listed, drops the remembered order and sends nothing.
    if (buttonIndex != 1 || !present) {
        m_cancelOrder.reset();
        return;
    }
    const QVariantMap dict { { QStringLiteral("pid"), m_services.userId ? m_services.userId() : QString() },
        { QStringLiteral("oid"), m_cancelOrder->orderid() } };
    // cnNetworkEngineDataReceivedTag and cnNetworkEngineErrorTag then act on m_cancelOrder and
    // clear it.
    CnNetworkEngine::sharedInstance()->cancelOrderDelegate(dict, this);
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(view(), Localization::text("取消中"), true);
}

void HistoryViewController::toast(const QString& text)
{
    CnToastView::toastInViewWithText(view(), text);
}

// Reply to a close request: the row is removed only when m_closing still names the order sent.
// m_closing is cleared either way.
void HistoryViewController::cnNetworkEngineDataReceivedTagUserInfo(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag, const QVariantMap& userInfo)
{
    Q_UNUSED(engine)
    Q_UNUSED(data)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // The reply names the order it was sent for; the row deleted is that one.
    if (m_closing && m_closing->orderid() == userInfo.value(kHistroyItemKey).toString())
        removeFromStore(m_closing);
    m_closing.reset();
}

void HistoryViewController::cnNetworkEngineErrorTagUserInfo(
    CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag, const QVariantMap& userInfo)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    Q_UNUSED(userInfo)
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // After a failed close the row stays in the store.
    m_closing.reset();
    // An invalid token is announced app-wide as a notification; any other failure shows the
    // sync-failed toast.
    if (HistoryRules::closeFailure(error) == HistoryRules::CloseFailure::InvalidToken)
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
    else
        toast(Localization::text(HistoryRules::kSyncFailedToast));
}

void HistoryViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(data)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // Reply to a cancel request; removeFromStore ignores a null or already deleted order.
    removeFromStore(m_cancelOrder);
    m_cancelOrder.reset();
}

void HistoryViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // cancelFailed runs before the reset because its delete and status-query branches read
    // m_cancelOrder.
    cancelFailed(error);
    m_cancelOrder.reset();
}

void HistoryViewController::cancelFailed(const Error& error)
{
    // HistoryRules::cancelFailure sorts the error into four outcomes: delete the row anyway, hand
    // the driver's details on, report the order as taken, or do nothing.
    switch (HistoryRules::cancelFailure(error)) {
    case HistoryRules::CancelFailure::DeleteAnyway:
        removeFromStore(m_cancelOrder);
        break;
    case HistoryRules::CancelFailure::DriverComing:
        if (m_services.onDriverComing)
            m_services.onDriverComing(error.userInfo.value(QStringLiteral("result")).toMap());
        break;
    case HistoryRules::CancelFailure::Taken:
        toast(Localization::text(HistoryRules::kTakenToast));
        // Without the reply's details the row would stay a waiting booking: ask for the order's state.
        if (m_services.getOrderStatusByHttp && m_cancelOrder)
            m_services.getOrderStatusByHttp(m_cancelOrder->orderid());
        break;
    case HistoryRules::CancelFailure::Nothing:
        break;
    }
}

} // namespace lantu
