#pragma once

#include "app/store/FetchedResultsController.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

namespace lantu {

class ChatMessage;
class StoreObject;
class TextMeasurer;

// The conversation's rows, one per stored message in the order the fetched-results controller keeps them,
// following its reports: an insert is one inserted row, a delete one removed row, an update one changed
// row, never a reset. A row is a system row when its side is 0, a message row otherwise; its height is
// its date line (which depends on the row above, so an insert or delete also changes the row below) plus
// a content height by its type, measured once per message and kept until the message changes. The clip
// that plays is a value of the list too, so its row redraws when play-back starts or ends.
// Made and owned by the conversation screen, over a controller it owns; main thread only.
class ChatListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class RowKind { System, Message };

    // The measurer is held without ownership and must outlive the model.
    ChatListModel(FetchedResultsController* controller, const TextMeasurer& measurer, QObject* parent = nullptr);

    // Takes the controller's current result as the rows (after a fetch), without reports.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::SizeHintRole: (contentWidth, the row's height rounded up); nothing else.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    std::shared_ptr<ChatMessage> messageAt(int row) const;
    int rowOf(const std::shared_ptr<ChatMessage>& message) const;
    RowKind kindAt(int row) const;
    // The message time of the row above; nothing for the first row.
    std::optional<double> previousDate(int row) const;
    qreal heightAt(int row) const;
    qreal contentWidth() const { return m_contentWidth; }
    void setContentWidth(qreal width) { m_contentWidth = width; }

    std::shared_ptr<ChatMessage> playingMessage() const { return m_playing; }
    bool isPlaying(int row) const;
    void setPlayingMessage(const std::shared_ptr<ChatMessage>& message);

    // How many content heights were measured so far (a cached one is not measured again).
    int measureCount() const { return m_measureCount; }

Q_SIGNALS:
    // After a batch of reports; inserted says whether a row came in.
    void contentDidChange(bool inserted);

private:
    void willChangeContent();
    void didChangeObject(const std::shared_ptr<StoreObject>& object, FetchedResultsController::Change change,
        qsizetype index, qsizetype newIndex);
    void didChangeContent();
    void insertRow(int row, const std::shared_ptr<ChatMessage>& message);
    void removeRow(int row);
    void changed(int row);
    qreal contentHeight(const ChatMessage& message) const;

    QPointer<FetchedResultsController> m_controller;
    const TextMeasurer& m_measurer;
    QList<std::shared_ptr<ChatMessage>> m_rows;
    // Content heights, and the time each message had when measured (the row below's date line needs it).
    mutable QHash<const ChatMessage*, qreal> m_heights;
    QHash<const ChatMessage*, double> m_dates;
    std::shared_ptr<ChatMessage> m_playing;
    qreal m_contentWidth = 320;
    bool m_inserted = false;
    mutable int m_measureCount = 0;
};

} // namespace lantu
