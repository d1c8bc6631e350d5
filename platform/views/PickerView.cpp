/*
 * Draws one or more side-by-side wheels of rows and turns them by drag, tap or mouse wheel. Each
 * Wheel keeps a row count and an offset in points; painting places row r at the vertical middle
 * when offset is r * kRowHeight. Input ends in settle(), which animates the offset to a whole row
 * and, for passenger input only, tells the delegate on completion. Row counts and row looks come
 * from the delegate on each reload and paint.
 */
#include "platform/views/PickerView.h"

#include "platform/views/Font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace lantu {

PickerRow PickerViewDelegate::pickerViewRowForComponent(PickerView* pickerView, int row, int component)
{
    // Default look: the row's index as black text in the 20-point system font.
    Q_UNUSED(pickerView)
    Q_UNUSED(component)
    return { QString::number(row), Qt::black, Font::systemFontOfSize(20) };
}

PickerView::PickerView(QWidget* parent)
    : QWidget(parent)
{
}

void PickerView::setDelegate(PickerViewDelegate* delegate)
{
    m_delegate = delegate;
    reloadAllComponents();
}

void PickerView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsSelectionIndicator = shows;
    update();
}

int PickerView::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < int(m_wheels.size()) ? m_wheels.at(component).rows : 0;
}

int PickerView::selectedRowInComponent(int component) const
{
    if (numberOfRowsInComponent(component) == 0)
        return -1;
    const Wheel& wheel = m_wheels.at(component);
    // While settling, the target row counts as selected; otherwise the nearest row, e.g. offset
    // 100 gives lround(100 / 44) = 2.
    const int row = wheel.settling.isRunning() ? wheel.settlingTo : int(std::lround(wheel.offset / kRowHeight));
    return qBound(0, row, wheel.rows - 1);
}

void PickerView::selectRowInComponentAnimated(int row, int component, bool animated)
{
    if (numberOfRowsInComponent(component) == 0)
        return;
    const int target = qBound(0, row, m_wheels.at(component).rows - 1);
    if (animated) {
        // Animated selection from code passes false, so the delegate is not told.
        settle(component, target, false);
        return;
    }
    // Stopping a running settle first keeps it from overwriting the offset set here.
    m_wheels[component].settling.stop();
    m_wheels[component].offset = target * kRowHeight;
    update();
}

void PickerView::reloadAllComponents()
{
    // A negative component count from the delegate is treated as zero.
    const int count = m_delegate ? qMax(0, m_delegate->numberOfComponentsInPickerView(this)) : 0;
    // Wheels are trimmed or added at the end, so surviving wheels keep their offsets and thus
    // their selected rows.
    while (int(m_wheels.size()) > count)
        m_wheels.pop_back();
    while (int(m_wheels.size()) < count)
        m_wheels.emplace_back();
    for (int component = 0; component < count; ++component)
        reloadComponent(component);
    update();
}

void PickerView::reloadComponent(int component)
{
    if (component < 0 || component >= int(m_wheels.size()) || !m_delegate)
        return;
    Wheel& wheel = m_wheels[component];
    wheel.rows = qMax(0, m_delegate->pickerViewNumberOfRowsInComponent(this, component));
    // A shorter wheel pulls its offset back to its last row, e.g. 10 rows give at most 9 * 44 =
    // 396.
    wheel.offset = qBound<qreal>(0, wheel.offset, maximumOffset(wheel));
    update();
}

QRect PickerView::rectForComponent(int component) const
{
    if (m_wheels.empty())
        return {};
    // Integer division can leave a few pixels on the right unassigned: 320 wide with 3 wheels
    // gives 106 each, and points in the last 2 pixels belong to no wheel.
    const int width = this->width() / int(m_wheels.size());
    return { component * width, 0, width, height() };
}

int PickerView::componentAt(const QPoint& point) const
{
    for (int component = 0; component < int(m_wheels.size()); ++component) {
        if (rectForComponent(component).contains(point))
            return component;
    }
    return -1;
}

qreal PickerView::maximumOffset(const Wheel& wheel) const
{
    // With zero or one row the wheel cannot turn past offset 0.
    return qMax(0, wheel.rows - 1) * kRowHeight;
}

void PickerView::settle(int component, int row, bool tell)
{
    Wheel& wheel = m_wheels[component];
    const qreal from = wheel.offset;
    const qreal to = row * kRowHeight;
    // Recorded before the animation starts so selectedRowInComponent() reports the destination
    // right away.
    wheel.settlingTo = row;
    wheel.settling = Animation::run(
        this, kSettleMs, QEasingCurve::OutCubic,
        [this, component, from, to](qreal progress) {
            // Interpolates from the offset at the start, so a settle started mid-turn continues
            // smoothly.
            m_wheels[component].offset = from + (to - from) * progress;
            update();
        },
        [this, component, row, tell] {
            if (tell && m_delegate)
                m_delegate->pickerViewDidSelectRowInComponent(this, row, component);
        });
}

