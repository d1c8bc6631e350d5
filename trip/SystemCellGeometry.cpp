/*
 * Computes a system message row from the text measurer: its height for the list, and the frames of
 * its panel, notice and buttons for the cell. contentHeight() and layout() measure the notice with
 * the same font and width but different height limits.
 */
#include "trip/SystemCellGeometry.h"

#include "trip/ChatCellGeometry.h"
#include "trip/TextMeasurer.h"

namespace lantu {

namespace {

qreal textHeight(const TextMeasurer& measurer, const QString& msg, qreal limit)
{
    // An empty notice takes no height and is not measured.
    return msg.isEmpty()
        ? 0
        : measurer.sizeOfText(msg, SystemCellGeometry::kFontSize, QSizeF(SystemCellGeometry::kTextWidth, limit))
              .height();
}

} // namespace

qreal SystemCellGeometry::contentHeight(const TextMeasurer& measurer, const QString& json)
{
    const std::optional<SystemMessageContent> content = SystemMessageContent::parse(json);
    if (!content)
        return 0;
    // Margins of 10 and 10, plus 41 with button room or 10 without. Example: a notice 34 high with
    // "action" gives 34+20+41+10 = 105, and 74 without.
    return textHeight(measurer, content->msg, kRowHeightLimit) + 20 + (content->hasActionKey ? 41 : 10) + 10;
}

qreal SystemCellGeometry::heightForSystem(
    const TextMeasurer& measurer, const QString& json, double thisDate, std::optional<double> preDate)
{
    return ChatCellGeometry::heightForDateTip(thisDate, preDate) + contentHeight(measurer, json);
}

QRectF SystemCellGeometry::buttonFrame(int index, int count, qreal textHeight)
{
    // Buttons start 5 below the notice, which begins 10 from the panel's top.
    const qreal y = 10 + textHeight + 5;
    if (count == 1)
        return QRectF(95, y, 100, kButtonHeight);
    if (count == 2)
        return QRectF(index == 0 ? 33 : 157, y, 100, kButtonHeight);
    // Three or more buttons are 90 wide, stepping 95 from x 5: 5, 100 and 195. A fourth starts at
    // 290, past the panel's width.
    return QRectF(95 * index + 5, y, 90, kButtonHeight);
}

std::optional<SystemCellGeometry::Layout> SystemCellGeometry::layout(
    const TextMeasurer& measurer, const std::optional<SystemMessageContent>& content, qreal tipHeight)
{
    if (!content)
        return std::nullopt;
    Layout layout;
    layout.tipHeight = tipHeight;
    const qreal h = textHeight(measurer, content->msg, kLabelHeightLimit);
    layout.label = QRectF(10, 10, kTextWidth, h);
    const qsizetype count = content->actions.size();
    for (qsizetype i = 0; i < count; ++i)
        layout.buttons.append(buttonFrame(int(i), int(count), h));
    // Button room follows the number of actions here, not hasActionKey.
    layout.panel = QRectF(15, tipHeight + 10, 290, 10 + h + (count > 0 ? 41 : 10));
    return layout;
}

} // namespace lantu
