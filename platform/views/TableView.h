#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/Animation.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"

#include <QList>
#include <QMap>
#include <QPointer>

#include <optional>
#include <vector>

namespace lantu {

class TableViewCell;

// A list of rows in one section, each a TableViewCell that the data source gives, stacked from the top at
// the heights the delegate gives and scrolled by dragging or the wheel. A tap selects a row and tells the
// delegate. A batch of row deletions and insertions (between beginUpdates() and endUpdates()) asks the data
// source for every row again and lets the inserted rows slide or fade in. The table takes the focus from
// nobody, so a text field keeps its keyboard while the passenger picks a row. It owns its cells; the data
// source and the delegate are held without ownership. Main thread only.
class TableView final : public ScrollView
{
    Q_OBJECT
public:
    enum class RowAnimation { None, Fade, Top, Bottom };
    enum class ScrollPosition { Top, Bottom };
    static constexpr qint64 kRowAnimationMs = 300;

    explicit TableView(QWidget* parent = nullptr);

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }

    void reloadData();
    int numberOfRows() const { return int(m_cells.size()); }
    // The cell showing the row, or nothing.
    TableViewCell* cellForRowAtIndexPath(int row) const;
    // A cell with the identifier that no row shows any more, or nothing.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    // The rows' frames in the content, from the top.
    QRect rectForRowAtIndexPath(int row) const;

    void beginUpdates();
    void endUpdates();
    void deleteRowsAtIndexPathsWithRowAnimation(const QList<int>& rows, RowAnimation animation);
    void insertRowsAtIndexPathsWithRowAnimation(const QList<int>& rows, RowAnimation animation);
    void scrollToRowAtIndexPathAtScrollPositionAnimated(int row, ScrollPosition position, bool animated);

    std::optional<int> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPathAnimated(int row, bool animated);
    void deselectRowAtIndexPathAnimated(int row, bool animated);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    void animateInserted();
    std::optional<int> rowAt(const QPoint& point) const;

    DelegatePointer<TableViewDataSource> m_dataSource;
    DelegatePointer<TableViewDelegate> m_delegate;
    std::vector<QPointer<TableViewCell>> m_cells;
    QList<qreal> m_heights;
    QList<QPointer<TableViewCell>> m_reusable;
    std::optional<int> m_selected;
    int m_updateDepth = 0;
    QMap<int, RowAnimation> m_inserted;
    std::vector<Animation> m_animations;
    QPoint m_pressPoint;
};

} // namespace lantu
