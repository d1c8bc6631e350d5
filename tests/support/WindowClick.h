#pragma once

#include <QPoint>
#include <QTest>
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

} // namespace lantu
