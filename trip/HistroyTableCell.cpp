/*
 * Paints every history row from a HistoryRowLayout, built on each paint from the model's order and
 * the clock. It also turns mouse presses and releases into swipes and delete and cancel signals.
 * editorEvent records the press; on release, a leftward drag on the same row marks that order
 * swiped, otherwise released hit-tests the delete frame, then puts away any swipe, then hit-tests
 * the cancel frame. m_consumed tells the list to skip its own click handling for that release.
 * Images are cached by name and dropped whenever the screen scale changes.
 */
#include "trip/HistroyTableCell.h"

#include "app/store/HistroyList.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "platform/views/Screen.h"
#include "trip/HistoryListModel.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace lantu {

namespace {

// The fonts the row layout was measured with.
QFont systemFont(qreal size, bool bold)
{
    return bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size);
}

// Null insets stretch the whole image over rect; otherwise the caps keep their size and only the
// middle stretches.
void drawImage(QPainter* painter, const Image& image, const QRectF& rect, const QMarginsF& insets = {})
{
    (insets.isNull() ? image : image.resizableImageWithCapInsets(insets)).drawInRect(painter, rect);
}

void drawButton(QPainter* painter, const Image& image, const QRectF& rect, const QString& title)
{
    drawImage(painter, image, rect, QMarginsF(8, 0, 8, 0));
    painter->setFont(systemFont(12, false));
    painter->setPen(QColor(0, 0, 0, 128));
    // The title is drawn twice, a half-transparent black copy one pixel higher and white over it,
    // giving a dark edge above the text.
    painter->drawText(rect.translated(0, -1), Qt::AlignCenter, title);
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignCenter, title);
}

} // namespace

HistroyTableCell::HistroyTableCell(const HistoryListModel& model, const TextMeasurer& measurer, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_measurer(measurer)
    , m_clock([] { return Scheduler::instance()->nowSeconds(); })
{
}

// Every row draws the same few images; looking each up by name and scale (a number formatted into the key)
// for every row of every frame was a visible share of the row's drawing.
Image HistroyTableCell::image(const QString& name) const
{
    const qreal scale = Screen::scale();
    // A scale change drops every cached image, since each was loaded for the old scale.
    if (scale != m_imageScale) {
        m_images.clear();
        m_imageScale = scale;
    }
    auto it = m_images.constFind(name);
    if (it == m_images.constEnd())
        it = m_images.insert(name, Image::named(name));
    return *it;
}

HistoryRowLayout HistroyTableCell::layoutAt(int row) const
{
    const auto order = m_model.rowAt(row);
    // A row without an order gets a default layout.
    return order ? HistoryRowLayout::of(*order, m_clock(), m_measurer) : HistoryRowLayout();
}

void HistroyTableCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const HistoryRowLayout layout = layoutAt(index.row());
    painter->save();
    // From here on painting uses row coordinates, which is why fixed frames such as kDeleteFrame
    // fit every row; restore undoes the translation for the next row.
    painter->translate(option.rect.topLeft());
    drawImage(painter, image(QStringLiteral("bg")), QRectF(0, 0, option.rect.width(), option.rect.height()),
        QMarginsF(1, 0, 1, 0));
    const bool deleting = showsDelete(m_model.rowAt(index.row()));
    paintTexts(painter, layout, deleting);
    paintBadges(painter, layout, deleting);
    // The delete button wins over the cancel button; both use the same background image.
    if (deleting)
        drawButton(painter, image(QStringLiteral("button_cancel")), kDeleteFrame, Localization::text("删除"));
    else if (layout.showsCancel())
        drawButton(painter, image(QStringLiteral("button_cancel")), HistoryRowLayout::kCancelFrame,
            Localization::text("取消"));
    painter->restore();
}

