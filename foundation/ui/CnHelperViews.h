#pragma once

#include "platform/views/Image.h"

#include <QFont>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace lantu {

// The helpers of CnHelper that need a screen: text sizes in a font, the app's images made resizable, and
// pictures of the app's windows for sharing. Never instantiated; main thread only.
class CnHelperViews final
{
public:
    // The size of a text on one line, or laid out in lines within a width (and height); nothing measures 0.
    static QSizeF getAutoSizeFont(const QString& text, const QFont& font);
    static QSizeF getAutoSizeConstraintFont(const QString& text, const QSizeF& constraint, const QFont& font);

    // One of the app's images (or the given one) made resizable with cap insets.
    static Image resizeSourceWithImageNameWithInsets(const QString& name, const QMarginsF& insets);
    static Image resizeSourceWithImageWithInsets(const Image& image, const QMarginsF& insets);
    // A picture of every window of the app with the image drawn over it into the rectangle, 64 points lower.
    static Image screenShotWithRect(const Image& image, const QRectF& rect);
    // The bitmap with the cover drawn into the frame (64 points lower) when the frame lies inside the
    // bitmap; otherwise the bitmap itself.
    static Image coverBitmapCoverImgCoverFrame(const Image& bitmap, const Image& cover, const QRectF& frame);

private:
    CnHelperViews() = delete;
};

} // namespace lantu
