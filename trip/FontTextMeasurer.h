#pragma once

#include "trip/TextMeasurer.h"

#include <QFont>
#include <QHash>

namespace lantu {

// Measures texts with the app's system font (Font::systemFontOfSize) as the conversation's cells draw them:
// broken at any character. Owned by the conversation screen; main thread only.
class FontTextMeasurer final : public TextMeasurer
{
public:
    FontTextMeasurer() = default;
    QSizeF sizeOfText(const QString& text, qreal fontSize, const QSizeF& constraint) const override;

private:
    mutable QHash<qreal, QFont> m_fonts;
};

} // namespace lantu