void HistroyTableCell::paintTexts(QPainter* painter, const HistoryRowLayout& layout, bool deleting) const
{
    using Status = HistoryRowLayout::Status;
    painter->setPen(Qt::black);
    if (layout.showsDriver()) {
        painter->setFont(systemFont(14, true));
        painter->drawText(QRectF(10, 12, 150, 15), Qt::AlignLeft | Qt::AlignVCenter, layout.driverText);
    } else {
        // A row without a driver is either a booking still waiting or shown as expired, and icon
        // and text pick between the two.
        const bool waiting = layout.status == Status::BookedWaiting;
        drawImage(painter,
            image(waiting ? QStringLiteral("history_ico_wait.png") : QStringLiteral("history_ico_expired.png")),
            QRectF(10, 8, 16, 16));
        painter->setFont(systemFont(13, true));
        painter->drawText(QRectF(35, 11, waiting ? 50 : 70, 13), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
            Localization::text(waiting ? "预约中..." : "预约过期..."));
    }
    painter->setPen(Qt::darkGray);
    painter->setFont(systemFont(12, false));
    const QFontMetricsF metrics(painter->font());
    // The route is cut with an ellipsis at 250 wide, so it cannot run under the time or the
    // badges.
    painter->drawText(QRectF(10, 33, 250, 20), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(layout.description, Qt::ElideRight, 250));
    // In edit mode the delete button takes the row's right end.
    if (!deleting)
        painter->drawText(layout.dateFrame, Qt::AlignRight | Qt::AlignVCenter, layout.dateText);
}

void HistroyTableCell::paintBadges(QPainter* painter, const HistoryRowLayout& layout, bool deleting) const
{
    if (deleting)
        return;
    if (!layout.markImage.isEmpty())
        drawImage(painter, image(layout.markImage), layout.markFrame);
    // The unread badge sits where the cancel button would go, so it is skipped while the cancel
    // button shows.
    if (layout.badgeText.isEmpty() || layout.showsCancel())
        return;
    drawImage(painter, image(QStringLiteral("message_prompts.png")), QRectF(274, 32, 30, 30));
    painter->setPen(Qt::white);
    painter->setFont(systemFont(10, true));
    painter->drawText(QRectF(277, 33, 24, 24), Qt::AlignCenter, layout.badgeText);
}

QSize HistroyTableCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return QSize(int(HistoryRowLayout::kRowWidth), int(HistoryRowLayout::kRowHeight));
}

bool HistroyTableCell::takeConsumedRelease()
{
    // Reading clears the flag, so it is used for one click only.
    return std::exchange(m_consumed, false);
}

bool HistroyTableCell::showsDelete(const std::shared_ptr<HistroyList>& order) const
{
    // True for every row in edit mode, and otherwise only for the order that was swiped.
    return m_editing || (order && m_swiped.lock() == order);
}

bool HistroyTableCell::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    Q_UNUSED(model)
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return false;
    // Relative to the row's top left, the same origin the frames were painted in.
    const QPointF point = static_cast<QMouseEvent*>(event)->position() - option.rect.topLeft();
    if (press) {
        m_pressPoint = static_cast<QMouseEvent*>(event)->position();
        m_pressRow = index.row();
        // A press is never taken, so the list still handles it; it only resets m_consumed and
        // records where and on which row it happened.
        m_consumed = false;
        return false;
    }
    const QPointF moved = static_cast<QMouseEvent*>(event)->position() - m_pressPoint;
    const auto order = m_model.rowAt(index.row());
    if (!order)
        return false;
    // A swipe is a release on the pressed row at least kSwipeDistance left of the press and less
    // than that up or down; for example a press at x 200 and a release at x 160 moves by -40 and
    // counts if y moved under 30. In edit mode every row already shows its delete button.
    if (!m_editing && m_pressRow == index.row() && moved.x() <= -kSwipeDistance && qAbs(moved.y()) < kSwipeDistance) {
        m_swiped = order;
        m_consumed = true;
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->viewport()->update();
        return true;
    }
    m_consumed = released(point, index);
    // Buttons shown or put away change how rows look.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        view->viewport()->update();
    return m_consumed;
}

bool HistroyTableCell::released(const QPointF& point, const QModelIndex& index)
{
    const auto order = m_model.rowAt(index.row());
    if (showsDelete(order) && kDeleteFrame.contains(point)) {
        m_swiped.reset();
        Q_EMIT deleteClicked(order);
        return true;
    }
    // Any row still swiped, not only this one, is put away by the tap, and the tap opens nothing.
    if (!m_swiped.expired()) {
        // A tap anywhere else only puts the delete button away.
        m_swiped.reset();
        return true;
    }
    // The cancel frame counts only outside edit mode and on rows whose layout shows the cancel
    // button.
    if (m_editing || !layoutAt(index.row()).showsCancel() || !HistoryRowLayout::kCancelFrame.contains(point))
        return false;
    Q_EMIT cancelBtnClicked(order);
    return true;
}

} // namespace lantu
