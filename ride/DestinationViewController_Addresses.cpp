/*
 * Serves both address fields through one list. While the pick-up field is edited (m_textIndex 1),
 * the list shows the shared pick-up history. While the destination field is edited, it shows
 * remembered and popular destinations, or the map search's suggestions for the typed text. The
 * destination text is geocoded into tlat and tlng of the login info's order record. Sequence
 * counters drop replies to older geocodings and searches. Popular destinations come per city, from
 * a cache first and then from the service, and pins move rows in place.
 */
#include "ride/DestinationViewController.h"

#include "foundation/CnLoginInfo.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/map/MapSearch.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"
#include "platform/views/View.h"
#include "ride/DestinationMemory.h"
#include "ride/FromLocationTableViewCell.h"
#include "ride/PickUpHistoryList.h"
#include "ride/PinHelper.h"

namespace lantu {

namespace {

const QString kCellIdentifier = QStringLiteral("FromLocationTableViewCell");
const QString kAddr = QStringLiteral("addr");
const QString kTlat = QStringLiteral("tlat");
const QString kTlng = QStringLiteral("tlng");
// Written in place of a missing, invalid or zero coordinate.
constexpr double kNoPosition = 0.1;

// List rows are either maps (remembered or history entries, text under "addr") or plain strings
// (popular destinations and suggestions).
bool isMap(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// Turns a string list into list rows, one string per row.
QVariantList texts(const QStringList& list)
{
    QVariantList rows;
    for (const QString& text : list)
        rows.append(text);
    return rows;
}

} // namespace

// Without a city nothing is asked, and m_destListRequest keeps its value.
void DestinationViewController::requestPopularDestinations()
{
    if (!m_city.isEmpty())
        m_destListRequest = CnNetworkEngine::sharedInstance()->getDestListDelegate(m_city, this);
}

// A cached list for the city is shown before any reply. Remembered entries come before popular
// ones. The list starts hidden and transparent, so reloadList only marks it stale here.
void DestinationViewController::initDestTable()
{
    if (std::optional<QStringList> cached = DestinationMemory::readCache(m_city))
        m_destList = *cached;
    m_destLocal = PinHelper::getMutableToArray();
    m_showList = m_destLocal + texts(m_destList);
    View::setAlpha(m_destTableView, 0);
    m_destTableView->hide();
    reloadList();
}

// The rows the list shows: the pick-up history itself while the pick-up field is served.
const QVariantList& DestinationViewController::listRows() const
{
    // This returns a reference to the home screen's list itself, not a copy, so pins and
    // selections act on what the home screen shows.
    return m_textIndex == 1 ? *m_historyList : m_showList;
}

// A hidden list makes its rows only when it shows again: a city can have hundreds of popular destinations.
void DestinationViewController::reloadList()
{
    // While the list is hidden, the stale flag is set and the rows are built later, when
    // showListTable shows the list.
    m_listStale = m_destTableView->isHidden();
    if (m_listStale)
        return;
    m_destTableView->reloadData();
    fitListToRows();
}

// The list ends at its last row (or at the screen's bottom), so that a click on the form below its rows
// reaches what is drawn there.
void DestinationViewController::fitListToRows()
{
    // The list's height is the smaller of its content height and the room below its top, and never
    // below 0. For example, a screen height of 600, a list top at 120 and content of 800 give 480.
    const int room = qMax(0, height() - m_destTableView->y());
    m_destTableView->resize(m_destTableView->width(), qMin(m_destTableView->contentSize().height(), room));
}

void DestinationViewController::useDestTable()
{
    // Rebuilt from the current remembered and popular lists each time, so a newly arrived popular
    // list or a new pin shows up.
    m_showList = DestinationMemory::shownList(m_destLocal, m_destList);
    reloadList();
}

void DestinationViewController::usePoiTable()
{
    m_showList = texts(m_poiList);
    reloadList();
}

void DestinationViewController::showListTable(bool show, bool animated)
{
    // Once hidden, the list counts as showing destination rows again, so a later
    // popular-destination reply rebuilds them.
    if (!show)
        m_useDestTable = true;
    if (show) {
        // Shown before reloading, so that reloadList sees a visible list and builds the stale
        // rows.
        m_destTableView->show();
        m_destTableView->raise();
        if (m_listStale)
            reloadList();
    }
    // The fade starts from the current alpha, so a fade reversed midway goes on from where it
    // stands. The list is hidden only after a fade-out ends, and a duration of 0 applies the end
    // state at once.
    const double from = View::alpha(m_destTableView);
    const double to = show ? 1.0 : 0.0;
    m_listFade = Animation::run(
        this, animated ? kListFadeMs : 0, QEasingCurve::Linear,
        [this, from, to](qreal progress) { View::setAlpha(m_destTableView, from + (to - from) * progress); },
        [this, show] {
            if (!show)
                m_destTableView->hide();
        });
}

void DestinationViewController::textFieldDidBeginEditing(CnTextField* field)
{
    if (field == m_startTextField) {
        // Pick-up: the rows become the history and the head panel returns to 0. Destination: the
        // panel rises by kHeadPanelRaise (44), suggestions are turned on, and destination rows are
        // shown.
        m_textIndex = 1;
        reloadList();
        slideHeadPanel(0, kPanelSlideMs);
    } else {
        m_needSearchPoi = true;
        m_useDestTable = true;
        m_textIndex = 2;
        slideHeadPanel(-kHeadPanelRaise, kPanelSlideMs);
        useDestTable();
    }
    showListTable(true, true);
}

void DestinationViewController::textFieldShouldReturn(CnTextField* field)
{
    // Return in the pick-up field moves on to the destination field. Return in the destination
    // field ends editing and closes the list.
    if (field == m_startTextField) {
        m_destTextField->setFocus();
        return;
    }
    hideKeyBoard();
    slideHeadPanel(0, kPanelReturnMs);
    showListTable(false, true);
}

void DestinationViewController::textFieldDidEndEditing(CnTextField* field)
{
    if (field == m_destTextField)
        geocodeDestination();
}

// A typed destination is no longer where the last geocoding put it.
void DestinationViewController::textFieldDidChange(const Notification& notification)
{
    // Any change to the destination text drops its coordinates. Suggestions follow only while the
    // destination is edited and searching is on, which a row selection turns off.
    if (notification.object == m_destTextField.data())
        forgetDestinationPosition();
    if (m_textIndex == 1 || !m_needSearchPoi)
        return;
    const QString text = m_destTextField->text();
    // Emptied text: the counter bump discards any suggestion still on its way, and the destination
    // rows come back.
    if (text.isEmpty()) {
        ++m_suggestionSequence;
        m_useDestTable = true;
        useDestTable();
        return;
    }
    m_useDestTable = false;
    searchSuggestions(text);
    // Each new text starts the list at its top, if it has rows.
    if (m_destTableView->numberOfRows() > 0)
        m_destTableView->scrollToRowAtIndexPathAtScrollPositionAnimated(0, TableView::ScrollPosition::Top, false);
}

void DestinationViewController::textfieldValueChanged(const Notification& notification)
{
    // Records that the passenger changed the pick-up field.
    if (notification.object == m_startTextField.data())
        m_isEditFromLocation = true;
}

// Only the suggestions for the latest text count, and none once the text is gone.
void DestinationViewController::searchSuggestions(const QString& text)
{
    // A reply counts only if no newer search has been started and the field still holds text.
    const quint64 sequence = ++m_suggestionSequence;
    m_search->suggestion(text, m_city, this,
        { [this, sequence](const SuggestionResult& result) {
             if (sequence != m_suggestionSequence || m_destTextField->text().isEmpty())
                 return;
             m_poiList = result.keyList;
             usePoiTable();
         },
            [](const Error&) {} });
}

// The position of the destination text for the service; only the latest geocoding counts.
void DestinationViewController::geocodeDestination()
{
    // A failed geocoding, or one the search service does not issue, writes the no-position value.
    // For example, a result of latitude 0 and longitude 116.4 is stored as 0.1 and 116.4.
    const quint64 sequence = ++m_geocodeSequence;
    const bool issued = m_search->geocode(m_destTextField->text(), m_city, this,
        { [this, sequence](const GeocodeResult& result) {
             if (sequence == m_geocodeSequence)
                 setDestinationPosition(result.coordinate);
         },
            [this, sequence](const Error&) {
                if (sequence == m_geocodeSequence)
                    setDestinationPosition(std::nullopt);
            } });
    if (!issued)
        setDestinationPosition(std::nullopt);
}

// 0.1 stands for no position: the service client leaves out a position below 1.
void DestinationViewController::setDestinationPosition(std::optional<QGeoCoordinate> point)
{
    const bool usable = point && point->isValid();
    const double lat = usable && point->latitude() != 0 ? point->latitude() : kNoPosition;
    const double lng = usable && point->longitude() != 0 ? point->longitude() : kNoPosition;
    QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    record.insert(kTlat, lat);
    record.insert(kTlng, lng);
}

void DestinationViewController::forgetDestinationPosition()
{
    // The bump makes a geocoding reply still on its way for the old text write nothing.
    ++m_geocodeSequence;
    QVariantMap& record = CnLoginInfo::instance()->orderInfo();
    record.remove(kTlat);
    record.remove(kTlng);
}

void DestinationViewController::saveDestination()
{
    // An empty destination is not remembered. The updated remembered list replaces m_destLocal and
    // is stored through PinHelper.
    const QString text = m_destTextField->text();
    if (text.isEmpty())
        return;
    m_destLocal = DestinationMemory::saveDestination(m_destLocal, text);
    PinHelper::setToAddr2(m_destLocal);
}

// A reply cached now serves the next screen when a cached list is already shown.
void DestinationViewController::popularDestinationsReceived(const QVariantMap& data)
{
    const std::optional<QStringList> written
        = DestinationMemory::writeCache(m_city, data.value(QStringLiteral("result")));
    // A reply that writeCache turns into no list changes nothing on screen. The rows are rebuilt
    // only while destination rows are in use.
    if (!written || !m_destList.isEmpty())
        return;
    m_destList = *written;
    if (m_useDestTable)
        useDestTable();
}

void DestinationViewController::popularDestinationsFailed()
{
    // With a cached list on screen, a failed request goes unnoticed.
    if (!m_destList.isEmpty())
        return;
    CnToastView::toastInViewWithText(this, Localization::text("获取热门目的地失败"));
    reloadList();
}

int DestinationViewController::tableViewNumberOfRowsInSection(TableView*, int)
{
    return int(listRows().size());
}

qreal DestinationViewController::tableViewHeightForRowAtIndexPath(TableView*, int)
{
    return kRowHeight;
}

TableViewCell* DestinationViewController::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    // Reused cells keep their earlier look, so every branch below sets or clears the text, the pin
    // mark and the pin delegate.
    auto* cell
        = qobject_cast<FromLocationTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new FromLocationTableViewCell(kCellIdentifier);
        cell->resize(296, int(kRowHeight));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    }
    const QVariantList& rows = listRows();
    const QVariant value = rows.value(row);
    const QVariantMap entry = isMap(value) ? value.toMap() : QVariantMap();
    // Only map rows can be pinned, and inert history entries cannot. Popular destinations and
    // suggestions, which are strings, never show a pin.
    const bool pinnable = isMap(value) && !(m_textIndex == 1 && PickUpHistoryList::isInert(entry));
    cell->lb_text()->setText(isMap(value) ? entry.value(kAddr).toString() : value.toString());
    if (pinnable) {
        const bool pinned = entry.value(QStringLiteral("pin")).toInt() == 1;
        cell->imgv_check()->setImage(Image::named(
            pinned ? FromLocationTableViewCell::kPinSelectImage : FromLocationTableViewCell::kPinNormalImage));
        cell->imgv_check()->show();
        cell->setDele_pin(this);
        cell->setIs_pin(pinned);
    } else {
        cell->imgv_check()->setImage(Image());
        cell->imgv_check()->hide();
        cell->setDele_pin(nullptr);
    }
    cell->setTableSource(rows);
    cell->setCellSource(entry);
    return cell;
}

void DestinationViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView, int row)
{
    // Turned off first, so that filling the field with the chosen text starts no suggestion
    // search.
    m_needSearchPoi = false;
    const QVariant value = listRows().value(row);
    if (m_textIndex == 1) {
        const QVariantMap entry = value.toMap();
        // An inert history entry is not taken as the pick-up, but the list still closes.
        if (!PickUpHistoryList::isInert(entry)) {
            m_streatDetail = entry.value(kAddr).toString();
            m_startTextField->setText(m_streatDetail);
            m_chooseFromDic = entry;
        }
    } else {
        m_destTextField->setText(isMap(value) ? value.toMap().value(kAddr).toString() : value.toString());
        forgetDestinationPosition();
    }
    tableView->deselectRowAtIndexPathAnimated(row, true);
    // Runs for both fields, so the destination's position is refreshed after a pick-up choice too.
    geocodeDestination();
    hideKeyBoard();
    slideHeadPanel(0, kPanelSlideMs);
    showListTable(false, true);
}

// The row of a pinned or unpinned entry moves to the entry's new place; a refused pin shows the row again.
void DestinationViewController::setPinIndex(bool pin, int index)
{
    // moved stays -1 for an index out of range, an inert history entry or a refused pin;
    // reloadList then redraws the row as it was.
    int moved = -1;
    if (m_textIndex == 1) {
        if (index >= 0 && index < m_historyList->size()
            && !PickUpHistoryList::isInert(m_historyList->at(index).toMap()))
            moved = PinHelper::setPinForFromAddrAtIndexPinEnable(*m_historyList, index, pin);
    } else if (index >= 0 && index < m_destLocal.size() && index < m_showList.size()) {
        moved = PinHelper::setPinForToAddrAtIndexPinEnable(m_destLocal, index, pin);
        if (moved >= 0) {
            // The row moves in the shown list as in the remembered one. For example, pinning row 3
            // that moves to 0 removes row 3, inserts the entry at 0, and animates it from the top.
            m_showList.removeAt(index);
            m_showList.insert(qMin(moved, int(m_showList.size())), m_destLocal.at(moved));
        }
    }
    if (moved < 0) {
        reloadList();
        return;
    }
    // The inserted row comes from the bottom when it moves down, from the top when it moves up,
    // and without animation when it stays.
    const TableView::RowAnimation animation = moved > index ? TableView::RowAnimation::Bottom
        : moved < index                                     ? TableView::RowAnimation::Top
                                                            : TableView::RowAnimation::None;
    m_destTableView->beginUpdates();
    m_destTableView->deleteRowsAtIndexPathsWithRowAnimation({ index }, TableView::RowAnimation::None);
    m_destTableView->insertRowsAtIndexPathsWithRowAnimation({ moved }, animation);
    m_destTableView->endUpdates();
}

} // namespace lantu
