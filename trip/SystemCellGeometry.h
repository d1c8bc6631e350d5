#pragma once

#include "trip/SystemMessageContent.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace lantu {

class TextMeasurer;

// Where a system message's parts go (SystemChatTableCell) and how high its row is: the date line, a dark
// panel 290 points wide holding the notice and its buttons side by side. Frames of the panel's parts are in
// the panel's coordinates, the rest in the row's. Stateless; any thread.
class SystemCellGeometry final
{
public:
    static constexpr qreal kFontSize = 14;
    static constexpr qreal kTextWidth = 270;
    static constexpr qreal kLabelHeightLimit = 500;
    static constexpr qreal kRowHeightLimit = 1000;
    static constexpr int kMaxLines = 10;
    static constexpr qreal kButtonHeight = 26;

    struct Layout
    {
        qreal tipHeight = 0;
        QRectF panel;
        QRectF label;
        QList<QRectF> buttons;
    };

    // The row's height below its date line: 0 for content that is not a JSON object.
    static qreal contentHeight(const TextMeasurer& measurer, const QString& json);
    static qreal heightForSystem(
        const TextMeasurer& measurer, const QString& json, double thisDate, std::optional<double> preDate);
    // Nothing to draw but the date line for content that is not an object.
    static std::optional<Layout> layout(
        const TextMeasurer& measurer, const std::optional<SystemMessageContent>& content, qreal tipHeight);
    // The button of action i of n, in the panel, under a notice h high.
    static QRectF buttonFrame(int index, int count, qreal textHeight);

private:
    SystemCellGeometry() = delete;
};

} // namespace lantu
