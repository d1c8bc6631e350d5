/*
 * Feeds the pick-up history table and reacts to it. The table asks this controller for row counts,
 * heights and cells, and each cell is filled from the entry that m_historyList gives for its row.
 * A tap on a row sets the pick-up, and a pin toggle reorders the list; every change to
 * m_historyList is followed by reloadData or by a matching delete and insert on m_historyTable, so
 * the two stay in step. The pick-up field's keyboard notifications open and close the table.
 * Opening reloads the table and fades it in while m_holderView rises; closing slides the bar back
 * and fades the table out, and both runs are kept in m_keyboardAnimation.
 */
#include "ride/HomeViewController.h"

#include "foundation/ui/CnTextField.h"
#include "platform/NotificationCenter.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/View.h"
#include "ride/FromLocationTableViewCell.h"
#include "ride/MagicFromAddr.h"

namespace lantu {

namespace {

// The same identifier is used to dequeue and to create cells, so dequeuing finds the cells this
// controller made.
const QString kCellIdentifier = QStringLiteral("FromLocationTableViewCell");
const QString kAddr = QStringLiteral("addr");

// Turns the list's kind of row movement into the table's animation; Fade, and anything the switch
// does not return for, becomes Fade.
TableView::RowAnimation rowAnimation(PickUpHistoryList::RowMove::Animation animation)
{
    switch (animation) {
    case PickUpHistoryList::RowMove::Animation::FromTop:
        return TableView::RowAnimation::Top;
    case PickUpHistoryList::RowMove::Animation::FromBottom:
        return TableView::RowAnimation::Bottom;
    case PickUpHistoryList::RowMove::Animation::Fade:
        break;
    }
    return TableView::RowAnimation::Fade;
}

// The keyboard's duration arrives in seconds and is turned into milliseconds: 0.25 becomes 250. A
// missing key reads as 0 and gives 0 ms.
qint64 durationMs(const Notification& notification)
{
    return qRound64(notification.userInfo.value(KeyboardNotifications::kAnimationDurationKey).toDouble() * 1000);
}

} // namespace

void HomeViewController::reloadHistoryTable()
{
    // The list is rebuilt before the table reloads, because reloadData asks rowCount and
    // entryAtRow at once; in the other order the table would show the old rows.
    m_historyList.reload(m_minHistoryItemNum);
    m_historyTable->reloadData();
}

int HomeViewController::tableViewNumberOfRowsInSection(TableView*, int)
{
    return m_historyList.rowCount();
}

qreal HomeViewController::tableViewHeightForRowAtIndexPath(TableView*, int)
{
    return kHistoryRowHeight;
}

TableViewCell* HomeViewController::tableViewCellForRowAtIndexPath(TableView* tableView, int row)
{
    // qobject_cast gives null for a cell of another kind as well as for no cell, and a new cell is
    // made in both cases.
    auto* cell
        = qobject_cast<FromLocationTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new FromLocationTableViewCell(kCellIdentifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    }
    const QVariantMap entry = m_historyList.entryAtRow(row);
    cell->lb_text()->setText(entry.value(kAddr).toString());
    // Cells are reused, so the pin picture, its visibility and the pin delegate are set in both
    // branches; otherwise a row would keep the pin of the row that used the cell before.
    if (PickUpHistoryList::isInert(entry)) {
        cell->imgv_check()->setImage(Image());
        cell->imgv_check()->hide();
        cell->setDele_pin(nullptr);
    } else {
        // Only a "pin" value of 1 counts as pinned; a missing or other value shows the normal
        // picture.
        const bool pinned = entry.value(QStringLiteral("pin")).toInt() == 1;
        cell->imgv_check()->setImage(Image::named(
            pinned ? FromLocationTableViewCell::kPinSelectImage : FromLocationTableViewCell::kPinNormalImage));
        cell->imgv_check()->show();
        cell->setDele_pin(this);
        cell->setIs_pin(pinned);
    }
    cell->setTableSource(m_historyList.entries());
    cell->setCellSource(entry);
    return cell;
}

// A chosen place becomes the pick-up as it is: the lookup the map's movement would start is skipped once,
// and the answers of the lookup before no longer count.
void HomeViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView, int row)
{
    const QVariantMap entry = m_historyList.entryAtRow(row);
    if (PickUpHistoryList::isInert(entry)) {
        // An inert row clears the chosen pick-up and moves neither the map nor the texts.
        m_chooseFromDic.reset();
    } else {
        m_resolution->lookupSuperseded();
        m_isQueryLocation = 0;
        m_isUpdateLocation = false;
        // The movement counter is read before the jump, so a region change started by
        // jumpToLocation shows as a difference below.
        const quint64 movements = m_regionChanges;
        jumpToLocation(QGeoCoordinate(
            entry.value(QStringLiteral("lat")).toDouble(), entry.value(QStringLiteral("lng")).toDouble()));
        // A place already at the map's centre brings no movement and so no lookup to skip: the passenger's
        // next drag is looked up.
        if (m_regionChanges == movements)
            m_isQueryLocation = 1;
        const QString text = entry.value(kAddr).toString();
        m_ctfFrom->setText(text);
        m_startLabel->setText(text);
        autoSetLabWidthForLabAnimation(m_startLabel, true);
        MagicFromAddr::defaultInstance()->clearModifyItem();
        // The entry is stored as the chosen pick-up only after the field and the label show its
        // address.
        m_chooseFromDic = entry;
    }
    // Both kinds of row are deselected with animation, and the field loses focus.
    tableView->deselectRowAtIndexPathAnimated(row, true);
    m_ctfFrom->clearFocus();
}

