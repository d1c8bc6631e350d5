/*
 * Strips phone punctuation: "(010) 123-4567" becomes "0101234567", while every other character,
 * plus signs included, stays.
 */
#include "promo/TKUtilities.h"

namespace lantu {

QString TKUtilities::telephoneWithReformat(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('-') && c != QLatin1Char(' ') && c != QLatin1Char('(') && c != QLatin1Char(')'))
            out.append(c);
    }
    return out;
}

} // namespace lantu
