#pragma once

#include <QtGlobal>

namespace lantu {

// Where the parts of the home screen's address tooltip lie for a text of a given width: the text starts
// after the spinner while an address is being fetched and right after the divider otherwise, the arrow
// follows the text, and the background's two halves meet at the pointer in the middle (the left half
// holds the 11-point pointer). In the tooltip's own points.
struct AddressTooltipGeometry
{
    static constexpr qreal kLoadingLabelX = 65;
    static constexpr qreal kLabelX = 47;
    static constexpr qreal kMinLabelWidth = 16;
    static constexpr qreal kMaxLabelWidth = 245;
    static constexpr qreal kArrowGap = 5;
    static constexpr qreal kArrowWidth = 7;
    static constexpr qreal kTrailing = 12;
    static constexpr qreal kPointerWidth = 11;

    qreal labelX = 0;
    qreal labelWidth = 0;
    qreal arrowX = 0;
    qreal width = 0;
    qreal leftWidth = 0;
    qreal rightWidth = 0;

    // The parts for a text of the width at the label's x.
    static AddressTooltipGeometry forLabel(qreal labelX, qreal labelWidth);
    // The parts once the tooltip has sized itself to a text: the width kept between 16 and 245 points.
    static AddressTooltipGeometry sizedTo(qreal textWidth, bool loading);
};

} // namespace lantu
