#include "platform/views/ImageView.h"

#include <QPainter>

namespace lantu {

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Takes the image's size, as a view made for an image does.
ImageView::ImageView(const Image& image, QWidget* parent)
    : ImageView(parent)
{
    m_image = image;
    resize(image.size().toSize());
}

void ImageView::setImage(const Image& image)
{
    m_image = image;
    update();
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_image.drawInRect(&painter, rect());
}

} // namespace lantu
