/*
 * Draws a button from per-state backgrounds, images, titles and title colours, using Highlighted
 * while it is held down and Normal otherwise. refresh reads the current state into the title label
 * and places it; presses, releases, resizes and every title setter call it, while paintEvent draws
 * the background and the image in the same centred row. A badge image lives as a sibling in the
 * button's parent and follows the button's position, visibility and stacking. Disabled, the button
 * lets pointer events go on to the widgets beneath.
 */
#include "platform/views/Button.h"

#include "platform/views/Font.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QEvent>
#include <QPainter>

namespace lantu {

Button::Button(QWidget* parent)
    : QAbstractButton(parent)
    , m_titleLabel(new Label(this))
{
    // The title label is a child deleted with the button; Normal's title colour starts as white.
    m_titleLabel->setFont(Font::systemFontOfSize(15));
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setShadowOffset({ 0, 0 });
    m_titleColors.insert(State::Normal, Qt::white);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::pressed, this, &Button::refresh);
    connect(this, &QAbstractButton::released, this, &Button::refresh);
    refresh();
}

Button::~Button()
{
    // The badge belongs to the parent, not to the button, so the button deletes it itself.
    delete m_badge.data();
}

void Button::setBackgroundImage(const Image& image, State state)
{
    m_backgrounds.insert(state, image);
    update();
}

void Button::setImage(const Image& image, State state)
{
    m_images.insert(state, image);
    refresh();
}

void Button::setTitle(const QString& title, State state)
{
    m_titles.insert(state, title);
    refresh();
}

QString Button::title(State state) const
{
    return forState(m_titles, state);
}

void Button::setTitleColor(const QColor& color, State state)
{
    m_titleColors.insert(state, color);
    refresh();
}

QColor Button::titleColor(State state) const
{
    return forState(m_titleColors, state);
}

void Button::setTitleShadowColor(const QColor& color, State state)
{
    m_titleShadowColors.insert(state, color);
    refresh();
}

QColor Button::titleShadowColor(State state) const
{
    return forState(m_titleShadowColors, state);
}

void Button::setTitleEdgeInsets(const QMarginsF& insets)
{
    m_titleInsets = insets;
    refresh();
}

void Button::setImageEdgeInsets(const QMarginsF& insets)
{
    // Only a repaint is needed: imageRect places the image at paint time, while the title label
    // has to be moved by refresh.
    m_imageInsets = insets;
    update();
}

// Centred content moves by half the difference of opposite insets.
QPointF Button::insetShift(const QMarginsF& insets)
{
    // E.g. insets left 10 and right 4 shift the content right by 3; top 0 and bottom 6 shift it up
    // by 3.
    return { (insets.left() - insets.right()) / 2, (insets.top() - insets.bottom()) / 2 };
}

Button::State Button::currentState() const
{
    return isDown() ? State::Highlighted : State::Normal;
}

Image Button::currentImage() const
{
    return forState(m_images, currentState());
}

void Button::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    refresh();
}

void Button::setBadge(const Image& image, const QRect& frame)
{
    // A null image removes the badge; QPointer clears m_badge once it is deleted.
    if (image.isNull()) {
        delete m_badge.data();
        return;
    }
    if (!m_badge) {
        // Made without a parent; placeBadge moves it into the button's parent.
        m_badge = new ImageView;
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_badge->setImage(image);
    m_badgeFrame = frame;
    placeBadge();
}

ImageView* Button::badge() const
{
    return m_badge;
}

// Qt's buttons keep the presses that land on them while disabled; a disabled control on the phone lets them
// go on to the views beneath it and to their gesture recognisers, as any disabled widget here does.
bool Button::passesOn(const QEvent* event) const
{
    if (isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool Button::event(QEvent* event)
{
    // QWidget::event sends these to the default handlers, which ignore them, so they propagate to
    // the parent instead of reaching QAbstractButton.
    if (passesOn(event))
        return QWidget::event(event);
    const bool handled = QAbstractButton::event(event);
    switch (event->type()) {
    // Events after which the badge must follow the button's visibility, parent or stacking.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        placeBadge();
        break;
    default:
        break;
    }
    return handled;
}

void Button::moveEvent(QMoveEvent* event)
{
    QAbstractButton::moveEvent(event);
    placeBadge();
}

// A badge without a parent would be a window of its own, so it waits hidden until the button has one.
void Button::placeBadge()
{
    if (!m_badge)
        return;
    QWidget* parent = parentWidget();
    if (m_badge->parentWidget() != parent)
        m_badge->setParent(parent);
    // The frame is in the button's coordinates; adding pos() puts it in the parent's, e.g. frame
    // at (30, -5) on a button at (100, 200) lands at (130, 195).
    m_badge->setGeometry(m_badgeFrame.translated(pos()));
    // isHidden rather than isVisible, so the badge follows the button's own show and hide even
    // while the parent itself is off screen.
    m_badge->setVisible(parent && !isHidden());
    // Raised so it stays above the button and its other siblings.
    if (parent)
        m_badge->raise();
}

// Lays out the image and the title as one centred row and shows the current state's title.
void Button::refresh()
{
    const State state = currentState();
    m_titleLabel->setText(title(state));
    m_titleLabel->setTextColor(titleColor(state));
    m_titleLabel->setShadowColor(titleShadowColor(state));
    m_titleLabel->sizeToFit();
    const QSizeF imageSize = currentImage().size();
    const QSizeF titleSize = m_titleLabel->size();
    const qreal contentWidth = imageSize.width() + titleSize.width();
    // The title starts right after the image: width 200, image 20 and title 60 give content 80,
    // image at 60 and title at 80.
    const qreal left = (width() - contentWidth) / 2 + imageSize.width();
    const qreal top = (height() - titleSize.height()) / 2;
    m_titleLabel->move((QPointF(left, top) + insetShift(m_titleInsets)).toPoint());
    // An empty title hides the label, though its width still counts in the row above.
    m_titleLabel->setVisible(!m_titleLabel->text().isEmpty());
    update();
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The background fills the whole button; the image is drawn over it.
    forState(m_backgrounds, currentState()).drawInRect(&painter, rect());
    const Image image = currentImage();
    if (!image.isNull())
        image.drawInRect(&painter, imageRect());
}

QRectF Button::imageRect() const
{
    const Image image = currentImage();
    // An empty rect when there is no image; paintEvent then skips drawing it.
    if (image.isNull())
        return {};
    const QSizeF imageSize = image.size();
    // Without a title the image alone is centred, e.g. 20 wide in a button 200 wide sits at x 90.
    const qreal contentWidth = imageSize.width() + (m_titleLabel->text().isEmpty() ? 0 : m_titleLabel->width());
    const QPointF origin((width() - contentWidth) / 2, (height() - imageSize.height()) / 2);
    return { origin + insetShift(m_imageInsets), imageSize };
}

} // namespace lantu
