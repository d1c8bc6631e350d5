/*
 * Turns picked or taken photos into upright, reduced pictures for sending, saves them, and reads
 * picture files for drawing. For a picked file, the reader gets the stored size and orientation
 * with auto-transform off and decodes straight at the reduced size. uprightScaled then rescales
 * only if the size still differs and applies the orientation's mirror and quarter turn.
 * rotateTakedPicture does the same for a bitmap already in memory, mapping the picker's
 * orientation to the reader's transformation. readForDrawing instead lets the reader apply the
 * orientation itself and only shrinks to the box.
 */
#include "trip/ChatPicture.h"

#include "app/Logging.h"
#include "app/MediaDownloads.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QSaveFile>
#include <QTransform>

#include <cmath>

namespace lantu {

namespace {

using Transformations = QImageIOHandler::Transformations;

// Left needs a 270-degree clockwise turn to stand upright, and Right needs a 90-degree turn.
Transformations transformationOf(int orientation)
{
    switch (orientation) {
    case ChatPicture::Down:
        return QImageIOHandler::TransformationRotate180;
    case ChatPicture::Left:
        return QImageIOHandler::TransformationRotate270;
    case ChatPicture::Right:
        return QImageIOHandler::TransformationRotate90;
    case ChatPicture::UpMirrored:
        return QImageIOHandler::TransformationMirror;
    case ChatPicture::DownMirrored:
        return QImageIOHandler::TransformationFlip;
    case ChatPicture::LeftMirrored:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case ChatPicture::RightMirrored:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// The stored bitmap's size once scaled: 480 high, but never a side over 2048 (a panorama would otherwise
// grow without bound), and never less than a pixel.
QSize scaledStoredSize(const QSize& stored)
{
    if (stored.isEmpty())
        return {};
    // The smaller of the two scales wins. For 4000×3000, min(480/3000, 2048/4000) = 0.16, giving
    // 640×480. For 10000×500, min(0.96, 0.2048) = 0.2048, giving 2048×102. For 320×240 the scale
    // is 2, so small pictures are enlarged.
    const double s = std::min(double(ChatPicture::kStoredHeight) / stored.height(),
        double(ChatPicture::kLongestSide) / std::max(stored.width(), stored.height()));
    // A thin strip can round to zero, as 10000×2 gives 0.41 for its height, so each side is kept
    // at least 1.
    return { std::max(1, int(std::lround(stored.width() * s))), std::max(1, int(std::lround(stored.height() * s))) };
}

// Mirror and flip first, then the quarter turn clockwise, as the image reader's transformations mean.
QImage applied(const QImage& image, Transformations transformation)
{
    // Mirror is horizontal and Flip is vertical. Rotate180 sets both flags, and Rotate270 sets
    // both plus Rotate90, so every case comes down to these two flips and one quarter turn.
    QImage result = image.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
        transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

QImage uprightScaled(const QImage& stored, Transformations transformation)
{
    const QSize size = scaledStoredSize(stored.size());
    if (size.isEmpty())
        return {};
    // Skips resampling when the picture already has the target size, as after readPicked decoded
    // at it.
    const QImage scaled
        = stored.size() == size ? stored : stored.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return applied(scaled, transformation);
}

bool tooLarge(const QSize& size)
{
    // Widened to 64 bits so the product of two large sides cannot overflow int.
    return qint64(size.width()) * size.height() > ChatPicture::kMaxPixels;
}

bool writeJpeg(const QImage& image, const QString& path, int quality)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only at commit. Because of the short-circuit order, a failed
    // open or encode commits nothing and leaves any earlier file in place.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "JPEG", quality) && file.commit();
}

} // namespace

QImage ChatPicture::rotateTakedPicture(const QImage& bitmap, int orientation)
{
    return uprightScaled(bitmap, transformationOf(orientation));
}

QSize ChatPicture::uprightSize(const QSize& stored, int orientation)
{
    const QSize size = scaledStoredSize(stored);
    // Only the quarter-turn flag swaps the sides. A 4000×3000 bitmap oriented Left comes out
    // 480×640.
    return transformationOf(orientation).testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed() : size;
}

std::optional<QImage> ChatPicture::readPicked(const QString& path)
{
    QImageReader reader(path);
    // The orientation is applied by hand after scaling, so the sizes below stay in stored,
    // unturned terms.
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    // Refuses an unreadable header, an empty picture or one over 100 megapixels before anything is
    // decoded.
    if (!stored.isValid() || stored.isEmpty() || tooLarge(stored))
        return std::nullopt;
    const Transformations transformation = reader.transformation();
    // Decoding at the size sent keeps a camera's full picture out of memory.
    const QSize size = scaledStoredSize(stored);
    // Only a reduction is asked of the decoder. A small picture is decoded whole and enlarged with
    // smooth scaling in uprightScaled.
    if (size.width() < stored.width())
        reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcChat) << "picked picture unreadable:" << reader.errorString();
        return std::nullopt;
    }
    return uprightScaled(image, transformation);
}

std::optional<ChatPicture::Saved> ChatPicture::save(const QImage& upright, const QString& folder, const QString& name)
{
    if (upright.isNull())
        return std::nullopt;
    const QString path = folder + QLatin1Char('/') + name;
    const QImage thumbnail = MediaDownloads::createThumbnail(upright);
    // The thumbnail is written first and its failure is only logged; only the picture's own write
    // decides the result.
    if (!writeJpeg(thumbnail, path + MediaDownloads::kThumbnailSuffix, kThumbnailQuality))
        qCWarning(lcChat) << "thumbnail of a picked picture not written";
    if (!writeJpeg(upright, path, kPictureQuality))
        return std::nullopt;
    // Landscape is judged from the thumbnail, which is made from the already upright picture.
    return Saved { path, thumbnail.width() > thumbnail.height() };
}

QImage ChatPicture::readForDrawing(const QString& path, const QSize& box)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() || tooLarge(stored))
        return {};
    // Shrinks only when a side exceeds the box and never enlarges. expandedTo keeps a very thin
    // picture at least 1×1.
    if (!box.isEmpty() && (stored.width() > box.width() || stored.height() > box.height()))
        reader.setScaledSize(stored.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

} // namespace lantu