// A refused pin (ten places pinned already) moves nothing; the row shows its entry's state again.
void HomeViewController::setPinIndex(bool pin, int index)
{
    const std::optional<PickUpHistoryList::RowMove> move = m_historyList.setPinIndex(index, pin);
    if (!move) {
        m_historyTable->reloadData();
        return;
    }
    m_historyTable->beginUpdates();
    // The row leaves at its old place with no animation and comes back at its new place with the
    // list's animation. Doing both between beginUpdates and endUpdates makes the table see one
    // change, with the row count unchanged.
    m_historyTable->deleteRowsAtIndexPathsWithRowAnimation({ move->deletedRow }, TableView::RowAnimation::None);
    m_historyTable->insertRowsAtIndexPathsWithRowAnimation({ move->insertedRow }, rowAnimation(move->animation));
    m_historyTable->endUpdates();
    // Scrolls to the last row without animation; on an empty list this asks for row -1.
    m_historyTable->scrollToRowAtIndexPathAtScrollPositionAnimated(
        m_historyList.rowCount() - 1, TableView::ScrollPosition::Bottom, false);
}

// The keyboard comes up under the pick-up field: the field's bar rises above it and the history list
// opens between the head bar and the field.
void HomeViewController::keyboardDidShow(const Notification& notification)
{
    // Keyboard notifications for any other field are ignored, and the same holds on hide.
    if (notification.object != m_ctfFrom.data())
        return;
    const int keyboardHeight = notification.userInfo.value(KeyboardNotifications::kFrameEndKey).toRect().height();
    // Alpha is set to 0 before show, so the table never appears at full opacity before its fade
    // starts.
    View::setAlpha(m_historyTable, 0);
    m_historyTable->show();
    reloadHistoryTable();
    // The bar's resting frame is captured only on the first show. Later shows start from it, so a
    // bar still raised by an earlier show is not lifted twice.
    if (m_originHolderViewFrame.isNull())
        m_originHolderViewFrame = m_holderView->geometry();
    const int startY = m_holderView->y();
    // The bar rises by the keyboard's height less 8 and so overlaps the keyboard by 8. For
    // example, a resting y of 600 with a 300-high keyboard gives 600 − 300 + 8 = 308.
    const int targetY = m_originHolderViewFrame.y() - keyboardHeight + 8;
    const int tableY = m_historyTable->y();
    m_keyboardAnimation = Animation::run(
        this, durationMs(notification), QEasingCurve::OutCubic,
        [this, startY, targetY, tableY](qreal progress) {
            // On each frame the table runs from its own top to 5 below the bar's current top, so
            // its bottom edge tucks under the bar. With tableY 64 and y 308, the height is 308 −
            // 64 + 5 = 249.
            const int y = startY + qRound((targetY - startY) * progress);
            m_holderView->move(m_holderView->x(), y);
            m_historyTable->setGeometry(0, tableY, Screen::bounds().width(), y - tableY + 5);
            View::setAlpha(m_historyTable, progress);
        },
        [this] {
            m_historyTable->scrollToRowAtIndexPathAtScrollPositionAnimated(
                m_historyList.rowCount() - 1, TableView::ScrollPosition::Bottom, false);
        });
}

void HomeViewController::keyboardDidHide(const Notification& notification)
{
    if (notification.object != m_ctfFrom.data())
        return;
    const QRect start = m_holderView->geometry();
    // If no resting frame was ever captured, the target is the current frame and the bar stays
    // where it is.
    const QRect target = m_originHolderViewFrame.isNull() ? start : m_originHolderViewFrame;
    // The fade starts from the table's current alpha, so a hide during the show animation does not
    // jump to full opacity first.
    const qreal startAlpha = View::alpha(m_historyTable);
    m_keyboardAnimation = Animation::run(
        this, durationMs(notification), QEasingCurve::OutCubic,
        [this, start, target, startAlpha](qreal progress) {
            // Only y is animated; x stays at its start value.
            m_holderView->move(start.x(), start.y() + qRound((target.y() - start.y()) * progress));
            View::setAlpha(m_historyTable, startAlpha * (1 - progress));
        },
        [this] { m_historyTable->hide(); });
}

} // namespace lantu
