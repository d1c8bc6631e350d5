/*
 * Shows the three quick-call rows in a rounded table and lets the passenger set or clear each
 * place through the address search panel. The rows come from QuickCallPlaceRows when the view
 * loads. A tap opens the panel for the row's type, and the panel's delegate callbacks bring back
 * the chosen city or place. A chosen place replaces the row record, is saved through PinHelper,
 * refreshes the home screen's button and is uploaded; this screen receives the upload's reply.
 */
#include "ride/QuickCallTaxiListViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/HomeScreen.h"
#include "foundation/CityConfigHelper.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/net/ServiceError.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/View.h"
#include "ride/CnSearchView.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallPlaceRows.h"
#include "ride/QuickCallTaxiListTableViewCell.h"
#include "ride/SearchPanelRules.h"
#include "ride/SearchPanelSlide.h"

#include <QPainterPath>
#include <QRegion>

namespace lantu {

namespace {

constexpr int kTableX = 10;
constexpr int kTableY = 15;
constexpr qreal kCornerRadius = 6;
constexpr qreal kTextPoints = 15;
const QColor kSetText = QColor::fromRgbF(0.26171875f, 0.26171875f, 0.26171875f);
const QColor kPromptText = QColor::fromRgbF(0.453125f, 0.453125f, 0.453125f);

} // namespace

QuickCallTaxiListViewController::QuickCallTaxiListViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

// The panel lives in the navigation's view, not in this screen's: it goes with the screen.
QuickCallTaxiListViewController::~QuickCallTaxiListViewController()
{
    if (m_searchView) {
        // The delegate is cleared before deletion so the panel cannot call back into a screen that
        // is being destroyed.
        m_searchView->setSearch_delegate(nullptr);
        delete m_searchView.data();
    }
    if (m_tableView) {
        // The table is a child widget destroyed later by the base class, so it is cut off from
        // this screen as data source and delegate first.
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void QuickCallTaxiListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBackButtonItem(Localization::text("返回"));
    setTitleText(Localization::text("一键打车"));
    // The rows are read before buildTable because reloadData there asks this screen for the row
    // count.
    m_marrayCallTaxi = QuickCallPlaceRows::rows();
    buildTable();
}

// Three rows in a white box with rounded corners over a framed background, all within the screen's width.
void QuickCallTaxiListViewController::buildTable()
{
    // The height is three rows of 44 pixels; on a 320-pixel-wide screen the table is 300 wide at x
    // 10.
    const QRect frame(kTableX, kTableY, Screen::bounds().width() - 2 * kTableX, kTableHeight);
    m_tableView = new TableView(this);
    m_tableView->setGeometry(frame);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), frame.size()), kCornerRadius, kCornerRadius);
    m_tableView->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();

    auto* background = new ImageView(CnHelperViews::resizeSourceWithImageNameWithInsets(
                                         QStringLiteral("information_bg.png"), Image::edgeInsets(5, 6, 5, 6)),
        this);
    View::setTag(background, kBackgroundTag);
    // The frame grows by one pixel on the left, right and top and by 1.5 at the bottom, rounded
    // outward by toAlignedRect. lower puts this later-made view under the table it frames.
    background->setGeometry(
        QRectF(frame.x() - 1, frame.y() - 1, frame.width() + 2, frame.height() + 1.5).toAlignedRect());
    background->lower();
}

void QuickCallTaxiListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Each appearance opens a page-view record that viewWillDisappear closes under the same name.
    Analytics::instance()->beginLogPageView(kPageName);
}

void QuickCallTaxiListViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Analytics::instance()->endLogPageView(kPageName);
}

int QuickCallTaxiListViewController::tableViewNumberOfRowsInSection(TableView*, int)
{
    return int(m_marrayCallTaxi.size());
}

TableViewCell* QuickCallTaxiListViewController::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    // A reused cell keeps the look of the row it showed before, so text, colour, font and both
    // images are set on every call. Only the three-line label limit is set once, at creation.
    auto* cell = qobject_cast<QuickCallTaxiListTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QuickCallTaxiListTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = new QuickCallTaxiListTableViewCell(QSize(tableView->width(), kRowHeight));
        cell->lb_text()->setNumberOfLines(3);
    }
    // A row outside the list reads as an empty record: not set, with empty text.
    const QVariantMap record = m_marrayCallTaxi.value(row).toMap();
    const bool set = QuickCallPlaceRows::isSet(record);
    cell->lb_text()->setText(record.value(QuickCallPlaceRows::kText).toString());
    cell->lb_text()->setTextColor(set ? kSetText : kPromptText);
    cell->lb_text()->setFont(set ? Font::boldSystemFontOfSize(kTextPoints) : Font::systemFontOfSize(kTextPoints));
    cell->img_head()->setImage(Image::named(record.value(QuickCallPlaceRows::kImgNormal).toString()));
    cell->imgv_check()->setImage(Image::named(QStringLiteral("me_arrow.png")));
    return cell;
}

qreal QuickCallTaxiListViewController::tableViewHeightForRowAtIndexPath(TableView*, int)
{
    return kRowHeight;
}

