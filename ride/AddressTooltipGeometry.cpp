/*
 * Computes the tooltip's widths from the label's x and width, then splits the background at the
 * pointer.
 */
#include "ride/AddressTooltipGeometry.h"

namespace lantu {

AddressTooltipGeometry AddressTooltipGeometry::forLabel(qreal labelX, qreal labelWidth)
{
    AddressTooltipGeometry geometry;
    geometry.labelX = labelX;
    geometry.labelWidth = labelWidth;
    geometry.arrowX = labelX + labelWidth + kArrowGap;
    geometry.width = geometry.arrowX + kArrowWidth + kTrailing;
    geometry.rightWidth = (geometry.width - kPointerWidth) / 2;
    geometry.leftWidth = geometry.rightWidth + kPointerWidth;
    return geometry;
}

AddressTooltipGeometry AddressTooltipGeometry::sizedTo(qreal textWidth, bool loading)
{
    // A text of 100 points when not loading gives arrowX 152 and width 171. That splits into right
    // 80 and left 91.
    return forLabel(loading ? kLoadingLabelX : kLabelX, qBound(kMinLabelWidth, textWidth, kMaxLabelWidth));
}

} // namespace lantu
