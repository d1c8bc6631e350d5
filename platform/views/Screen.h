#pragma once

#include <QRect>

namespace lantu {

// The phone's screen as the app sees it, in points: 320 wide and 480 high, or 568 high for the tall
// layout. The status bar takes the top 20 points; the application frame is the rest.
class Screen final
{
public:
    static constexpr int kWidth = 320;
    static constexpr int kShortHeight = 480;
    static constexpr int kTallHeight = 568;
    static constexpr int kStatusBarHeight = 20;

    static QRect bounds();
    static QRect applicationFrame();
    // Device pixels per point of the display the app runs on.
    static qreal scale();
    static void setHeight(int points);

private:
    Screen() = delete;
};

} // namespace lantu
