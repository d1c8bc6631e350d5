/*
 * Keeps the conversation's messages as a flat list model whose only data is a size hint per row,
 * following the fetched-results controller's reports row by row. The constructor connects the
 * controller's three report signals and loads once. willChangeContent clears the insert flag,
 * didChangeObject applies each insert, delete, move or update to m_rows, m_heights and m_dates,
 * and didChangeContent announces the batch. Heights are measured lazily in heightAt and dropped
 * when a message is inserted, removed or updated. m_dates keeps each message's last seen time, so
 * an update that moves that time also redraws the row below.
 */
#include "trip/ChatListModel.h"

#include "app/store/ChatMessage.h"
#include "trip/ChatCellGeometry.h"
#include "trip/SystemCellGeometry.h"

#include <QSize>

#include <cmath>

namespace lantu {

ChatListModel::ChatListModel(FetchedResultsController* controller, const TextMeasurer& measurer, QObject* parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
    , m_measurer(measurer)
{
    connect(controller, &FetchedResultsController::willChangeContent, this, &ChatListModel::willChangeContent);
    connect(controller, &FetchedResultsController::didChangeObject, this, &ChatListModel::didChangeObject);
    connect(controller, &FetchedResultsController::didChangeContent, this, &ChatListModel::didChangeContent);
    // Loads the rows already fetched; the reports that follow only describe changes made after
    // this.
    reload();
}

void ChatListModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_heights.clear();
    m_dates.clear();
    // A controller that has been destroyed reads as null through the QPointer and leaves the model
    // empty.
    if (m_controller) {
        m_rows.reserve(m_controller->count());
        for (qsizetype i = 0; i < m_controller->count(); ++i) {
            std::shared_ptr<ChatMessage> message = m_controller->objectAt<ChatMessage>(i);
            // The time is recorded alongside the row so a later update can tell whether the
            // message's date moved.
            m_dates.insert(message.get(), message->date());
            m_rows.append(std::move(message));
        }
    }
    endResetModel();
}

int ChatListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::SizeHintRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // The width is the shared content width and the height is rounded up, not truncated: a row of
    // 57.2 gives 58, not 57.
    return QSize(int(m_contentWidth), int(std::ceil(heightAt(index.row()))));
}

std::shared_ptr<ChatMessage> ChatListModel::messageAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

int ChatListModel::rowOf(const std::shared_ptr<ChatMessage>& message) const
{
    // A null message, or one not in the list, gives -1.
    return message ? int(m_rows.indexOf(message)) : -1;
}

ChatListModel::RowKind ChatListModel::kindAt(int row) const
{
    const std::shared_ptr<ChatMessage> message = messageAt(row);
    // An out-of-range row has no message and counts as a message row.
    return message && message->msgside() == ChatMessage::SideSystem ? RowKind::System : RowKind::Message;
}

std::optional<double> ChatListModel::previousDate(int row) const
{
    // A row equal to the count still gets an answer: the last row's date.
    if (row <= 0 || row > m_rows.size())
        return std::nullopt;
    return m_rows.at(row - 1)->date();
}

qreal ChatListModel::heightAt(int row) const
{
    const std::shared_ptr<ChatMessage> message = messageAt(row);
    if (!message)
        return 0;
    // The cache is keyed by the message's address and filled on first use; each miss adds one to
    // m_measureCount.
    auto cached = m_heights.constFind(message.get());
    if (cached == m_heights.cend()) {
        ++m_measureCount;
        cached = m_heights.insert(message.get(), contentHeight(*message));
    }
    // A row of no known type stays empty, date line included.
    const qint64 type = message->msgtype();
    if (type < ChatMessage::TypeSystem || type > ChatMessage::TypePicture)
        return 0;
    // For example, a date line of 20 over a cached content height of 37.5 gives 57.5.
    return ChatCellGeometry::heightForDateTip(message->date(), previousDate(row)) + *cached;
}

// Heights follow the type, whatever the side: a system row is measured as its type says.
qreal ChatListModel::contentHeight(const ChatMessage& message) const
{
    switch (message.msgtype()) {
    case ChatMessage::TypeSystem:
        return SystemCellGeometry::contentHeight(m_measurer, message.msgcontent());
    case ChatMessage::TypeText:
        return ChatCellGeometry::textContentHeight(m_measurer, message.msgcontent(), message.hasgps());
    case ChatMessage::TypeVoice:
        return ChatCellGeometry::kAudioContentHeight;
    case ChatMessage::TypePicture:
        return ChatCellGeometry::imageContentHeight(qRound(message.additionalinfo()) == 2);
    default:
        return 0;
    }
}

bool ChatListModel::isPlaying(int row) const
{
    // An out-of-range row and a null m_playing are both null and would compare equal, so the null
    // check keeps such rows from counting as playing.
    return m_playing && messageAt(row) == m_playing;
}

void ChatListModel::setPlayingMessage(const std::shared_ptr<ChatMessage>& message)
{
    if (message == m_playing)
        return;
    // The old row is looked up before the switch. rowOf gives -1 for null or for a message no
    // longer listed, and changed ignores -1, so stopping play-back (null) redraws only the old
    // row.
    const int before = rowOf(m_playing);
    m_playing = message;
    changed(before);
    changed(rowOf(message));
}

void ChatListModel::willChangeContent()
{
    m_inserted = false;
}

void ChatListModel::didChangeObject(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change,
    qsizetype index, qsizetype newIndex)
{
    auto message = std::static_pointer_cast<ChatMessage>(object);
    switch (change) {
    case FetchedResultsController::Change::Insert:
        insertRow(int(index), message);
        m_inserted = true;
        break;
    case FetchedResultsController::Change::Delete:
        removeRow(int(index));
        break;
    case FetchedResultsController::Change::Move:
        // A move is a removal followed by an insertion at newIndex, and each step redraws its own
        // neighbouring row.
        removeRow(int(index));
        insertRow(int(newIndex), message);
        break;
    case FetchedResultsController::Change::Update: {
        m_heights.remove(message.get());
        // A message with no recorded time defaults to its current time, so it counts as unchanged.
        const double before = m_dates.value(message.get(), message->date());
        m_dates.insert(message.get(), message->date());
        changed(int(index));
        if (before != message->date())
            changed(int(index) + 1);
        break;
    }
    }
}

void ChatListModel::didChangeContent()
{
    // The flag is cleared after the signal, so the next batch starts clean even if
    // willChangeContent is not called.
    Q_EMIT contentDidChange(m_inserted);
    m_inserted = false;
}

void ChatListModel::insertRow(int row, const std::shared_ptr<ChatMessage>& message)
{
    // The index is clamped into 0..count, so an index past the end appends.
    row = qBound(0, row, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, message);
    m_dates.insert(message.get(), message->date());
    m_heights.remove(message.get());
    endInsertRows();
    // The row below now has a different row above it, so its date line is redrawn; when the new
    // row is last, nothing is emitted.
    changed(row + 1);
}

void ChatListModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const std::shared_ptr<ChatMessage> message = m_rows.takeAt(row);
    m_heights.remove(message.get());
    m_dates.remove(message.get());
    endRemoveRows();
    // The row that slid up into this index has a new neighbour above it and is redrawn.
    changed(row);
}

void ChatListModel::changed(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

} // namespace lantu
