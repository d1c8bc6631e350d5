/*
 * Runs the rating screen shown after a ride or a cancelled ride: it builds the reason list and
 * remark box from AppraiseRules, lets the passenger pick one reason and write a remark, and sends
 * both through the network engine. A confirm tap passes through AppraiseConfirm, optionally a
 * breach alert, and then send. The engine's reply or error reopens the gate and leads to finish,
 * which either goes home and posts kCommentFinished or pops the screen with a toast. The chosen
 * code in m_selReasonIndex is shared by the list delegate, the send and the stored history row.
 */
#include "trip/AppraiseViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/store/HistroyList.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "trip/AppraiseItemTableViewCell.h"

#include <QEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>

namespace lantu {

namespace {

const QString kPageName = QStringLiteral("AppraiseViewController");

// Each panel is a stretched background image lowered behind its siblings, which is why the list
// and remark box can be created before their panels.
ImageView* panel(QWidget* parent, const QRectF& frame)
{
    auto* view = new ImageView(
        Image::named(QStringLiteral("bg_evaluate2.png")).resizableImageWithCapInsets(QMarginsF(6, 5, 6, 5)), parent);
    view->setGeometry(frame.toAlignedRect());
    view->lower();
    return view;
}

} // namespace

AppraiseViewController::AppraiseViewController(int isComplete, const std::shared_ptr<HistroyList>& item, int isNewRoom,
    AppraiseCallBackDelegate* delegate, QWidget* parent)
    : AppraiseViewController(isComplete, item, isNewRoom, delegate, applicationServices(), parent)
{
}

AppraiseViewController::AppraiseViewController(int isComplete, const std::shared_ptr<HistroyList>& item, int isNewRoom,
    AppraiseCallBackDelegate* delegate, const Services& services, QWidget* parent)
    : BaseViewController(parent)
    , m_isComplete(isComplete)
    , m_histroyListItem(item)
    , m_isNewRoom(isNewRoom)
    , m_delegateAppraise(delegate)
    , m_services(services)
{
    Analytics::instance()->event(isComplete ? QStringLiteral("OnBoard") : QStringLiteral("NotOnBoard"));
}

AppraiseViewController::~AppraiseViewController() = default;

AppraiseViewController::Services AppraiseViewController::applicationServices()
{
    AppDelegate* app = AppDelegate::sharedDelegate();
    // Without an application delegate the services are empty: the user id is sent empty, nothing
    // is stored and finish does not go home.
    if (!app)
        return {};
    return { .store = app->storeOperations(),
        .userId = [] { return CnLoginInfo::instance()->uid(); },
        .gotoHomeView = [app] { app->gotoHomeView(); } };
}

void AppraiseViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBackButtonItemAction(Localization::text("返回"), [this] { btnBack(); });
    setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
        { .title = Localization::text("确定"),
            .normal = QStringLiteral("button_end.png"),
            .down = QStringLiteral("button_end_press.png"),
            .titleColor = Qt::black,
            .shadowColor = Qt::white,
            .action = [this] { btnOK(); } });
    buildViews();
    // This filter on the view lets a tap outside the remark box end editing; see eventFilter.
    view()->installEventFilter(this);
}

void AppraiseViewController::buildViews()
{
    // Only isComplete 1 selects the on-board reasons and layout; any other value gives the
    // not-on-board set.
    const bool onBoard = m_isComplete == 1;
    const AppraiseRules::Layout layout = AppraiseRules::layout(onBoard, kRemarkBoxSize);
    m_tablesource = AppraiseRules::reasons(onBoard);
    setTitleText(layout.title);

    m_cell = new AppraiseItemTableViewCell(this);
    m_cell->setReasons(m_tablesource);
    QStringList texts;
    for (const auto& reason : m_tablesource)
        texts.append(reason.text);
    m_reasonModel = new QStringListModel(texts, this);
    m_tableView = new QListView(view());
    m_tableView->setGeometry(layout.reasonTable.toAlignedRect());
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setStyleSheet(QStringLiteral("QListView { background: transparent; border-radius: 6px; }"));
    m_tableView->viewport()->setAutoFillBackground(false);
    // The choice lives in m_selReasonIndex rather than in the view's selection model, and the
    // delegate paints it from the code it is given.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setItemDelegate(m_cell);
    m_tableView->setModel(m_reasonModel);
    connect(m_tableView, &QListView::clicked, this, [this](const QModelIndex& index) { selectReasonAt(index.row()); });

    m_lbRemark = new Label(view());
    m_lbRemark->setText(Localization::text("留言说明（选填）"));
    m_lbRemark->setGeometry(layout.caption.toAlignedRect());
    m_tvRemark = new QPlainTextEdit(view());
    m_tvRemark->setGeometry(layout.remarkBox.toAlignedRect());
    m_tvRemark->setFrameShape(QFrame::NoFrame);
    m_tvRemark->installEventFilter(this);
    panel(view(), layout.reasonPanel);
    panel(view(), layout.remarkPanel);

    // Without a history row, the preselection falls back to the mode's first reason and leaves the
    // remark box empty.
    const AppraiseRules::Preselection pick = m_histroyListItem
        ? AppraiseRules::preselect(onBoard, m_histroyListItem->comment(), m_histroyListItem->evaluateReamrk())
        : AppraiseRules::preselect(onBoard, {}, {});
    m_selReasonIndex = pick.code;
    m_cell->setSelectedCode(pick.code);
    if (pick.keepsRemark)
        m_tvRemark->setPlainText(pick.remark);
}

