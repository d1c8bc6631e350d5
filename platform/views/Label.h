#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace lantu {

// A text view: one line by default (0 lines means as many as the text needs, wrapped at words), with a
// text colour, an alignment and an optional drop shadow drawn behind the text at an offset. The
// background is clear unless set.
class Label : public QWidget
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& offset);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);

    // The size the text needs, rounded up: on one line its advance and the font's line height, on more
    // lines its wrapped size within the given width (the label's own width when none is given).
    QSize sizeThatFits(int wrapWidth = -1) const;
    void sizeToFit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;
    QString fittedText() const;

    QString m_text;
    QColor m_textColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor m_shadowColor;
    QPointF m_shadowOffset { 0, -1 };
    QColor m_backgroundColor = Qt::transparent;
    int m_numberOfLines = 1;
};

} // namespace lantu
