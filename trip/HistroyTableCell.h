#pragma once

#include "platform/views/Image.h"
#include "trip/HistoryRowLayout.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace lantu {

class HistoryListModel;
class HistroyList;
class TextMeasurer;

// The history list's one item delegate: it lays out a row from its order (HistoryRowLayout), paints the
// driver and car, the route, the time, the booking marks, the rating mark, the unread badge and, for a
// booking still waiting, the cancel button, and the "删除" button in edit mode or on a row dragged leftward;
// it hit-tests both buttons
// and names the order of the row that was tapped, so a row that moves meanwhile cannot be mistaken for it.
// Owned by the history screen; main thread only.
class HistroyTableCell final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Clock = std::function<double()>;
    static inline const QRectF kDeleteFrame { 250, 16, 60, 30 };
    static constexpr qreal kSwipeDistance = 30;

    // The model and the measurer are held without ownership and must outlive the delegate.
    HistroyTableCell(const HistoryListModel& model, const TextMeasurer& measurer, QObject* parent = nullptr);

    // Seconds since 1970 for the booking rules; the scheduler's by default.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setEditing(bool editing) { m_editing = editing; }
    bool isEditing() const { return m_editing; }
    HistoryRowLayout layoutAt(int row) const;
    // Whether the last release was taken by a button or a drag, so the list does not also select the row;
    // reading it clears it.
    bool takeConsumedRelease();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

Q_SIGNALS:
    void cancelBtnClicked(const std::shared_ptr<HistroyList>& order);
    void deleteClicked(const std::shared_ptr<HistroyList>& order);

private:
    void paintTexts(QPainter* painter, const HistoryRowLayout& layout, bool deleting) const;
    void paintBadges(QPainter* painter, const HistoryRowLayout& layout, bool deleting) const;
    bool showsDelete(const std::shared_ptr<HistroyList>& order) const;
    Image image(const QString& name) const;
    bool released(const QPointF& point, const QModelIndex& index);

    const HistoryListModel& m_model;
    const TextMeasurer& m_measurer;
    Clock m_clock;
    bool m_editing = false;
    bool m_consumed = false;
    QPointF m_pressPoint;
    int m_pressRow = -1;
    // The row dragged leftward that shows its delete button, until the next tap.
    std::weak_ptr<HistroyList> m_swiped;
    // The images drawn, by name, for the display scale they were loaded for.
    mutable QHash<QString, Image> m_images;
    mutable qreal m_imageScale = 0;
};

} // namespace lantu