void AppraiseViewController::selectReasonAt(int row)
{
    // Clicking the already chosen reason, or a row outside the list, changes nothing and skips the
    // repaint.
    if (row < 0 || row >= m_tablesource.size() || m_tablesource.at(row).code == m_selReasonIndex)
        return;
    m_selReasonIndex = m_tablesource.at(row).code;
    m_cell->setSelectedCode(m_selReasonIndex);
    // The delegate cannot signal a change itself, so the viewport is repainted here to move the
    // highlight.
    m_tableView->viewport()->update();
}

void AppraiseViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    Analytics::instance()->beginLogPageView(kPageName);
}

void AppraiseViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
}

void AppraiseViewController::btnOK()
{
    // The remark is cleaned before the length check, so spaces do not count toward the 200 limit.
    const QString remark = AppraiseRules::cleanedRemark(m_tvRemark ? m_tvRemark->toPlainText() : QString());
    // A tap while a send or the breach alert is pending returns Ignored; it passes both branches
    // below and only clears the focus.
    const AppraiseConfirm::Step step = m_confirm.confirm(remark, m_selReasonIndex);
    if (step == AppraiseConfirm::Step::TooLong) {
        CnToastView::showToastText(window(), Localization::text(AppraiseRules::kTooLongToast));
        return;
    }
    if (m_tvRemark)
        m_tvRemark->clearFocus();
    if (step == AppraiseConfirm::Step::AskBreach) {
        auto* alert = new AlertView(Localization::text("评价违约"), Localization::text("确定评价该司机违约？"), this,
            Localization::text("取消"), { Localization::text("确定") });
        // The tag lets alertViewClickedButtonAtIndex recognise this alert's answer; the gate stays
        // closed until that answer arrives.
        alert->setTag(kBreachAlertTag);
        alert->show();
    } else if (step == AppraiseConfirm::Step::Send) {
        send();
    }
}

void AppraiseViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Button 1 (确定) sends; 取消 reopens the gate in breachAnswered, and nothing is sent.
    if (alertView->tag() == kBreachAlertTag && m_confirm.breachAnswered(buttonIndex))
        send();
}

void AppraiseViewController::send()
{
    // The remark is read and cleaned again at send time, so the text sent is what the box holds
    // now.
    const QString remark = AppraiseRules::cleanedRemark(m_tvRemark->toPlainText());
    const QVariantMap dict {
        { QStringLiteral("pid"), m_services.userId ? m_services.userId() : QString() },
        { QStringLiteral("oid"), m_histroyListItem ? m_histroyListItem->orderid() : QString() },
        { QStringLiteral("did"), m_histroyListItem ? m_histroyListItem->driverid() : QString() },
        { QStringLiteral("eval"), m_selReasonIndex },
        { QStringLiteral("desc"), remark },
    };
    // The engine reports back to this object through cnNetworkEngineDataReceivedTag or
    // cnNetworkEngineErrorTag. The HUD shown next also makes btnBack do nothing until one of those
    // hides it.
    CnNetworkEngine::sharedInstance()->commentServiceDelegateWithInfo(dict, this);
    ProgressHudAdditions::showHUDAddedToWithTextAnimated(view(), Localization::text("正在评价"), true);
    if (!remark.isEmpty())
        Analytics::instance()->event(
            m_isComplete ? QStringLiteral("TextCommentOnBoard") : QStringLiteral("TextCommentNotOnBoard"));
    // The codes in each list are distinct, so exactly the chosen reason's analytics event is
    // logged.
    for (const auto& reason : std::as_const(m_tablesource)) {
        if (reason.code == m_selReasonIndex)
            Analytics::instance()->event(reason.event);
    }
}

void AppraiseViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine* engine, const QVariantMap& data, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(data)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // Any reply counts as success, and its data is not read. The local row and the store get the
    // sent code and the remark as it now stands in the box.
    const QString remark = AppraiseRules::cleanedRemark(m_tvRemark->toPlainText());
    if (m_histroyListItem) {
        m_histroyListItem->setEvaluateReamrk(remark);
        m_histroyListItem->setComment(m_selReasonIndex);
        if (m_services.store)
            m_services.store->updateHistroyItemUseridCommentEvaluateReamrkOrderState(
                m_histroyListItem->orderid(), m_histroyListItem->userid(), m_selReasonIndex, remark, QVariant());
    }
    m_confirm.sendEnded();
    finish(Localization::text(AppraiseRules::kSuccessText));
}

void AppraiseViewController::cnNetworkEngineErrorTag(CnNetworkEngine* engine, const Error& error, CnAPIRequest* tag)
{
    Q_UNUSED(engine)
    Q_UNUSED(tag)
    ProgressHud::hideHUDForViewAnimated(view(), true);
    // On an invalid token only the notification is posted, and this screen is neither popped nor
    // left.
    m_confirm.sendEnded();
    const AppraiseRules::Failure failure = AppraiseRules::failure(error);
    if (failure.invalidToken) {
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
        return;
    }
    finish(failure.message);
}

void AppraiseViewController::finish(const QString& message)
{
    // An empty message falls back to the success text.
    const QString text = message.isEmpty() ? Localization::text(AppraiseRules::kSuccessText) : message;
    // For a new room (isNewRoom 1), the app goes to the home view and posts kCommentFinished with
    // the order, driver details and message instead of showing a toast. Without a history row
    // those details stay empty.
    if (m_isNewRoom == 1) {
        QVariantMap details;
        if (m_histroyListItem)
            details
                = AppraiseRules::commentFinishedDetails(*m_histroyListItem, text, m_isComplete != 0, m_selReasonIndex);
        if (m_services.gotoHomeView)
            m_services.gotoHomeView();
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kCommentFinished, this, details);
        return;
    }
    // The window is taken before popping, so the toast still appears on the window the screen was
    // in after it leaves the navigation stack.
    QWidget* host = window();
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
    CnToastView::showToastText(host, text);
}

void AppraiseViewController::btnBack()
{
    if (m_tvRemark)
        m_tvRemark->clearFocus();
    // Back is refused while the progress HUD shows, that is while a send is pending, and when
    // there is no navigation controller.
    if (ProgressHudAdditions::HUDisShowing(view()) || !navigationController())
        return;
    navigationController()->popViewControllerAnimated(true);
    if (m_delegateAppraise)
        m_delegateAppraise->hideChatTableCallBack();
    // The delegate is told once and then dropped, so a later back does not call it again.
    m_delegateAppraise = nullptr;
}

void AppraiseViewController::keyboardDidShow(int keyboardHeight)
{
    QWidget* screen = view();
    // m_lifted keeps a second show from lifting again and overwriting the rest position saved in
    // m_restY.
    if (m_lifted || !m_tvRemark)
        return;
    const int lift = AppraiseRules::keyboardLift(keyboardHeight, screen->height(), m_tvRemark->geometry());
    if (lift <= 0)
        return;
    m_restY = screen->y();
    m_lifted = true;
    // The whole view moves up by the lift; keyboardDidHide puts it back at m_restY.
    screen->move(screen->x(), m_restY - lift);
}

void AppraiseViewController::keyboardDidHide()
{
    if (!m_lifted)
        return;
    m_lifted = false;
    view()->move(view()->x(), m_restY);
}

// The desktop has no keyboard on the screen: the remark box taking the focus stands for the phone's keyboard
// coming up, and a tap elsewhere on the view (not on the reasons) ends the editing.
bool AppraiseViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tvRemark && event->type() == QEvent::FocusIn) {
        keyboardDidShow(KeyboardNotifications::kKeyboardHeight);
    } else if (watched == m_tvRemark && event->type() == QEvent::FocusOut) {
        keyboardDidHide();
    } else if (watched == view() && event->type() == QEvent::MouseButtonPress && m_tvRemark) {
        // Clearing the focus raises FocusOut on the remark box, which runs keyboardDidHide through
        // this same filter.
        m_tvRemark->clearFocus();
    }
    // No event is consumed here; the base class decides what happens to each one.
    return BaseViewController::eventFilter(watched, event);
}

} // namespace lantu
