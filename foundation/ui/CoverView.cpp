/*
 * Builds the translucent hint cover and turns raw touches on it into a single tap. The constructor
 * lays a black shade child over the whole frame. event() follows one press through the touch
 * phases, and a lift close enough to the press calls handleSingleTap, which tells the delegate and
 * then removes and deletes the cover.
 */
#include "foundation/ui/CoverView.h"

#include "foundation/ui/TouchTracking.h"
#include "platform/views/View.h"

#include <QEvent>
#include <QLineF>
#include <QPointer>

namespace lantu {

CoverView::CoverView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_shade(new QWidget(this))
{
    setGeometry(frame);
    TouchTracking::acceptTouches(this);
    QPalette colours = m_shade->palette();
    colours.setColor(QPalette::Window, Qt::black);
    m_shade->setPalette(colours);
    m_shade->setAutoFillBackground(true);
    m_shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shade->setGeometry(0, 0, frame.width(), frame.height());
    View::setAlpha(m_shade, kShadeAlpha);
}

// The shade follows the cover's height only, as its width was fixed at creation.
void CoverView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_shade->resize(m_shade->width(), height());
}

bool CoverView::event(QEvent* event)
{
    const std::optional<TouchTracking::Touch> touch = TouchTracking::touchOf(event);
    if (!touch)
        return QWidget::event(event);
    // Touches are accepted and reported handled even once tapping is off, so they are not passed
    // on as unhandled.
    event->accept();
    if (!m_tapEnabled)
        return true;
    switch (touch->phase) {
    case TouchTracking::Phase::Began:
        m_pressed = true;
        m_pressPoint = touch->position;
        break;
    case TouchTracking::Phase::Moved:
        if (m_pressed && QLineF(m_pressPoint, touch->position).length() > kTapSlop)
            m_pressed = false;
        break;
    case TouchTracking::Phase::Ended:
        // The distance is measured from the press to the lift: a press at (0,0) lifted at (6,8) is
        // 10 away and still counts as a tap, while one lifted at (6,9) is about 10.8 away and does
        // not.
        if (m_pressed && QLineF(m_pressPoint, touch->position).length() <= kTapSlop) {
            m_pressed = false;
            handleSingleTap();
        }
        break;
    case TouchTracking::Phase::Cancelled:
        m_pressed = false;
        break;
    }
    return true;
}

void CoverView::handleSingleTap()
{
    // The delegate's callback may delete the cover itself; the guard keeps the steps below from
    // touching a gone object.
    const QPointer<CoverView> self(this);
    if (CoverViewDelegate* delegate = m_delegate.get())
        delegate->touchCoverView();
    if (!self)
        return;
    View::removeFromSuperview(this);
    // Touches that arrive before deleteLater runs are then swallowed without a second tap.
    m_tapEnabled = false;
    m_delegate = nullptr;
    deleteLater();
}

} // namespace lantu