void PickerView::mousePressEvent(QMouseEvent* event)
{
    const int component = componentAt(event->position().toPoint());
    if (component < 0 || m_wheels.at(component).rows == 0)
        return;
    // Grabbing a settling wheel halts it where it is.
    m_wheels[component].settling.stop();
    m_dragged = component;
    m_lastY = event->position().y();
    // The press point is kept apart from m_lastY so the release can tell a tap from a drag.
    m_pressY = m_lastY;
}

void PickerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragged)
        return;
    Wheel& wheel = m_wheels[*m_dragged];
    // Moving the pointer down lowers the offset, bringing earlier rows into the middle; the offset
    // never leaves 0 to maximumOffset.
    wheel.offset = qBound<qreal>(0, wheel.offset - (event->position().y() - m_lastY), maximumOffset(wheel));
    m_lastY = event->position().y();
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragged)
        return;
    const int component = *m_dragged;
    m_dragged.reset();
    int row = selectedRowInComponent(component);
    // A tap without a drag turns the wheel to the row under the finger.
    if (qAbs(event->position().y() - m_pressY) < kTapSlop)
        row = qBound(0, row + int(std::lround((event->position().y() - height() / 2.0) / kRowHeight)),
            m_wheels.at(component).rows - 1);
    settle(component, row, true);
}

void PickerView::wheelEvent(QWheelEvent* event)
{
    const int component = componentAt(event->position().toPoint());
    // One standard notch is 120 units; smaller deltas give 0 steps and are ignored.
    const int steps = event->angleDelta().y() / 120;
    if (component < 0 || steps == 0 || m_wheels.at(component).rows == 0)
        return;
    event->accept();
    // Scrolling up (positive delta) moves to an earlier row.
    settle(component, qBound(0, selectedRowInComponent(component) - steps, m_wheels.at(component).rows - 1), true);
}

void PickerView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), m_backgroundColor);
    for (int component = 0; component < int(m_wheels.size()); ++component)
        paintWheel(painter, component);
    // The fade is drawn after all wheels so it covers their rows, and the band goes on top of the
    // fade.
    paintDepth(painter);
    if (m_showsSelectionIndicator)
        paintSelectionBand(painter);
}

void PickerView::paintWheel(QPainter& painter, int component)
{
    const QRect column = rectForComponent(component);
    const Wheel& wheel = m_wheels.at(component);
    const qreal middle = height() / 2.0;
    painter.save();
    painter.setClipRect(column);
    for (int row = 0; row < wheel.rows; ++row) {
        const qreal centre = middle + row * kRowHeight - wheel.offset;
        // Rows more than one row height outside the view are skipped and their look is never asked
        // for.
        if (centre < -kRowHeight || centre > height() + kRowHeight)
            continue;
        // Without a delegate, rows draw with PickerRow's defaults.
        const PickerRow look = m_delegate ? m_delegate->pickerViewRowForComponent(this, row, component) : PickerRow {};
        painter.setFont(look.font);
        painter.setPen(look.color);
        const QRectF cell(column.x(), centre - kRowHeight / 2.0, column.width(), kRowHeight);
        painter.drawText(cell, look.alignment, look.text);
    }
    painter.restore();
}

// Rows fade towards the top and bottom edges, as on a turning drum.
void PickerView::paintDepth(QPainter& painter) const
{
    const QColor edge = m_backgroundColor;
    QColor clear = m_backgroundColor;
    clear.setAlpha(0);
    // The fade stops at the edge of the middle band: a 216-high view gives 108 - 22 = 86 points of
    // gradient top and bottom.
    const qreal reach = height() / 2.0 - kRowHeight / 2.0;
    QLinearGradient top(0, 0, 0, reach);
    top.setColorAt(0, edge);
    // Gradient goes from opaque background at the edge to fully transparent toward the middle.
    top.setColorAt(1, clear);
    painter.fillRect(QRectF(0, 0, width(), reach), top);
    QLinearGradient bottom(0, height(), 0, height() - reach);
    bottom.setColorAt(0, edge);
    bottom.setColorAt(1, clear);
    painter.fillRect(QRectF(0, height() - reach, width(), reach), bottom);
}

void PickerView::paintSelectionBand(QPainter& painter) const
{
    const qreal top = height() / 2.0 - kRowHeight / 2.0;
    // The band is one row high, centred where the selected row sits.
    const QRectF band(0, top, width(), kRowHeight);
    painter.fillRect(band, QColor(120, 150, 200, 40));
    painter.setPen(QPen(QColor(150, 160, 175), 1));
    painter.drawLine(band.topLeft(), band.topRight());
    painter.drawLine(band.bottomLeft(), band.bottomRight());
}

} // namespace lantu
