#pragma once

#include "trip/TextMeasurer.h"

#include <cmath>

namespace lantu {

// Every character 10 points wide and every line 20 high, whatever the font size: geometry tests that do not
// depend on the fonts a machine has.
class FixedTextMeasurer final : public TextMeasurer
{
public:
    static constexpr qreal kCharWidth = 10;
    static constexpr qreal kLineHeight = 20;

    QSizeF sizeOfText(const QString& text, qreal fontSize, const QSizeF& constraint) const override
    {
        Q_UNUSED(fontSize)
        if (text.isEmpty())
            return {};
        const qreal width = text.size() * kCharWidth;
        const qreal perLine = std::floor(constraint.width() / kCharWidth) * kCharWidth;
        const qreal lines = std::ceil(width / perLine);
        const qreal fitting = std::floor(constraint.height() / kLineHeight);
        return { std::min(width, perLine), std::min(lines, fitting) * kLineHeight };
    }
};

} // namespace lantu
