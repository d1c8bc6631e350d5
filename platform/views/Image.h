#pragma once

#include <QBrush>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>

class QPainter;

namespace lantu {

// A picture as screens use it: a bitmap whose size is given in points (its pixels divided by its pixel
// ratio) and, for backgrounds that grow with their view, cap insets. A resizable image keeps its four
// corners and stretches its edges and middle to the rectangle it is drawn into; an image without insets
// is scaled to fill the rectangle.
class Image final
{
public:
    Image() = default;
    explicit Image(QImage bitmap);

    // One of the app's own images, by the name screens use ("top_bar.png", "background"): the file of that
    // name in the app's resources, drawn for the display's pixel ratio. A missing image is a null image.
    static Image named(const QString& name);

    // Insets in the order phone code writes them: top, left, bottom, right.
    static QMarginsF edgeInsets(qreal top, qreal left, qreal bottom, qreal right)
    {
        return { left, top, right, bottom };
    }

    bool isNull() const { return m_bitmap.isNull(); }
    QSizeF size() const;
    const QImage& bitmap() const { return m_bitmap; }

    bool isResizable() const { return m_resizable; }
    QMarginsF capInsets() const { return m_capInsets; }
    Image resizableImageWithCapInsets(const QMarginsF& capInsets) const;
    // The older form: only a left and a top cap; one point beside each cap stretches.
    Image stretchableImageWithLeftCapWidthTopCapHeight(int leftCapWidth, int topCapHeight) const;

    void drawInRect(QPainter* painter, const QRectF& rect) const;
    // The image repeated over an area, as a view's background pattern.
    QBrush patternBrush() const;

private:
    QImage m_bitmap;
    QMarginsF m_capInsets;
    bool m_resizable = false;
};

} // namespace lantu
