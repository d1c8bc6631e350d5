#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace lantu {

class TextMeasurer;

// One message row of the conversation (text, location, voice or photo) as the list draws it: configured
// for a row by one of the three setters, it lays out a bubble on the left (the driver's or the assistant's)
// or on the right (the passenger's own), the date line above it, the pending pulse or the failed-send mark
// and the voice clip's play state, then paints itself and tells what a point of the row hits. The list's
// item delegate owns one and configures it again for every row it paints or is tapped on, so there is no
// widget per message. Texts are drawn as plain text. Main thread only.
class ChatTableCell final
{
public:
    enum PlayButtonState { PlayStopped = 201, PlayPlaying = 202 };
    // What a tap at a point reaches: the bubble or picture by its tag, or the failed-send mark.
    enum class Hit { None, Audio, Photo, Gps, Resend };
    // Reads a picture file to fit a box; the delegate caches what it reads.
    using PictureLoader = std::function<QImage(const QString& path, const QSize& box)>;

    explicit ChatTableCell(const TextMeasurer& measurer);

    void setContentWidth(qreal width) { m_contentWidth = width; }
    qreal contentWidth() const { return m_contentWidth; }
    void setIsAssistant(bool assistant) { m_isAssistant = assistant; }
    void setCellPosition(int row) { m_cellPosition = row; }
    int cellPosition() const { return m_cellPosition; }

    void setText(const QString& text, int side, double thisDate, std::optional<double> preDate, bool gps, int state);
    void setAudio(
        int side, double duration, bool playing, bool read, double thisDate, std::optional<double> preDate, int state);
    void setPhoto(
        const QString& path, int side, double thisDate, std::optional<double> preDate, int state, bool landscape);
    // A message of no known type: nothing is drawn.
    void setEmpty();

    // Draws the row with its top-left corner at the painter's origin. The clock (milliseconds) drives the
    // pending pulse and the playing icon.
    void paint(QPainter* painter, qint64 clockMs, const PictureLoader& loader) const;
    Hit hitTest(const QPointF& point) const;

    // The layout of the current configuration, for the list and for tests.
    bool showsDateTip() const { return m_tipHeight > 1; }
    QString dateTipText() const { return m_dateTip; }
    QRectF bubbleFrame() const { return m_bubble; }
    QRectF pictureFrame() const { return m_picture; }
    QRectF messageFrame() const { return m_message; }
    QString messageText() const { return m_messageText; }
    bool showsWarning() const { return m_state == 3; }
    QRectF warningFrame() const { return m_warning; }
    bool isPending() const { return m_state == 2; }
    int playButtonState() const { return m_playState; }
    QString pictureName() const { return m_pictureName; }
    QString picturePath() const { return m_picturePath; }
    int bubbleTag() const { return m_bubbleTag; }
    int pictureTag() const { return m_pictureTag; }
    // The pulse's alpha at a clock time: 1 to 0.5 and back each two seconds.
    static qreal pulseAlpha(qint64 clockMs);

private:
    enum class Kind { Empty, Text, Location, Voice, Photo };

    void begin(Kind kind, int side, double thisDate, std::optional<double> preDate, int state);
    void setBubbleBackground(const QSizeF& content, bool forPhoto);
    QString bubbleImageName() const;
    void paintContent(QPainter* painter, qint64 clockMs, const PictureLoader& loader) const;

    const TextMeasurer& m_measurer;
    qreal m_contentWidth = 320;
    bool m_isAssistant = false;
    int m_cellPosition = -1;

    Kind m_kind = Kind::Empty;
    bool m_left = false;
    int m_state = 1;
    qreal m_tipHeight = 0;
    QString m_dateTip;
    QRectF m_bubble;
    QRectF m_picture;
    QRectF m_message;
    QRectF m_warning;
    QString m_messageText;
    QString m_pictureName;
    QString m_picturePath;
    int m_bubbleTag = 0;
    int m_pictureTag = 0;
    int m_playState = PlayStopped;
    bool m_read = true;
};

} // namespace lantu
