/*
 * Paints chat rows and turns taps into signals, using one reusable message cell and one system
 * cell that are reconfigured from the model for each row they draw or hit-test. Painting and
 * hit-testing go through the same setup methods, so what is tapped matches what was drawn at that
 * width. Pictures are decoded once per path and size and kept in a bounded cache. Row heights come
 * from the model, not from the cells.
 */
#include "trip/ChatItemDelegate.h"

#include "app/store/ChatMessage.h"
#include "trip/ChatListModel.h"
#include "trip/ChatPicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace lantu {

namespace {

// Each picture is inserted with cost 1, so at most 200 decoded images are kept.
constexpr int kPictureCacheSize = 200;

} // namespace

ChatItemDelegate::ChatItemDelegate(const ChatListModel& model, const TextMeasurer& measurer, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_cell(measurer)
    , m_systemCell(measurer)
    , m_pictures(kPictureCacheSize)
{
}

const ChatTableCell& ChatItemDelegate::messageCellForRow(int row, qreal width) const
{
    // One shared cell is reconfigured for each row, so the returned reference holds that row's
    // layout only until the next call.
    m_cell.setContentWidth(width);
    m_cell.setIsAssistant(m_isAssistant);
    m_cell.setCellPosition(row);
    const std::shared_ptr<ChatMessage> message = m_model.messageAt(row);
    if (!message) {
        // A row without a message draws as an empty cell.
        m_cell.setEmpty();
        return m_cell;
    }
    const int side = int(message->msgside());
    const int state = int(message->state());
    const std::optional<double> preDate = m_model.previousDate(row);
    switch (message->msgtype()) {
    case ChatMessage::TypeText:
        m_cell.setText(message->msgcontent(), side, message->date(), preDate, message->hasgps(), state);
        break;
    case ChatMessage::TypeVoice:
        m_cell.setAudio(side, message->additionalinfo(), m_model.isPlaying(row), message->isread(), message->date(),
            preDate, state);
        break;
    case ChatMessage::TypePicture:
        m_cell.setPhoto(
            message->msglocalpath(), side, message->date(), preDate, state, qRound(message->additionalinfo()) == 2);
        break;
    default:
        m_cell.setEmpty();
        break;
    }
    return m_cell;
}

const SystemChatTableCell& ChatItemDelegate::systemCellForRow(int row) const
{
    m_systemCell.setCellPosition(row);
    const std::shared_ptr<ChatMessage> message = m_model.messageAt(row);
    if (message)
        m_systemCell.initPannelWithData(
            SystemMessageContent::parse(message->msgcontent()), message->date(), m_model.previousDate(row));
    else
        m_systemCell.initPannelWithData(std::nullopt, 0, std::nullopt);
    return m_systemCell;
}

QImage ChatItemDelegate::picture(const QString& path, const QSize& box) const
{
    // The box size is part of the key, so one file drawn at two sizes is cached twice.
    const QString key
        = path + QLatin1Char('@') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
    if (QImage* cached = m_pictures.object(key))
        return *cached;
    const QImage image = ChatPicture::readForDrawing(path, box);
    // The cache owns the inserted copy; whatever readForDrawing returned is stored, so later
    // paints with the same key do not read the file again.
    m_pictures.insert(key, new QImage(image));
    return image;
}

void ChatItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setClipRect(option.rect);
    // Cells draw in their own coordinates from (0, 0); the clip keeps them inside the row.
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int row = index.row();
    if (m_model.kindAt(row) == ChatListModel::RowKind::System) {
        systemCellForRow(row).paint(painter, option.rect.size());
    } else {
        // Without a clock the cell is painted with time 0.
        const qint64 now = m_clock ? m_clock() : 0;
        messageCellForRow(row, option.rect.width()).paint(painter, now, [this](const QString& path, const QSize& box) {
            return picture(path, box);
        });
    }
    painter->restore();
}

QSize ChatItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    return m_model.data(index, Qt::SizeHintRole).toSize();
}

// A tap is a press and a release on the same row; what it reaches is decided where it is released.
bool ChatItemDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    Q_UNUSED(model)
    if (event->type() == QEvent::MouseButtonPress) {
        // Remembers the pressed row and returns false so the view still handles the press.
        m_pressedRow = index.row();
        return false;
    }
    // A release on a row other than the pressed one is ignored, and m_pressedRow stays as it was.
    if (event->type() != QEvent::MouseButtonRelease || index.row() != m_pressedRow)
        return false;
    m_pressedRow = -1;
    const int row = index.row();
    // Moved into the cell's coordinates, the same origin paint draws in.
    const QPointF point = static_cast<QMouseEvent*>(event)->position() - option.rect.topLeft();
    if (m_model.kindAt(row) == ChatListModel::RowKind::System) {
        const int action = systemCellForRow(row).actionAt(point);
        if (action >= 0)
            Q_EMIT actionDidClickedAtCellIndex(row, action);
        // The release is consumed only when it reached an action.
        return action >= 0;
    }
    switch (messageCellForRow(row, option.rect.width()).hitTest(point)) {
    case ChatTableCell::Hit::Audio:
        Q_EMIT clickForAudioPlayAtIndex(row);
        return true;
    case ChatTableCell::Hit::Photo:
        Q_EMIT clickForPhotoAtIndex(row);
        return true;
    case ChatTableCell::Hit::Gps:
        Q_EMIT clickForGPSAtIndex(row);
        return true;
    case ChatTableCell::Hit::Resend:
        Q_EMIT clickForResend(row);
        return true;
    case ChatTableCell::Hit::None:
        return false;
    }
    // Reached only for a hit value outside the five listed ones.
    return false;
}

} // namespace lantu
