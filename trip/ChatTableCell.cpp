/*
 * Lays out and paints one message row. Each setter first calls begin, which clears every frame,
 * text and tag, so a reused cell carries nothing from its previous row. It then places the content
 * and calls setBubbleBackground for the bubble and the failed mark. The content width must be set
 * before a setter, because frames are computed from it at that moment. paint draws the date line,
 * the bubble and content under the pending opacity, and the failed mark at full opacity. hitTest
 * checks the mark, then the picture, then the bubble.
 */
#include "trip/ChatTableCell.h"

#include "app/MediaDownloads.h"
#include "foundation/CnHelper.h"
#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/Image.h"
#include "trip/ChatCellGeometry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace lantu {

namespace {

// Half period of the pending pulse: one second fading, one second returning.
constexpr qint64 kPulseMs = 1000;
// The playing icon switches picture every half second.
constexpr qint64 kPlayFrameMs = 500;

void drawPlainText(QPainter* painter, const QRectF& frame, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment alignment)
{
    QTextOption option(alignment);
    // Wrapping at any character keeps a long unbroken word inside the frame.
    option.setWrapMode(QTextOption::WrapAnywhere);
    painter->setFont(font);
    painter->setPen(color);
    // Only the clip is saved and restored; the font and pen set above stay on the painter
    // afterwards.
    painter->save();
    painter->setClipRect(frame, Qt::IntersectClip);
    painter->drawText(frame, text, option);
    painter->restore();
}

// A bubble picture stretches through its middle.
Image bubbleImage(const QString& name)
{
    const Image image = Image::named(name);
    const QSizeF size = image.size();
    // The caps leave a two-pixel band at the centre, so a 60-wide picture keeps 29 pixels on each
    // side and stretches only the middle.
    const qreal x = size.width() / 2 - 1;
    const qreal y = size.height() / 2 - 1;
    return image.resizableImageWithCapInsets(QMarginsF(x, y, x, y));
}

} // namespace

ChatTableCell::ChatTableCell(const TextMeasurer& measurer)
    : m_measurer(measurer)
{
}

qreal ChatTableCell::pulseAlpha(qint64 clockMs)
{
    // Triangle wave: alpha is 1 at 0 ms, 0.75 at 500 ms, 0.5 at 1000 ms, 0.75 at 1500 ms and 1
    // again at 2000 ms.
    const qint64 phase = clockMs % (2 * kPulseMs);
    const qreal t = qreal(phase < kPulseMs ? phase : 2 * kPulseMs - phase) / kPulseMs;
    return 1.0 - 0.5 * t;
}

void ChatTableCell::begin(Kind kind, int side, double thisDate, std::optional<double> preDate, int state)
{
    m_kind = kind;
    m_left = ChatCellGeometry::isLeft(side);
    m_state = state;
    m_tipHeight = ChatCellGeometry::heightForDateTip(thisDate, preDate);
    // The text is made only when showsDateTip would show it; thisDate is in seconds, hence the
    // factor 1000.
    m_dateTip = m_tipHeight > 1 ? CnHelper::dateOrderTimeFormat3Prefix(
                    QDateTime::fromMSecsSinceEpoch(qint64(thisDate * 1000)), Localization::text("今天"))
                                : QString();
    m_picture = m_message = m_warning = m_bubble = QRectF();
    m_messageText.clear();
    m_pictureName.clear();
    m_picturePath.clear();
    m_bubbleTag = m_pictureTag = 0;
    m_playState = PlayStopped;
    m_read = true;
}

