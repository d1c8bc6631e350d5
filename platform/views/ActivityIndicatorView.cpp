/*
 * A busy spinner drawn as twelve spokes around the centre. Starting it shows the widget and
 * schedules an 80 ms repeating tick through Scheduler. Each tick advances m_phase one spoke and
 * repaints; stopping cancels the tick and hides the widget. It ignores mouse events, so taps reach
 * the widgets below.
 */
#include "platform/views/ActivityIndicatorView.h"

#include <QPainter>
#include <QtMath>

namespace lantu {

namespace {

constexpr int kSpokes = 12;
constexpr qint64 kTickMs = 80;

} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
    const int side = style == Style::WhiteLarge ? 37 : 20;
    resize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    show();
    m_tick = Scheduler::instance()->repeating(kTickMs, this, [this] {
        // The phase wraps at twelve, so a full turn takes 12 × 80 = 960 ms.
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    Scheduler::instance()->cancel(m_tick);
    m_tick = 0;
    hide();
}

void ActivityIndicatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QColor colour = m_style == Style::Gray ? QColor(110, 110, 110) : QColor(Qt::white);
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(colour, side / 10.0, Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const int age = (m_phase - spoke + kSpokes) % kSpokes;
        QColor shade = colour;
        // The spoke at the phase (age 0) is fully opaque, and older spokes fade linearly down to
        // an alpha of 0.2 at age 11.
        shade.setAlphaF(1.0 - 0.8 * age / (kSpokes - 1));
        pen.setColor(shade);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.26), QPointF(0, -side * 0.45));
        painter.rotate(360.0 / kSpokes);
    }
}

} // namespace lantu
