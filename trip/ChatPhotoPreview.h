#pragma once

#include <QImage>
#include <QWidget>

namespace lantu {

// A photo of the conversation shown over the whole window: black around it, the picture fitted inside
// (never cut), a tap anywhere closes it. Made by the conversation screen on the window, which owns it;
// main thread only.
class ChatPhotoPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPhotoPreview(QWidget* window);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

} // namespace lantu