void ChatTableCell::setText(
    const QString& text, int side, double thisDate, std::optional<double> preDate, bool gps, int state)
{
    begin(gps ? Kind::Location : Kind::Text, side, thisDate, preDate, state);
    m_messageText = text;
    // Content starts 20 below the date line, or at 20 when there is none.
    const qreal y0 = m_tipHeight + 20;
    if (gps) {
        const QSizeF size = ChatCellGeometry::kMapPictureSize;
        const qreal x = ChatCellGeometry::contentX(m_left, m_contentWidth, size.width());
        m_picture = QRectF(QPointF(x, y0), size);
        m_pictureName = QStringLiteral("map_located.png");
        m_pictureTag = ChatCellGeometry::TagMap;
        // The caption frame sits over the map picture at fixed offsets that differ by side; on the
        // right it is measured from the content width.
        m_message = m_left ? QRectF(32, y0 + 78, 106, 20) : QRectF(m_contentWidth - 138, y0 + 68, 106, 40);
        // A location is framed like a photo, as a picture bubble.
        setBubbleBackground(size, true);
        return;
    }
    const QSizeF size = ChatCellGeometry::textContentSize(m_measurer, text);
    m_message = QRectF(QPointF(ChatCellGeometry::contentX(m_left, m_contentWidth, size.width()), y0), size);
    setBubbleBackground(size, false);
}

void ChatTableCell::setAudio(
    int side, double duration, bool playing, bool read, double thisDate, std::optional<double> preDate, int state)
{
    begin(Kind::Voice, side, thisDate, preDate, state);
    const int seconds = ChatCellGeometry::voiceSeconds(duration);
    const qreal g = ChatCellGeometry::voiceContentWidth(seconds);
    const qreal y0 = m_tipHeight + 20;
    m_messageText = QStringLiteral("%1s").arg(seconds);
    m_pictureTag = m_bubbleTag = ChatCellGeometry::TagVoice;
    m_playState = playing ? PlayPlaying : PlayStopped;
    m_read = read;
    // On the right, the icon starts at the content width minus the voice width and 30. With width
    // 320 and voice width 100, that is 190, and the seconds label starts at 231, 41 to its right.
    const qreal iconX = m_left ? 30 : m_contentWidth - (g + 30);
    m_picture = QRectF(iconX, y0, 31, 31);
    m_message = QRectF(m_left ? 71 : iconX + 41, y0, 30, 31);
    setBubbleBackground(QSizeF(g, ChatCellGeometry::kVoiceHeight), false);
}

void ChatTableCell::setPhoto(
    const QString& path, int side, double thisDate, std::optional<double> preDate, int state, bool landscape)
{
    begin(Kind::Photo, side, thisDate, preDate, state);
    const QSizeF size = ChatCellGeometry::photoContentSize(landscape);
    const QString thumbnail = path + MediaDownloads::kThumbnailSuffix;
    // Draws the thumbnail when it exists beside the file, otherwise the file itself. The disk is
    // checked on every configuration.
    m_picturePath = !path.isEmpty() && QFileInfo::exists(thumbnail) ? thumbnail : path;
    m_picture
        = QRectF(QPointF(ChatCellGeometry::contentX(m_left, m_contentWidth, size.width()), m_tipHeight + 20), size);
    m_pictureTag = m_bubbleTag = ChatCellGeometry::TagPhoto;
    setBubbleBackground(size, true);
}

void ChatTableCell::setEmpty()
{
    // These fixed arguments only satisfy begin. paint returns at once for Kind::Empty, and with
    // every frame null hitTest finds nothing.
    begin(Kind::Empty, 1, 0, 0.0, 1);
}

void ChatTableCell::setBubbleBackground(const QSizeF& content, bool forPhoto)
{
    m_bubble = ChatCellGeometry::bubbleFrame(m_left, content, m_tipHeight, forPhoto, m_contentWidth);
    // The failed mark's frame is set only for state 3, the same test showsWarning uses; otherwise
    // begin left it null.
    if (m_state == 3)
        m_warning = ChatCellGeometry::warningFrame(m_left, m_bubble);
}

