#pragma once

#include "platform/views/Image.h"

#include <QSizeF>

namespace lantu {

// Fitted copies of images (share thumbnails, map pins).
class ImageExtend final
{
public:
    // A new image of exactly the size, at one pixel per point on a clear background, with the image's
    // bitmap scaled (up or down) to fit inside and centred; the leftover bands stay clear.
    static Image imageScaledToSize(const Image& image, const QSizeF& size);

private:
    ImageExtend() = delete;
};

} // namespace lantu
