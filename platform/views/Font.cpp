/*
 * Builds the app's fonts from one fixed family list, tried in order.
 */
#include "platform/views/Font.h"

#include <QStringList>

namespace lantu {

QFont Font::systemFontOfSize(qreal points)
{
    QFont font;
    static const QStringList families { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"),
        QStringLiteral("sans-serif") };
    font.setFamilies(families);
    // Points become whole pixels, at least 1, so a size of 0.4 still gives a 1-pixel font.
    font.setPixelSize(qMax(1, qRound(points)));
    return font;
}

QFont Font::boldSystemFontOfSize(qreal points)
{
    QFont font = systemFontOfSize(points);
    font.setBold(true);
    return font;
}

} // namespace lantu
