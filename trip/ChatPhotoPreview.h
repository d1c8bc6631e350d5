#pragma once

#include <QImage>
#include <QWidget>

namespace lantu {

// A photo of the conversation shown over the whole window: black around it, the picture fitted inside,
// zoomed up to twice that with the wheel or a pinch (about the middle), a tap anywhere closes it. Made by the
// conversation screen on the window, which owns it; main thread only.
class ChatPhotoPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPhotoPreview(QWidget* window);

    static constexpr qreal kMaximumZoom = 2.0;

    // A new picture starts fitted (zoom 1).
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage m_image;
    qreal m_zoom = 1;
};

} // namespace lantu
