#pragma once

#include "platform/views/Animation.h"
#include "platform/views/Image.h"

#include <QWidget>

namespace lantu {

class Label;

// An on/off switch that shows a word for each state (the publishing screen's carpool switch). It works as a
// slider from 0 (off) to 1 (on): left of the thumb the track shows the "on" picture, right of it the "off"
// picture, and two words inside a rounded clipping view slide with the thumb, so the "on" word shows on the
// left when on and the "off" word on the right when off. A touch anywhere flips the state at once; when the
// finger lifts, the thumb glides to its end and valueChanged() reports the change, once per touch.
// Setting the state from code reports nothing. The switch owns its clipping view and labels.
class TwinLabelToggle final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kGlideMs = 100;
    static constexpr qreal kCornerRadius = 15;
    static constexpr qreal kClippingCornerRadius = 17;
    static constexpr int kLabelWidth = 50;

    // The words and pictures of the switch. Empty words take the localised "ON" and "OFF"; empty image names
    // the defaults "switchOffPlain.png", "switchBlueBg.png" and "switchThumb.png".
    struct Look
    {
        QString leftText;
        QString rightText;
        QString imgOff;
        QString imgOn;
        QString imgMid;
    };

    TwinLabelToggle(const QRect& frame, const QString& leftText, const QString& rightText, const QString& imgOff,
        const QString& imgOn, const QString& imgMid, QWidget* parent = nullptr);
    TwinLabelToggle(const QRect& frame, const Look& look, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void setOnAnimated(bool on, bool animated);
    // The slider's value: 0 off, 1 on, in between while the thumb moves.
    float value() const { return m_value; }

    Label* leftLabel() const { return m_leftLabel; }
    Label* rightLabel() const { return m_rightLabel; }
    QWidget* clippingView() const { return m_clippingView; }
    Image thumbImage() const { return m_thumbImage; }
    Image minimumTrackImage() const { return m_minimumTrackImage; }
    Image maximumTrackImage() const { return m_maximumTrackImage; }
    QRectF thumbRect() const;

Q_SIGNALS:
    void valueChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void awakeFromNib();
    Label* makeLabel(const QRect& frame, const QString& text, Qt::Alignment alignment);
    void setValue(float value);
    void layoutSubviews();
    qreal thumbTravel() const;

    void touchBegan(const QPointF& point);
    void touchMoved(const QPointF& point);
    void touchEnded();
    void touchCancelled();
    void endTracking();

    bool m_on = false;
    float m_value = 0;
    QWidget* m_clippingView = nullptr;
    Label* m_rightLabel = nullptr;
    Label* m_leftLabel = nullptr;
    // Set when the thumb drag of the current touch has ended.
    bool m_touchedSelf = false;
    bool m_tracking = false;
    bool m_stateBeforeTouch = false;
    qreal m_trackingOffset = 0;
    QString m_textOn;
    QString m_textOff;
    QString m_imgOff;
    QString m_imgOn;
    QString m_imgMid;
    QRect m_rectFrame;
    Image m_thumbImage;
    Image m_minimumTrackImage;
    Image m_maximumTrackImage;
    Animation m_glide;
};

} // namespace lantu
