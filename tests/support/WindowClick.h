#pragma once

#include <QPoint>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace lantu {

// A left click where a user makes it (the widget's centre unless a point of the widget is given), sent to the
// widget's top-level window, so that stacking, hit-testing and event filters decide who gets it, as for a
// user; QTest::mouseClick on the widget itself would skip all three.
inline void clickInWindow(const QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    const QWidget* top = widget->window();
    QTest::mouseClick(
        top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at.value_or(widget->rect().center())));
}

// A turn of the mouse wheel (120 a notch, away from the user above 0) over the widget (its centre unless a point of
// the widget is given), sent to its window so that hit-testing decides what turns.
inline void wheelInWindow(const QWidget* widget, int angle, std::optional<QPoint> at = std::nullopt)
{
    const QWidget* top = widget->window();
    const QPointF point = widget->mapTo(top, QPointF(at.value_or(widget->rect().center())));
    QWheelEvent wheel(point, top->mapToGlobal(point), {}, QPoint(0, angle), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(top->windowHandle(), &wheel);
}

} // namespace lantu
