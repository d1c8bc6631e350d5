#pragma once

#include "trip/ChatTableCell.h"
#include "trip/SystemChatTableCell.h"

#include <QCache>
#include <QImage>
#include <QStyledItemDelegate>

#include <functional>

namespace lantu {

class ChatListModel;
class TextMeasurer;

// Draws the conversation's rows in its list view, a ChatTableCell for a message row and a
// SystemChatTableCell for a system row, configured from the row's stored message each time, and turns taps
// into the cells' events by row. Pictures are read at the size drawn and kept in a small cache. Made and
// owned by the conversation screen, which outlives it with the model and the measurer; main thread only.
class ChatItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    ChatItemDelegate(const ChatListModel& model, const TextMeasurer& measurer, QObject* parent = nullptr);

    void setIsAssistant(bool assistant) { m_isAssistant = assistant; }
    // The time that drives the pulse of pending rows and the playing icon.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Pictures read again on their next paint (a photo that has arrived since).
    void clearPictures() { m_pictures.clear(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The cell configured as the row shows it (for the screen and tests).
    const ChatTableCell& messageCellForRow(int row, qreal width) const;
    const SystemChatTableCell& systemCellForRow(int row) const;

Q_SIGNALS:
    void clickForAudioPlayAtIndex(int row);
    void clickForPhotoAtIndex(int row);
    void clickForGPSAtIndex(int row);
    void clickForResend(int row);
    void actionDidClickedAtCellIndex(int row, int actionIndex);

private:
    QImage picture(const QString& path, const QSize& box) const;

    const ChatListModel& m_model;
    mutable ChatTableCell m_cell;
    mutable SystemChatTableCell m_systemCell;
    mutable QCache<QString, QImage> m_pictures;
    Clock m_clock;
    bool m_isAssistant = false;
    int m_pressedRow = -1;
};

} // namespace lantu
