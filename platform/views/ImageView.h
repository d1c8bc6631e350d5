#pragma once

#include "platform/views/Image.h"

#include <QWidget>

namespace lantu {

// Shows an image filling the view (a resizable image keeps its caps).
class ImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const Image& image, QWidget* parent = nullptr);

    Image image() const { return m_image; }
    void setImage(const Image& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image m_image;
};

} // namespace lantu
