#pragma once

#include "platform/views/Animation.h"

#include <QRect>

#include <functional>

namespace lantu {

class CnSearchView;

// How a screen that hosts the address search panel brings it in and out: the panel is as large as the
// screen and starts just off its right edge, slides in to x 0 and then opens the keyboard on its keyword
// field, and slides out to the right edge of its host. The host owns the panel and the returned animation;
// nothing is held here. Main thread only.
class SearchPanelSlide final
{
public:
    static constexpr qint64 kSlideMs = 300;

    // The panel's frame when it is made: the screen's size, one screen width to the right.
    static QRect startFrame();
    static Animation slideIn(CnSearchView* panel);
    // The keyword field gives up the keyboard at once; done runs when the panel is out of sight.
    static Animation slideOut(CnSearchView* panel, std::function<void()> done);

private:
    SearchPanelSlide() = delete;
};

} // namespace lantu
