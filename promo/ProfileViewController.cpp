/*
 * Builds the account screen as a fixed two-row table: row 0 shows the mobile number and opens a
 * sign-out alert when selected, and row 1 holds the editable nickname field. viewDidLoad sets the
 * title and builds the table, and the controller serves as the table's data source and delegate
 * and as the alert's delegate. A return in the name field strips plain spaces and checks the name
 * with NicknameRule. It then toasts the problem, hands the name to AppDelegate, or, when offline,
 * toasts a failure and puts back the shown name. Confirming the alert resets the shared account
 * and posts the logout notification.
 */
#include "promo/ProfileViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/NicknameRule.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "promo/ProfileRules.h"

#include <QPainterPath>
#include <QRegion>

namespace lantu {

namespace {

const QColor kDarkGrey(64, 64, 64);
const QColor kLightGrey(160, 160, 160);
// The height of 88 fits exactly two rows of kRowHeight (44).
const QRect kTableFrame(10, 20, 300, 88);

// Makes a transparent label with the given frame, font size, colour and text as a child of the
// cell.
Label* cellLabel(QWidget* cell, const QRect& frame, qreal fontSize, const QColor& colour, const QString& text)
{
    auto* label = new Label(cell);
    label->setGeometry(frame);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextColor(colour);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

} // namespace

ProfileViewController::ProfileViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void ProfileViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitleText(Localization::text("个人账号"));
    setBackButtonItem(Localization::text("返回"));
    buildTable();
}

// The field lives in its row's cell; a new cell takes over what the old field held.
void ProfileViewController::makeNameField(QWidget* cell)
{
    // The first field starts from ProfileRules::shownName. Later ones copy the text of the field
    // being replaced, even if that text was never sent.
    const QString text = m_nameTextField ? m_nameTextField->text() : ProfileRules::shownName();
    m_nameTextField = new CnTextField(QRect(70, 0, 180, kRowHeight), cell);
    m_nameTextField->setFrame(false);
    m_nameTextField->setBackground(Image());
    m_nameTextField->setFont(Font::systemFontOfSize(16));
    m_nameTextField->setStyleSheet(QStringLiteral("color: #404040; background: transparent;"));
    m_nameTextField->setPlaceholderText(Localization::text("请输入昵称"));
    m_nameTextField->setText(text);
    connect(m_nameTextField, &QLineEdit::returnPressed, this, &ProfileViewController::textFieldShouldReturn);
}

// A white box with a light grey rounded border around the two rows, which do not scroll.
void ProfileViewController::buildTable()
{
    m_tableView = new TableView(this);
    m_tableView->setGeometry(kTableFrame);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), kTableFrame.size()), 5, 5);
    // The mask clips the table's corners to the same 5-point radius as the border overlay drawn
    // above it.
    m_tableView->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    // A separate overlay draws the rounded border above the table and lets mouse events through,
    // so taps still reach the rows.
    auto* border = new QWidget(this);
    border->setGeometry(kTableFrame);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    border->setAttribute(Qt::WA_StyledBackground);
    border->setStyleSheet(QStringLiteral("border: 1px solid #d3d3d3; border-radius: 5px; background: transparent;"));
}

void ProfileViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Page timing starts here and ends in viewWillDisappear, both under kPageName.
    Analytics::instance()->beginLogPageView(kPageName);
}

void ProfileViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
    // Dropping focus when leaving does not send the name; only the return key sends it.
    if (m_nameTextField)
        m_nameTextField->clearFocus();
}

// The row count is fixed at two, whatever the section.
int ProfileViewController::tableViewNumberOfRowsInSection(TableView* tableView, int section)
{
    Q_UNUSED(tableView)
    Q_UNUSED(section)
    return 2;
}

TableViewCell* ProfileViewController::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    Q_UNUSED(tableView)
    auto* cell = new TableViewCell;
    // Row 0 is the mobile row and every other row is the nickname row. Both get a 50-point caption
    // at x 10 and a 60-point action label at x 250.
    const bool mobileRow = row == 0;
    cellLabel(cell, QRect(10, 0, 50, kRowHeight), 16, kDarkGrey,
        mobileRow ? Localization::text("手机:") : Localization::text("昵称:"))
        ->setTextAlignment(Qt::AlignCenter);
    if (mobileRow) {
        // The number is read when the cell is built, so it changes only when the table reloads.
        cellLabel(cell, QRect(70, 0, 180, kRowHeight), 16, kDarkGrey, CnLoginInfo::instance()->mobile());
    } else {
        // Each build of row 1 replaces the field tracked in m_nameTextField.
        makeNameField(cell);
    }
    // The right-hand label is only text: sign-out comes from selecting row 0, and the name is sent
    // by the return key.
    cellLabel(cell, QRect(250, 0, 60, kRowHeight), 12, kLightGrey,
        mobileRow ? Localization::text("退出") : Localization::text("修改"))
        ->setTextAlignment(Qt::AlignCenter);
    return cell;
}

qreal ProfileViewController::tableViewHeightForRowAtIndexPath(TableView* tableView, int row)
{
    Q_UNUSED(tableView)
    Q_UNUSED(row)
    return kRowHeight;
}

void ProfileViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView, int row)
{
    // The row is deselected at once, and only row 0 goes on to the alert.
    tableView->deselectRowAtIndexPathAnimated(row, false);
    if (row != 0)
        return;
    m_logoutAlert = new AlertView(Localization::text("退出账号"), Localization::text("您确定要退出您的账户？"), this,
        Localization::text("取消"), { Localization::text("确定") });
    m_logoutAlert->show();
}

void ProfileViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Only index 1 on this particular alert leads to sign-out; cancelling, or a click on any other
    // alert, does nothing.
    if (alertView == m_logoutAlert && buttonIndex == 1)
        logOut();
}

void ProfileViewController::logOut()
{
    // The event is logged before the reset, and the notification then hands the rest of the
    // sign-out to its observers.
    Analytics::instance()->event(QStringLiteral("Logout"));
    CnLoginInfo::instance()->reset();
    NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kLogout, this);
}

bool ProfileViewController::textFieldShouldReturn()
{
    // Focus is dropped first so the keyboard goes away whatever the outcome; every path returns
    // true.
    m_nameTextField->clearFocus();
    const QString name = ProfileRules::withoutSpaces(m_nameTextField->text());
    // The stripped name is written back, so the field shows exactly what was checked.
    m_nameTextField->setText(name);
    const QString problem = NicknameRule::problem(name);
    if (!problem.isEmpty()) {
        CnToastView::toastInViewWithText(this, problem);
        return true;
    }
    // Only reachability is checked before sending. Without an AppDelegate the change is not sent,
    // and no toast is shown.
    if (CnHelper::isNetworkReachable()) {
        if (AppDelegate* app = AppDelegate::sharedDelegate())
            app->setUserNickName(name);
        return true;
    }
    CnToastView::toastInViewWithText(this, Localization::text("昵称设置失败"));
    // Without a name to give back, the typed text stays in the field.
    const QString previous = ProfileRules::shownName();
    if (!previous.isEmpty())
        m_nameTextField->setText(previous);
    return true;
}

} // namespace lantu
