/*
 * Draws text itself. paintEvent fills the background, draws the shadow at its offset and then the
 * text. textFlags turns the line count into the single-line or word-wrap flags that measuring and
 * drawing share, and fittedText trims wrapped text to the lines the height holds.
 */
#include "platform/views/Label.h"

#include "platform/views/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace lantu {

Label::Label(QWidget* parent)
    : QWidget(parent)
{
    setFont(Font::systemFontOfSize(17));
    // Presses pass through to the widget beneath, so a press on a button's title reaches the
    // button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Label::setText(const QString& text)
{
    m_text = text;
    update();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setShadowColor(const QColor& color)
{
    m_shadowColor = color;
    update();
}

void Label::setShadowOffset(const QPointF& offset)
{
    m_shadowOffset = offset;
    update();
}

void Label::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = lines;
    update();
}

int Label::textFlags() const
{
    // Any line count other than 1, including 0 and 2, wraps at words; only the label's height
    // limits how many lines show.
    return int(m_alignment) | (m_numberOfLines == 1 ? Qt::TextSingleLine : Qt::TextWordWrap);
}

QSize Label::sizeThatFits(int wrapWidth) const
{
    const QFontMetricsF metrics(font());
    if (m_text.isEmpty())
        return { 0, 0 };
    if (m_numberOfLines == 1)
        return { qCeil(metrics.horizontalAdvance(m_text)), qCeil(metrics.height()) };
    // Without a given width, the label's own width is used, or an effectively unbounded 1e6 when
    // it has none yet, so text then breaks only at its newlines.
    const qreal available = wrapWidth > 0 ? wrapWidth : (width() > 0 ? width() : 1e6);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, available, 1e6), textFlags(), m_text);
    return { qCeil(bounds.width()), qCeil(bounds.height()) };
}

void Label::sizeToFit()
{
    resize(sizeThatFits());
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backgroundColor.alpha() > 0)
        painter.fillRect(rect(), m_backgroundColor);
    if (m_text.isEmpty())
        return;
    painter.setFont(font());
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();
    // An invalid or fully transparent shadow colour, the default, draws no shadow.
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0) {
        painter.setPen(m_shadowColor);
        painter.drawText(area.translated(m_shadowOffset), textFlags(), m_text);
    }
    painter.setPen(m_textColor);
    painter.drawText(area, textFlags(), fittedText());
}

// A wrapped text taller than the label keeps the lines that fit, the last of them cut short with "…",
// rather than being clipped at the top and the bottom.
QString Label::fittedText() const
{
    const QFontMetricsF metrics(font());
    if (m_numberOfLines == 1 || width() <= 0
        || metrics.boundingRect(QRectF(rect()), textFlags(), m_text).height() <= height())
        return m_text;
    // This counts the whole lines that fit: a 50-high label with 20-point line spacing holds 2,
    // and at least one line is kept even when the label is shorter than a line.
    const int lines = std::max(1, int(height() / metrics.lineSpacing()));
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    QString fitted;
    for (int line = 0; line < lines; ++line) {
        QTextLine text = layout.createLine();
        if (!text.isValid())
            break;
        text.setLineWidth(width());
        const QString part = m_text.mid(text.textStart(), text.textLength());
        // The last kept line is elided over all the rest of the text, so its "…" stands for
        // everything that was cut.
        fitted += line + 1 < lines ? part : metrics.elidedText(m_text.mid(text.textStart()), Qt::ElideRight, width());
    }
    layout.endLayout();
    return fitted;
}

} // namespace lantu
