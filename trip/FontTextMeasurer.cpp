/*
 * Measures text with system fonts cached per size. It wraps at any character within the given
 * width and cuts the height down to the whole lines that fit.
 */
#include "trip/FontTextMeasurer.h"

#include "platform/views/Font.h"

#include <QFontMetricsF>

#include <cmath>

namespace lantu {

QSizeF FontTextMeasurer::sizeOfText(const QString& text, qreal fontSize, const QSizeF& constraint) const
{
    // Empty text measures as zero size without making a font.
    if (text.isEmpty())
        return {};
    // The mutable hash lets this const method build each size's font only once.
    auto font = m_fonts.constFind(fontSize);
    if (font == m_fonts.cend())
        font = m_fonts.insert(fontSize, Font::systemFontOfSize(fontSize));
    const QFontMetricsF metrics(*font);
    // The height bound is the largest int, so the full wrapped height is known before cutting.
    const QRectF bounds = metrics.boundingRect(
        QRectF(0, 0, constraint.width(), std::numeric_limits<int>::max()), Qt::TextWrapAnywhere, text);
    qreal height = bounds.height();
    // Cut at the whole lines that fit the height.
    if (height > constraint.height())
        height = std::floor(constraint.height() / metrics.lineSpacing()) * metrics.lineSpacing();
    // Both sides are rounded up, and the width never exceeds the constraint.
    return { std::ceil(std::min(bounds.width(), constraint.width())), std::ceil(height) };
}

} // namespace lantu
