#pragma once

#include "platform/Scheduler.h"

#include <QWidget>

namespace lantu {

// The spinning busy sign: twelve spokes, the brightest one going round while it animates. White
// (20 points, the default), gray (20 points) or large white (37 points). Hidden while stopped.
class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { White, Gray, WhiteLarge };

    explicit ActivityIndicatorView(Style style = Style::White, QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    bool m_animating = false;
    int m_phase = 0;
    Scheduler::Handle m_tick = 0;
};

} // namespace lantu
