#pragma once

#include <QSizeF>
#include <QString>

namespace lantu {

// Measures a text in the app's system font of a size, laid out in lines broken at any character within a
// width, and cut at the whole lines that fit a height: what the conversation's row heights and cell frames
// are made from. The screen gives the one that measures with its fonts; tests give a fixed one, so the
// geometry is checked independently of the fonts a machine has. Main thread only.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // (0, 0) for an empty text.
    virtual QSizeF sizeOfText(const QString& text, qreal fontSize, const QSizeF& constraint) const = 0;

protected:
    TextMeasurer() = default;
};

} // namespace lantu
