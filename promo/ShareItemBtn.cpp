/*
 * Draws a share target itself. paintEvent uses the highlighted picture while the button is down,
 * if one was set, and the normal one otherwise. It centres the picture in the inset area and
 * writes the title in the band below.
 */
#include "promo/ShareItemBtn.h"

#include "platform/views/Font.h"

#include <QPainter>

namespace lantu {

ShareItemBtn::ShareItemBtn(QWidget* parent)
    : Button(parent)
{
    // Pressing and releasing repaint the button, because the picture drawn depends on isDown.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void ShareItemBtn::setItemImage(const Image& image, State state)
{
    m_itemImages.insert(state, image);
    update();
}

void ShareItemBtn::setItemTitle(const QString& title)
{
    m_title = title;
    update();
}

QRectF ShareItemBtn::imageRect() const
{
    // The place is sized from the normal picture, so both states draw in the same rect. For
    // example, a 55x100 button leaves a 55x76 area starting at y 4, and a smaller picture is
    // centred in it.
    const Image image = m_itemImages.value(State::Normal);
    const QRectF area = QRectF(rect()).marginsRemoved(kImageEdgeInsets);
    const QSizeF size = image.size().boundedTo(area.size());
    return QRectF(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
        size.width(), size.height());
}

QRectF ShareItemBtn::titleRect() const
{
    // Only the top inset is used: on a 100-high button the title band runs from y 65 to 100 across
    // the full width.
    return QRectF(0, kTitleEdgeInsets.top(), width(), height() - kTitleEdgeInsets.top());
}

void ShareItemBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const State state = isDown() && m_itemImages.contains(State::Highlighted) ? State::Highlighted : State::Normal;
    m_itemImages.value(state).drawInRect(&painter, imageRect());
    painter.setFont(Font::systemFontOfSize(12));
    painter.setPen(Qt::black);
    painter.drawText(titleRect(), Qt::AlignCenter, m_title);
}

} // namespace lantu
