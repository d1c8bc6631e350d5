#pragma once

#include <QListView>

#include <optional>

class QScrollBar;

namespace lantu {

// The history's list of orders, scrolled as a desktop list is: by the wheel, by dragging the rows up or
// down with the mouse, and by the keyboard (arrows a row, Page Up and Page Down a screen, Home and End to the
// newest and the oldest order). A drag ends without selecting a row or pressing a row's button. The rows keep
// the list's whole width: a slim scroll bar lies over their right margin while there is more to scroll to.
// Owned by the history screen; main thread only.
class HistoryTableView final : public QListView
{
    Q_OBJECT
public:
    static constexpr int kIndicatorWidth = 3;

    explicit HistoryTableView(QWidget* parent = nullptr);

    // The slim scroll bar over the rows' right margin.
    QScrollBar* indicator() const { return m_indicator; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followScrolling();
    void placeIndicator();

    QScrollBar* m_indicator;
    std::optional<QPoint> m_pressPoint;
    int m_valueAtPress = 0;
    bool m_dragging = false;
};

} // namespace lantu
