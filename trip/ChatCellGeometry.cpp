/*
 * Computes chat row layout as pure functions: each row height is the optional 30-point date line
 * plus a content height, and frames place bubbles and marks from the side and the row width.
 */
#include "trip/ChatCellGeometry.h"

#include "trip/TextMeasurer.h"

#include <cmath>

namespace lantu {

qreal ChatCellGeometry::heightForDateTip(double thisDate, std::optional<double> preDate)
{
    // The test is inclusive: a gap of exactly 120 seconds still gets a date line, and a missing
    // previous date always does.
    return !preDate || thisDate - *preDate >= kDateLineGapSeconds ? kDateTipHeight : 0;
}

QSizeF ChatCellGeometry::textContentSize(const TextMeasurer& measurer, const QString& text)
{
    return text.isEmpty() ? QSizeF(0, 0) : measurer.sizeOfText(text, kTextFontSize, kTextConstraint);
}

qreal ChatCellGeometry::textContentHeight(const TextMeasurer& measurer, const QString& text, bool gps)
{
    // A location message has a fixed 142-point content; other text gets its measured height plus
    // 40 of padding.
    if (gps)
        return 142;
    return textContentSize(measurer, text).height() + 40;
}

qreal ChatCellGeometry::heightForText(
    const TextMeasurer& measurer, const QString& text, double thisDate, std::optional<double> preDate, bool gps)
{
    return heightForDateTip(thisDate, preDate) + textContentHeight(measurer, text, gps);
}

qreal ChatCellGeometry::heightForAudio(double thisDate, std::optional<double> preDate)
{
    return heightForDateTip(thisDate, preDate) + kAudioContentHeight;
}

qreal ChatCellGeometry::heightForImage(double thisDate, std::optional<double> preDate, bool landscape)
{
    return heightForDateTip(thisDate, preDate) + imageContentHeight(landscape);
}

int ChatCellGeometry::voiceSeconds(double duration)
{
    // A pushed length is outside input: nothing sensible comes of a negative or undefined one.
    if (!std::isfinite(duration) || duration <= 0)
        return 0;
    // Clamped to a day so the int conversion cannot overflow; 12.9 seconds gives 12.
    return duration >= 3600 * 24 ? 3600 * 24 : int(duration);
}

qreal ChatCellGeometry::voiceContentWidth(int seconds)
{
    // With 10 seconds the width is 71 + 40 = 111; from 33 seconds on it is a fixed 201, where the
    // formula would give 203.
    return seconds >= kLongVoiceSeconds ? kLongVoiceWidth : 71 + 4 * qMax(0, seconds);
}

qreal ChatCellGeometry::contentX(bool left, qreal contentWidth, qreal width)
{
    return left ? 30 : contentWidth - (width + 30);
}

QRectF ChatCellGeometry::bubbleFrame(
    bool left, const QSizeF& content, qreal tipHeight, bool forPhoto, qreal contentWidth)
{
    const qreal w = content.width();
    const qreal h = content.height();
    if (forPhoto)
        return QRectF(left ? 17 : contentWidth - w - 38, tipHeight + 12, w + 21, h + 16);
    return QRectF(left ? 15 : contentWidth - w - 40, tipHeight + 10, w + 25, h + 20);
}

QRectF ChatCellGeometry::warningFrame(bool left, const QRectF& bubble)
{
    const qreal y = bubble.y() + (bubble.height() - kWarningSize) / 2;
    const qreal x = left ? bubble.right() + 10 : bubble.x() - 36;
    return QRectF(x, y, kWarningSize, kWarningSize);
}

} // namespace lantu
