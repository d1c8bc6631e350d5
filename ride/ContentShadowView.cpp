/*
 * Keeps a gradient strip attached to one side of a content widget. The constructor and an event
 * filter on the content reposition the strip whenever the content moves or resizes. paintEvent
 * fades the strip from dark at the content's edge to clear at its far end. setFallsLeft switches
 * the side and repositions the strip at once.
 */
#include "ride/ContentShadowView.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace lantu {

namespace {

// Red 28/255, no green or blue, at 0.8 opacity.
QColor shadowColour(qreal strength)
{
    return QColor(28, 0, 0, qRound(255 * 0.8 * strength));
}

} // namespace

ContentShadowView::ContentShadowView(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    // The strip only paints, so clicks pass through to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (content)
        content->installEventFilter(this);
    follow();
}

void ContentShadowView::setFallsLeft(bool left)
{
    m_fallsLeft = left;
    follow();
}

bool ContentShadowView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content.data() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    // Returning false lets the content still handle its own move and resize events.
    return false;
}

// A band as wide as the offset and the softness together, on the side the shadow falls to.
void ContentShadowView::follow()
{
    if (!m_content)
        return;
    const QRect content = m_content->geometry();
    const int width = kOffset + kSoftness;
    // right() is the content's last pixel column, so +1 starts the band just past it; on the left
    // side, the band ends just before content.left().
    const int x = m_fallsLeft ? content.left() - width : content.right() + 1;
    setGeometry(x, content.top(), width, content.height());
}

void ContentShadowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient band(m_fallsLeft ? width() : 0, 0, m_fallsLeft ? 0 : width(), 0);
    band.setColorAt(0, shadowColour(1));
    // With a width of 11, this stop sits at 5/11, about 0.45, which is where the offset ends and
    // the softness begins.
    band.setColorAt(qreal(kOffset) / width(), shadowColour(0.45));
    band.setColorAt(1, shadowColour(0));
    painter.fillRect(rect(), band);
}

} // namespace lantu
