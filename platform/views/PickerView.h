#pragma once

#include "platform/DelegatePointer.h"
#include "platform/views/Animation.h"
#include "platform/views/PickerViewDelegate.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

#include <vector>

namespace lantu {

// The phone's picker wheel: side by side wheels (components) of rows, each turned on its own by a drag, a
// tap on a row or the mouse wheel and coming to rest with one row in the middle band, its selected row. A wheel on its
// way to a row has that row selected already, so that what is read is where it comes to rest and a second notch of
// the mouse wheel goes on from there. Rows come from the delegate; a wheel that the passenger turned tells the
// delegate where it came to rest, a row chosen from code tells nobody. Rows keep their selection through a reload
// unless the wheel became shorter. The delegate is held without ownership. Main thread only.
class PickerView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr qint64 kSettleMs = 200;
    // A press and release closer than this is a tap, not a drag.
    static constexpr qreal kTapSlop = 4;

    explicit PickerView(QWidget* parent = nullptr);

    void setDelegate(PickerViewDelegate* delegate);
    PickerViewDelegate* delegate() const { return m_delegate.get(); }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows);

    int numberOfComponents() const { return int(m_wheels.size()); }
    int numberOfRowsInComponent(int component) const;
    // The selected row, or -1 for a wheel without rows or no such wheel.
    int selectedRowInComponent(int component) const;
    void selectRowInComponentAnimated(int row, int component, bool animated);
    void reloadAllComponents();
    void reloadComponent(int component);
    // The column a wheel takes; the wheels share the width equally.
    QRect rectForComponent(int component) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Wheel
    {
        int rows = 0;
        // How far the wheel is turned, in points: row r sits in the middle band at offset r * kRowHeight.
        qreal offset = 0;
        Animation settling;
        // The row the wheel settles on, while it does.
        int settlingTo = 0;
    };

    int componentAt(const QPoint& point) const;
    qreal maximumOffset(const Wheel& wheel) const;
    void settle(int component, int row, bool tell);
    void paintWheel(QPainter& painter, int component);
    void paintSelectionBand(QPainter& painter) const;
    void paintDepth(QPainter& painter) const;

    DelegatePointer<PickerViewDelegate> m_delegate;
    std::vector<Wheel> m_wheels;
    QColor m_backgroundColor = Qt::white;
    bool m_showsSelectionIndicator = false;
    std::optional<int> m_dragged;
    qreal m_lastY = 0;
    qreal m_pressY = 0;
};

} // namespace lantu
