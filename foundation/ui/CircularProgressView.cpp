/*
 * Drives a ring by steps: play runs one step at once and, if the ring has not run out, a repeating
 * Scheduler timer runs the rest. Each step adds 0.03 s over the duration to m_i, copies it to the
 * progress, repaints and tells the delegate. At 1, the step resets m_i and stops the timer, while
 * the progress stays at 1 or more, so nothing is drawn. With a 3-second duration, each step adds
 * 0.01, about 100 steps.
 */
#include "foundation/ui/CircularProgressView.h"

#include <QPainter>
#include <QPointer>

namespace lantu {

namespace {

constexpr double kStepSeconds = CircularProgressView::kStepMs / 1000.0;
// QPainter arcs are measured in sixteenths of a degree, counter-clockwise from three o'clock.
constexpr int kSixteenths = 16;
constexpr int kTopAngle = 90 * kSixteenths;
constexpr int kFullCircle = 360 * kSixteenths;

} // namespace

CircularProgressView::CircularProgressView(
    const QRect& frame, const QColor& progressColor, float lineWidth, float duration, QWidget* parent)
    : QWidget(parent)
    , m_progressColor(progressColor)
    , m_lineWidth(lineWidth)
    , m_duration(duration)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CircularProgressView::play()
{
    if (isPlaying())
        return;
    const QPointer<CircularProgressView> self(this);
    updateProgressCircle();
    // No timer starts when the delegate deleted the ring or the first step already ran it out, as
    // with a duration of 0.03 s or less.
    if (!self || m_i == 0)
        return;
    m_timer = Scheduler::instance()->repeating(kStepMs, this, [this] { updateProgressCircle(); });
}

void CircularProgressView::pause()
{
    stopTimer();
    m_progress = 0;
    m_i = 0;
}

bool CircularProgressView::isPlaying() const
{
    return m_timer != 0 && Scheduler::instance()->isActive(m_timer);
}

void CircularProgressView::stopTimer()
{
    if (m_timer != 0)
        Scheduler::instance()->cancel(m_timer);
    m_timer = 0;
}

void CircularProgressView::updateProgressCircle()
{
    m_i += kStepSeconds / m_duration;
    m_progress = static_cast<float>(m_i);
    update();
    // The delegate may delete the ring; the guard keeps the rest of the step from touching a
    // deleted object.
    const QPointer<CircularProgressView> self(this);
    if (CircularProgressDelegate* delegate = m_delegate.get())
        delegate->didUpdateProgressView();
    if (!self)
        return;
    if (m_i >= 1) {
        m_i = 0;
        stopTimer();
    }
}

void CircularProgressView::setProgress(float progress)
{
    m_progress = progress;
    update();
}

void CircularProgressView::setProgressColor(const QColor& color)
{
    m_progressColor = color;
    update();
}

void CircularProgressView::setLineWidth(float lineWidth)
{
    m_lineWidth = lineWidth;
    update();
}

// The arc runs counter-clockwise from the top to the point the progress has reached, so what is left of
// the ring shrinks clockwise; a ring that has run out shows nothing.
void CircularProgressView::paintEvent(QPaintEvent*)
{
    if (m_progress <= 0 || m_progress >= 1)
        return;
    // The pen is centred on the circle, so taking half the line width off the half-width keeps the
    // stroke inside the widget.
    const qreal radius = width() / 2.0 - m_lineWidth / 2.0;
    if (radius <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_progressColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The span shrinks as progress grows: at 0.25 it is 0.75 × 5760 = 4320 sixteenths, or 270
    // degrees.
    painter.drawArc(circle, kTopAngle, qRound(kFullCircle * (1.0 - m_progress)));
}

} // namespace lantu