QString ChatTableCell::bubbleImageName() const
{
    // Own messages always take the right bubble; the assistant flag changes only left ones.
    if (!m_left)
        return QStringLiteral("chat_right_bubble.png");
    return m_isAssistant ? QStringLiteral("dialog_box_yellow.png") : QStringLiteral("chat_left_bubble.png");
}

void ChatTableCell::paint(QPainter* painter, qint64 clockMs, const PictureLoader& loader) const
{
    if (m_kind == Kind::Empty)
        return;
    if (showsDateTip())
        drawPlainText(
            painter, ChatCellGeometry::kDateTipFrame, m_dateTip, Font::systemFontOfSize(14), Qt::gray, Qt::AlignCenter);
    painter->save();
    // Only the bubble and its content pulse. The date line is drawn before the save and the failed
    // mark after the restore, so both stay opaque.
    if (isPending())
        painter->setOpacity(pulseAlpha(clockMs));
    bubbleImage(bubbleImageName()).drawInRect(painter, m_bubble);
    paintContent(painter, clockMs, loader);
    painter->restore();
    if (showsWarning())
        Image::named(QStringLiteral("problem")).drawInRect(painter, m_warning);
}

void ChatTableCell::paintContent(QPainter* painter, qint64 clockMs, const PictureLoader& loader) const
{
    switch (m_kind) {
    case Kind::Text:
        drawPlainText(
            painter, m_message, m_messageText, Font::systemFontOfSize(16), Qt::black, Qt::AlignLeft | Qt::AlignTop);
        break;
    case Kind::Location:
        Image::named(m_pictureName).drawInRect(painter, m_picture);
        drawPlainText(painter, m_message, m_messageText, Font::systemFontOfSize(12), Qt::white, Qt::AlignCenter);
        break;
    case Kind::Voice: {
        QString icon = m_read ? QStringLiteral("chat_play.png") : QStringLiteral("chat_play_blue.png");
        // While playing, the icon alternates every 500 ms whatever the read state. Otherwise an
        // unread clip shows the blue icon.
        if (m_playState == PlayPlaying)
            icon = (clockMs / kPlayFrameMs) % 2 == 0 ? QStringLiteral("chat_stopplay_bright.png")
                                                     : QStringLiteral("chat_stopplay.png");
        Image::named(icon).drawInRect(painter, m_picture);
        drawPlainText(
            painter, m_message, m_messageText, Font::systemFontOfSize(16), Qt::gray, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Kind::Photo: {
        // A picture that cannot be read leaves the bubble empty.
        const QImage picture = loader ? loader(m_picturePath, m_picture.size().toSize()) : QImage();
        if (!picture.isNull()) {
            QPainterPath corners;
            // The picture is clipped to corners rounded by 5, and the clip is restored so the rest
            // of the row is unaffected.
            corners.addRoundedRect(m_picture, 5, 5);
            painter->save();
            painter->setClipPath(corners, Qt::IntersectClip);
            painter->drawImage(m_picture, picture);
            painter->restore();
        }
        break;
    }
    case Kind::Empty:
        break;
    }
}

ChatTableCell::Hit ChatTableCell::hitTest(const QPointF& point) const
{
    // The failed mark is tested first, since it may lie over the bubble. Unused frames stay null
    // and contain no point.
    if (showsWarning() && m_warning.contains(point))
        return Hit::Resend;
    const auto byTag = [](int tag) {
        switch (tag) {
        case ChatCellGeometry::TagVoice:
            return Hit::Audio;
        case ChatCellGeometry::TagPhoto:
            return Hit::Photo;
        case ChatCellGeometry::TagMap:
            return Hit::Gps;
        default:
            return Hit::None;
        }
    };
    // The picture is tested before the bubble around it. A location row sets only the picture tag,
    // so its bubble margin answers with the tag begin left.
    if (!m_picture.isNull() && m_picture.contains(point))
        return byTag(m_pictureTag);
    if (m_bubble.contains(point))
        return byTag(m_bubbleTag);
    return Hit::None;
}

} // namespace lantu
