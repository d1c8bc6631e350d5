/*
 * Builds the switch from a frame and a look, then keeps one value from 0 to 1 that drives
 * everything shown: setValue() clamps it, moves the words and repaints. Touches arrive through
 * event() as TouchTracking phases. A press flips m_on at once, a drag moves the value, and the end
 * of the touch glides the value to m_on and emits valueChanged(). setOnAnimated() stops any
 * earlier glide before it moves the value.
 */
#include "foundation/ui/TwinLabelToggle.h"

#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "foundation/ui/TouchTracking.h"
#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace lantu {

namespace {

const QString kDefaultImageOff = QStringLiteral("switchOffPlain.png");
const QString kDefaultImageOn = QStringLiteral("switchBlueBg.png");
const QString kDefaultImageMid = QStringLiteral("switchThumb.png");
constexpr qreal kTrackCap = 16;
constexpr int kLeftLabelX = 33;
constexpr int kRightLabelX = 10;
constexpr int kLeftLabelInset = 5;

QString orDefault(const QString& text, const QString& fallback)
{
    return CnHelper::isEmpty(text) ? fallback : text;
}

// Falls back to the given word when Localization has no text for the key.
QString localisedWord(const char* key, const char* whenEmpty)
{
    const QString word = Localization::text(key);
    return word.isEmpty() ? QLatin1String(whenEmpty) : word;
}

QRegion roundedRegion(const QSize& size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

TwinLabelToggle::TwinLabelToggle(const QRect& frame, const QString& leftText, const QString& rightText,
    const QString& imgOff, const QString& imgOn, const QString& imgMid, QWidget* parent)
    : TwinLabelToggle(frame,
        Look { .leftText = leftText, .rightText = rightText, .imgOff = imgOff, .imgOn = imgOn, .imgMid = imgMid },
        parent)
{
}

TwinLabelToggle::TwinLabelToggle(const QRect& frame, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_textOn(look.leftText)
    , m_textOff(look.rightText)
    , m_imgOff(orDefault(look.imgOff, kDefaultImageOff))
    , m_imgOn(orDefault(look.imgOn, kDefaultImageOn))
    , m_imgMid(orDefault(look.imgMid, kDefaultImageMid))
    , m_rectFrame(frame)
{
    setGeometry(frame);
    awakeFromNib();
}

void TwinLabelToggle::awakeFromNib()
{
    TouchTracking::acceptTouches(this);
    setFocusPolicy(Qt::NoFocus);
    m_thumbImage = Image::named(m_imgMid);
    const QMarginsF caps = Image::edgeInsets(0, kTrackCap, 0, kTrackCap);
    m_minimumTrackImage = CnHelperViews::resizeSourceWithImageNameWithInsets(m_imgOn, caps);
    m_maximumTrackImage = CnHelperViews::resizeSourceWithImageNameWithInsets(m_imgOff, caps);
    m_on = false;
    m_value = 0;

    const QSize frameSize = m_rectFrame.size();
    m_clippingView = new QWidget(this);
    // The clipping view is inset 4 from the switch's left edge, so a label's x inside it is 4 less
    // than in the switch; layoutSubviews() subtracts this x.
    m_clippingView->setGeometry(
        4, CnHelper::getDeviceSystemVersion() < 7 ? 0 : 3, frameSize.width() - 8, frameSize.height() - 2);
    m_clippingView->setMask(roundedRegion(m_clippingView->size(), kClippingCornerRadius));
    // Mouse events pass through the clipping view and its labels to the switch, which handles
    // every touch itself.
    m_clippingView->setAttribute(Qt::WA_TransparentForMouseEvents);

    const int labelHeight = frameSize.height() - 2;
    if (CnHelper::isEmpty(m_textOn))
        m_textOn = localisedWord("ON", "l");
    m_leftLabel
        = makeLabel(QRect(kLeftLabelX, 0, kLabelWidth, labelHeight), m_textOn, Qt::AlignRight | Qt::AlignVCenter);
    m_leftLabel->setShadowColor(QColor::fromRgbF(0.5, 0.5, 0.5));
    m_leftLabel->setShadowOffset({ 0, 1 });

    if (CnHelper::isEmpty(m_textOff))
        m_textOff = localisedWord("OFF", "O");
    m_rightLabel
        = makeLabel(QRect(kRightLabelX, 0, kLabelWidth, labelHeight), m_textOff, Qt::AlignLeft | Qt::AlignVCenter);
}

Label* TwinLabelToggle::makeLabel(const QRect& frame, const QString& text, Qt::Alignment alignment)
{
    auto* label = new Label(m_clippingView);
    label->setGeometry(frame);
    label->setText(text);
    label->setTextAlignment(alignment);
    label->setFont(Font::boldSystemFontOfSize(12));
    label->setTextColor(Qt::white);
    label->setShadowColor(QColor());
    return label;
}

void TwinLabelToggle::setOn(bool on)
{
    setOnAnimated(on, false);
}

void TwinLabelToggle::setOnAnimated(bool on, bool animated)
{
    m_on = on;
    const float target = on ? 1.0f : 0.0f;
    // Stopping the running glide first keeps its callback from writing over the value set below.
    m_glide.stop();
    if (!animated || m_value == target) {
        setValue(target);
        return;
    }
    const float start = m_value;
    // The glide maps the progress it receives linearly from the starting value to the target: from
    // 0.25 toward 1, a progress of 0.5 gives 0.625.
    m_glide = Animation::run(this, kGlideMs, QEasingCurve::InOutQuad,
        [this, start, target](qreal progress) { setValue(start + (target - start) * static_cast<float>(progress)); });
}

void TwinLabelToggle::setValue(float value)
{
    m_value = qBound(0.0f, value, 1.0f);
    layoutSubviews();
    update();
}

qreal TwinLabelToggle::thumbTravel() const
{
    return width() - m_thumbImage.size().width();
}

QRectF TwinLabelToggle::thumbRect() const
{
    const QSizeF thumb = m_thumbImage.size();
    return { thumbTravel() * m_value, (height() - thumb.height()) / 2, thumb.width(), thumb.height() };
}

// The words move with the thumb: at 1 the "on" word sits at the left edge of the clipping view and the
// "off" word is beyond its right edge; at 0 the "on" word is beyond the left edge and the "off" word
// starts just right of the thumb.
void TwinLabelToggle::layoutSubviews()
{
    m_clippingView->raise();
    const qreal travel = thumbTravel();
    const qreal reached = travel * m_value;
    const qreal clipX = m_clippingView->x();
    const int labelHeight = m_leftLabel->height();
    // With a switch 80 wide, a thumb 40 wide and the clipping view at x 4: at value 1 the left
    // label lands at 1 and the right at 76; at 0 they land at -39 and 36.
    const int leftX = static_cast<int>(reached - travel - clipX) + kLeftLabelInset;
    const int rightX = static_cast<int>(width() + reached - travel - clipX);
    m_leftLabel->setGeometry(leftX, 0, kLabelWidth, labelHeight);
    m_rightLabel->setGeometry(rightX, 0, kLabelWidth, labelHeight);
}

void TwinLabelToggle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

// Each track picture spans the whole switch and shows only on its side of the thumb. The sides meet under
// the thumb, at the same fraction of the width as the value, so neither shows beside a thumb at its end.
void TwinLabelToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(corners);
    const qreal trackHeight
        = m_maximumTrackImage.isNull() ? height() : qMin<qreal>(m_maximumTrackImage.size().height(), height());
    const QRectF track(0, (height() - trackHeight) / 2, width(), trackHeight);
    // Rounded so that the two clip rectangles meet on a whole pixel: at width 80 and value 0.25
    // the on picture covers 0 to 20 and the off picture 20 to 80.
    const qreal split = qRound(width() * m_value);
    painter.save();
    painter.setClipRect(QRectF(0, 0, split, height()), Qt::IntersectClip);
    m_minimumTrackImage.drawInRect(&painter, track);
    painter.restore();
    painter.save();
    painter.setClipRect(QRectF(split, 0, width() - split, height()), Qt::IntersectClip);
    m_maximumTrackImage.drawInRect(&painter, track);
    painter.restore();
    m_thumbImage.drawInRect(&painter, thumbRect());
}

bool TwinLabelToggle::event(QEvent* event)
{
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    if (!touch)
        return QWidget::event(event);
    // Accepting matters for touches, because Qt sends no further updates of a touch whose
    // TouchBegin was ignored.
    event->accept();
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        touchBegan(touch->position);
        break;
    case TouchTracking::Phase::Moved:
        touchMoved(touch->position);
        break;
    case TouchTracking::Phase::Ended:
        touchEnded();
        break;
    case TouchTracking::Phase::Cancelled:
        touchCancelled();
        break;
    }
    return true;
}

// A press on the thumb starts a drag as a slider's would; any press flips the state at once.
void TwinLabelToggle::touchBegan(const QPointF& point)
{
    const QRectF thumb = thumbRect();
    // Only a press inside the thumb's rect drags; a press elsewhere ignores moves and acts as a
    // tap.
    m_tracking = thumb.contains(point);
    if (m_tracking) {
        m_glide.stop();
        // Keeps the grabbed point under the finger: pressed at x 50 on a thumb at x 40, the thumb
        // stays 10 behind the finger.
        m_trackingOffset = point.x() - thumb.x();
    }
    // Cleared for each touch, so the previous touch's drag cannot silence this touch's report.
    m_touchedSelf = false;
    m_stateBeforeTouch = m_on;
    m_on = !m_on;
}

void TwinLabelToggle::touchMoved(const QPointF& point)
{
    if (!m_tracking)
        return;
    const qreal travel = thumbTravel();
    // With offset 10 and travel 40, a finger at x 30 gives 0.5; a thumb as wide as the switch has
    // no travel and pins the value to 0.
    setValue(travel > 0 ? static_cast<float>((point.x() - m_trackingOffset) / travel) : 0.0f);
}

// The end of a drag is reported as a non-continuous slider reports it, once; a touch without a drag is
// reported here.
void TwinLabelToggle::touchEnded()
{
    if (m_tracking)
        endTracking();
    // A drag already reported its change in endTracking(), so the touch is not reported twice.
    if (m_touchedSelf)
        return;
    setOnAnimated(m_on, true);
    Q_EMIT valueChanged();
}

void TwinLabelToggle::endTracking()
{
    m_tracking = false;
    m_touchedSelf = true;
    // Even after a drag, the thumb glides to the state flipped at the press, not to the end nearer
    // to where it was dropped.
    setOnAnimated(m_on, true);
    Q_EMIT valueChanged();
}

// A touch the system takes away changes nothing: the state goes back to what it was before it.
void TwinLabelToggle::touchCancelled()
{
    m_tracking = false;
    m_on = m_stateBeforeTouch;
    // Nothing is emitted, because the state ends where it was before the touch.
    setOnAnimated(m_on, true);
}

} // namespace lantu
