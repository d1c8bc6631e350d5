#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace lantu {

// The conversation's pictures: a picked photo made upright and scaled to be sent (480 pixels high, its
// longer side at most 2048), stored as a JPEG with its thumbnail beside it, and pictures read for drawing
// at the size they are drawn. A file that cannot be read, or of more than 100 megapixels, is no picture.
// Stateless; main thread (the images are large).
class ChatPicture final
{
public:
    // The orientations a camera records, as the picker reports them.
    enum Orientation { Up = 0, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

    static constexpr int kStoredHeight = 480;
    static constexpr int kLongestSide = 2048;
    static constexpr qint64 kMaxPixels = 100'000'000;
    static constexpr int kPictureQuality = 10;
    static constexpr int kThumbnailQuality = 50;

    struct Saved
    {
        QString path;
        // The thumbnail is wider than high.
        bool landscape = false;
    };

    // The bitmap as stored, made upright by its orientation (any value outside the eight counts as up) and
    // scaled so that it ends 480 pixels high before turning, its longer side at most 2048.
    static QImage rotateTakedPicture(const QImage& bitmap, int orientation);
    // The size rotateTakedPicture gives a bitmap of that size and orientation.
    static QSize uprightSize(const QSize& stored, int orientation);
    // A picked file read upright at the size it is sent; nothing for a file that is no readable picture.
    static std::optional<QImage> readPicked(const QString& path);
    // Writes the picture as "<folder>/<name>" (JPEG quality 10) and its thumbnail as "<path>_thumb" (quality
    // 50); nothing when the picture's file could not be written.
    static std::optional<Saved> save(const QImage& upright, const QString& folder, const QString& name);
    // A picture file read to fit the box (aspect kept, never enlarged); a null image when it cannot be read.
    static QImage readForDrawing(const QString& path, const QSize& box);

private:
    ChatPicture() = delete;
};

} // namespace lantu