void QuickCallTaxiListViewController::tableViewDidSelectRowAtIndexPath(TableView*, int row)
{
    // The row index serves as the type, since the rows are in the order home, work, frequent
    // place.
    showSearchView(row);
    // Cancelling first leaves one pending deselect, the one for the latest tap.
    Scheduler::instance()->cancel(m_pendingDeselect);
    m_pendingDeselect = Scheduler::instance()->singleShot(kDeselectMs, this, [this, row] { cancelSelect(row); });
}

void QuickCallTaxiListViewController::cancelSelect(int row)
{
    if (m_tableView)
        m_tableView->deselectRowAtIndexPathAnimated(row, true);
}

// One panel for every row: each opening sets its type, tip and text anew. A type without a stored place
// starts from an empty field, not from the place of the row opened before.
void QuickCallTaxiListViewController::showSearchView(int type)
{
    const std::optional<QVariantList> saved = PinHelper::getQuickCallTaxiLocation(type);
    const SearchPanelRules::Flags flags = SearchPanelRules::flagsForSlot(type, saved);
    if (!m_searchView) {
        QWidget* host = navigationController() ? static_cast<QWidget*>(navigationController()) : this;
        m_searchView
            = new CnSearchView(SearchPanelSlide::startFrame(), flags.showCity, flags.showTip, flags.type, host);
        m_searchView->setSearch_delegate(this);
        m_searchView->setArrayCity(CityConfigHelper::getCityConfigArray().value_or(QVariantList()));
        m_searchView->raise();
    }
    m_searchView->setCurrentLocation(
        saved && !saved->isEmpty() ? saved->constFirst().toMap().value(QStringLiteral("addr")).toString() : QString());
    m_searchView->setShowQuickTip(flags.showTip);
    m_searchView->setSel_index(type);
    m_searchView->setSelCity(m_selCity);
    m_searchView->show();
    m_searchView->setVisible(true);
    m_searchSlide = SearchPanelSlide::slideIn(m_searchView);
}

void QuickCallTaxiListViewController::hideSearchView()
{
    if (!m_searchView)
        return;
    const QPointer<CnSearchView> panel = m_searchView;
    // The panel is only hidden at the end of the slide, not deleted, so the next opening reuses
    // it.
    m_searchSlide = SearchPanelSlide::slideOut(panel, [panel] { panel->hide(); });
}

void QuickCallTaxiListViewController::finishSelectPick(const QString& city)
{
    // Kept for the panel: showSearchView hands the city back through setSelCity at each opening.
    m_selCity = city;
}

// The row follows at once; the store, the home screen's button and the service follow the store.
void QuickCallTaxiListViewController::finishSelectLocationSel_indexWithType(
    const std::optional<QVariantMap>& place, int selIndex, int type)
{
    const std::optional<QuickCallPlaceRows::Choice> choice
        = QuickCallPlaceRows::choose(m_marrayCallTaxi.value(selIndex).toMap(), selIndex, place, type);
    // Nothing changes for the panel's pick-up search or for a row index outside the list; type
    // here is the panel's search type, not a place type.
    if (!choice)
        return;
    if (!choice->event.isEmpty())
        Analytics::instance()->event(choice->event);
    m_marrayCallTaxi[selIndex] = choice->row;
    reloadRow(selIndex);
    // The save comes before the upload, which reads the places back from the user defaults under
    // PinHelper's quick location key.
    PinHelper::saveLocationSelIndex(place, selIndex);
    // Without an application or a home screen the button refresh is skipped; the save and the
    // upload still happen.
    AppDelegate* app = Application::sharedApplication() ? AppDelegate::sharedDelegate() : nullptr;
    if (HomeScreen* home = app ? app->homeViewController() : nullptr)
        home->refreshQuickCallTaxiView(selIndex);
    QuickCallPlaceRows::uploadPlaces(this);
}

void QuickCallTaxiListViewController::reloadRow(int row)
{
    if (!m_tableView)
        return;
    m_tableView->beginUpdates();
    // Deleting and inserting the same row in one batch, without animation, makes the table ask
    // tableViewCellForRowAtIndexPath again for the new record.
    m_tableView->deleteRowsAtIndexPathsWithRowAnimation({ row }, TableView::RowAnimation::None);
    m_tableView->insertRowsAtIndexPathsWithRowAnimation({ row }, TableView::RowAnimation::None);
    m_tableView->endUpdates();
}

void QuickCallTaxiListViewController::cnNetworkEngineDataReceivedTag(
    CnNetworkEngine*, const QVariantMap&, CnAPIRequest*)
{
    // The progress indicator is hidden on success as well as on failure.
    ProgressHud::hideHUDForViewAnimated(this, true);
}

// A failed upload leaves the change on this device and says nothing, unless the session is no longer valid.
void QuickCallTaxiListViewController::cnNetworkEngineErrorTag(CnNetworkEngine*, const Error& error, CnAPIRequest*)
{
    ProgressHud::hideHUDForViewAnimated(this, true);
    if (ServiceError::isRejectedSession(error))
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kInvalidToken, this);
}

} // namespace lantu
