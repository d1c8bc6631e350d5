#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace lantu {

class TextMeasurer;

// Where a message bubble's parts go (ChatTableCell) and how high its row is, from the message's values
// alone: the date line, the content and its bubble, the voice clip's width, the failed-send mark. Frames are
// in the row's coordinates, for a row as wide as contentWidth. Stateless; any thread.
class ChatCellGeometry final
{
public:
    enum Tag { TagText = 0, TagVoice = 1, TagPhoto = 2, TagMap = 3 };

    static constexpr qreal kDateTipHeight = 30;
    static constexpr double kDateLineGapSeconds = 120;
    static constexpr qreal kTextFontSize = 16;
    static constexpr QSizeF kTextConstraint { 200, 1000 };
    static constexpr QSizeF kMapPictureSize { 110, 102 };
    static constexpr qreal kVoiceHeight = 31;
    static constexpr int kLongVoiceSeconds = 33;
    static constexpr qreal kLongVoiceWidth = 201;
    static constexpr qreal kWarningSize = 26;
    static inline const QRectF kDateTipFrame { 80, 10, 160, 20 };

    // A message's side as the bubble shows it: 1 on the left (driver or assistant), anything else on the right.
    static bool isLeft(int side) { return side == 1; }

    // 30 for the first row (no previous date) or a message 120 seconds or more after the one above, else 0.
    static qreal heightForDateTip(double thisDate, std::optional<double> preDate);
    static qreal heightForText(
        const TextMeasurer& measurer, const QString& text, double thisDate, std::optional<double> preDate, bool gps);
    static qreal heightForAudio(double thisDate, std::optional<double> preDate);
    static qreal heightForImage(double thisDate, std::optional<double> preDate, bool landscape);
    // The content heights above, without the date line.
    static qreal textContentHeight(const TextMeasurer& measurer, const QString& text, bool gps);
    static qreal imageContentHeight(bool landscape) { return landscape ? 100 : 120; }
    static constexpr qreal kAudioContentHeight = 71;

    // Whole seconds of a clip's length; a length below 0 or not a number counts as 0.
    static int voiceSeconds(double duration);
    // The voice bubble's content width: 71 + 4 a second, 201 from 33 seconds on.
    static qreal voiceContentWidth(int seconds);
    static QSizeF textContentSize(const TextMeasurer& measurer, const QString& text);
    static QSizeF photoContentSize(bool landscape) { return landscape ? QSizeF(80, 60) : QSizeF(60, 80); }

    // x of content w wide: 30 from the left edge on the left, 30 from the right edge on the right.
    static qreal contentX(bool left, qreal contentWidth, qreal width);
    static QRectF bubbleFrame(bool left, const QSizeF& content, qreal tipHeight, bool forPhoto, qreal contentWidth);
    // The failed-send mark, 10 points outside the bubble and centred on it.
    static QRectF warningFrame(bool left, const QRectF& bubble);

private:
    ChatCellGeometry() = delete;
};

} // namespace lantu
