/*
 * Checks ChatPicture's handling of camera and picked pictures. rotateTakedPicture must turn a
 * bitmap stored under any orientation upright and bring it to a bounded size. readPicked and
 * readForDrawing must read real files and refuse garbage, missing or oversized ones. save must
 * write a JPEG with a thumbnail beside it. The helpers build the inputs: a 400×300 picture with
 * coloured corners, its stored form for each orientation, and PNG files whose header claims a size
 * but holds no pixel data. Each slot that needs files uses its own temporary folder.
 */
#include "app/MediaDownloads.h"
#include "trip/ChatPicture.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QtEndian>

#include <zlib.h>

using namespace lantu;

namespace {

// An upright picture 4:3 with marked corners: red top-left, green top-right, blue bottom-left, white
// bottom-right.
QImage markedUpright()
{
    // 400×300 keeps the 4:3 ratio, so an upright result of 640×480 scales each 100×75 corner block
    // to 160×120; the sample points in everyOrientationEndsUpright fall well inside those blocks.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 75, Qt::red);
    painter.fillRect(300, 0, 100, 75, Qt::green);
    painter.fillRect(0, 225, 100, 75, Qt::blue);
    painter.fillRect(300, 225, 100, 75, Qt::white);
    return image;
}

QImage rotated(const QImage& image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

// How a camera would have stored the upright picture under each orientation: the inverse of what showing
// it needs.
QImage storedAs(int orientation)
{
    const QImage upright = markedUpright();
    // Values outside the eight named orientations fall to the default and return the picture
    // unchanged, which the "unknown counts as up" row relies on.
    switch (orientation) {
    case ChatPicture::Down:
        return rotated(upright, 180);
    case ChatPicture::Left:
        return rotated(upright, 90);
    case ChatPicture::Right:
        return rotated(upright, 270);
    case ChatPicture::UpMirrored:
        return upright.mirrored(true, false);
    case ChatPicture::DownMirrored:
        return upright.mirrored(false, true);
    case ChatPicture::LeftMirrored:
        return rotated(upright, 90).mirrored(true, false);
    case ChatPicture::RightMirrored:
        return rotated(upright, 270).mirrored(true, false);
    default:
        return upright;
    }
}

bool near(QColor actual, QColor expected)
{
    // Each channel may differ by less than 40, because JPEG encoding and scaling blur the flat
    // colours; exact equality could not hold on a scaled result.
    return qAbs(actual.red() - expected.red()) < 40 && qAbs(actual.green() - expected.green()) < 40
        && qAbs(actual.blue() - expected.blue()) < 40;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // Builds one PNG chunk as the PNG format lays it out: a four-byte big-endian length that
    // counts the data only, then type and data, then a zlib CRC-32 over type plus data.
    const QByteArray body = type + data;
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return length + body + crc;
}

// A PNG whose header claims a size; its pixels are missing.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // The 13-byte IHDR body holds width and height big-endian in its first eight bytes, then bit
    // depth and colour type, with the remaining fields left zero. The IDAT chunk is empty, so a
    // reader can report the size but never decode any pixels.
    QByteArray data(13, '\0');
    qToBigEndian(width, data.data());
    qToBigEndian(height, data.data() + 4);
    data[8] = 8;
    data[9] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", data) + pngChunk("IDAT", QByteArray())
        + pngChunk("IEND", QByteArray());
}

} // namespace

class TestChatPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyOrientationEndsUpright_data()
    {
        QTest::addColumn<int>("orientation");
        const char* names[]
            = { "up", "down", "left", "right", "up-mirrored", "down-mirrored", "left-mirrored", "right-mirrored" };
        // Row i feeds the raw value i, so the names follow the orientation values 0 to 7 in order;
        // 42 lies outside them.
        for (int i = 0; i < 8; ++i)
            QTest::newRow(names[i]) << i;
        QTest::newRow("unknown counts as up") << 42;
    }
    void everyOrientationEndsUpright()
    {
        QFETCH(int, orientation);
        const QImage stored = storedAs(orientation);
        const QImage result = ChatPicture::rotateTakedPicture(stored, orientation);
        // 480 high as stored: a sideways bitmap ends 480 wide.
        const bool sideways = stored.width() < stored.height();
        // An upright 400×300 is scaled to 640×480. A sideways one, stored 300×400, becomes 360×480
        // and then, turned upright, 480×360.
        QCOMPARE(result.size(), sideways ? QSize(480, 360) : QSize(640, 480));
        // uprightSize must predict that same size from the stored size and orientation alone,
        // without the pixels.
        QCOMPARE(result.size(), ChatPicture::uprightSize(stored.size(), orientation));
        const int w = result.width();
        const int h = result.height();
        // Samples sit w/20 and h/20 in from each edge; for 640×480 that is (32, 24) and (608,
        // 456), inside the 160×120 corner blocks.
        QVERIFY(near(result.pixelColor(w / 20, h / 20), Qt::red));
        QVERIFY(near(result.pixelColor(w - w / 20, h / 20), Qt::green));
        QVERIFY(near(result.pixelColor(w / 20, h - h / 20), Qt::blue));
        QVERIFY(near(result.pixelColor(w - w / 20, h - h / 20), Qt::white));
    }

    void sizesAreBounded_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("result");
        // A stored 3264×2448 is scaled to height 480, giving 640×480, and the Right orientation
        // turns that into 480×640.
        QTest::newRow("camera, held upright") << QSize(3264, 2448) << int(ChatPicture::Right) << QSize(480, 640);
        QTest::newRow("camera, held sideways") << QSize(3264, 2448) << int(ChatPicture::Up) << QSize(640, 480);
        // Scaling also goes upward: 200 to 480 multiplies by 2.4, so the width becomes 720.
        QTest::newRow("200 high is enlarged") << QSize(300, 200) << int(ChatPicture::Up) << QSize(720, 480);
        // Here the width cap of 2048 decides: 50 × 2048 / 20000 is 5.12, which ends as 5. For the
        // one-pixel line, 1 × 2048 / 5000 is about 0.4, yet the height stays 1.
        QTest::newRow("panorama stops at 2048") << QSize(20000, 50) << int(ChatPicture::Up) << QSize(2048, 5);
        QTest::newRow("a pixel high line") << QSize(5000, 1) << int(ChatPicture::Up) << QSize(2048, 1);
    }
    void sizesAreBounded()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(QSize, result);
        QImage image(stored, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QCOMPARE(ChatPicture::rotateTakedPicture(image, orientation).size(), result);
    }

    void pickedFilesAreReadOrRefused()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.jpg");
        QVERIFY(markedUpright().save(good, "JPEG", 90));
        // A 400×300 JPEG comes back as 640×480, the same bound that rotateTakedPicture applies.
        const auto picked = ChatPicture::readPicked(good);
        QVERIFY(picked);
        QCOMPARE(picked->size(), QSize(640, 480));

        const QString garbage = dir.filePath("garbage.jpg");
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
        file.close();
        // Unreadable content and a missing path both give an empty result, and readForDrawing
        // gives a null image instead.
        QVERIFY(!ChatPicture::readPicked(garbage));
        QVERIFY(!ChatPicture::readPicked(dir.filePath("missing.jpg")));
        QVERIFY(ChatPicture::readForDrawing(garbage, QSize(60, 80)).isNull());

        // Over 100 megapixels is refused from the header alone.
        const QString huge = dir.filePath("huge.png");
        QFile big(huge);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(pngHeader(20000, 10000));
        big.close();
        // QImageReader reports the claimed 20000×10000 (200 megapixels) from the header. The
        // refusals below must therefore come from that size, since there are no pixels to decode.
        QCOMPARE(QImageReader(huge).size(), QSize(20000, 10000));
        QVERIFY(!ChatPicture::readPicked(huge));
        QVERIFY(ChatPicture::readForDrawing(huge, QSize(60, 80)).isNull());
    }

    void savedWithThumbnail_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<bool>("landscape");
        // The thumbnail box is 80×60 for landscape and 60×80 otherwise. A square counts as not
        // landscape, and its thumbnail is still reported as 60×80.
        QTest::newRow("landscape") << QSize(640, 480) << QSize(80, 60) << true;
        QTest::newRow("portrait") << QSize(480, 640) << QSize(60, 80) << false;
        QTest::newRow("square") << QSize(480, 480) << QSize(60, 80) << false;
    }
    void savedWithThumbnail()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, thumbnail);
        QFETCH(bool, landscape);
        QTemporaryDir dir;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        const auto saved = ChatPicture::save(image, dir.path(), "p1");
        QVERIFY(saved);
        // The picture is written at exactly folder plus name, with no extension added; its format
        // is found from the content, which QImageReader checks below.
        QCOMPARE(saved->path, dir.filePath("p1"));
        QCOMPARE(saved->landscape, landscape);
        QImageReader picture(saved->path);
        QCOMPARE(picture.format(), QByteArray("jpeg"));
        QCOMPARE(picture.size(), size);
        QImageReader thumb(saved->path + MediaDownloads::kThumbnailSuffix);
        QCOMPARE(thumb.format(), QByteArray("jpeg"));
        QCOMPARE(thumb.size(), thumbnail);
        // Drawn at the thumbnail's size, never larger.
        QCOMPARE(
            ChatPicture::readForDrawing(saved->path, thumbnail).size(), size.scaled(thumbnail, Qt::KeepAspectRatio));
        // ignoreMessage both silences the warning and requires it to appear, so the failed save
        // must log this exact text.
        QTest::ignoreMessage(QtWarningMsg, "thumbnail of a picked picture not written");
        QVERIFY(!ChatPicture::save(image, dir.filePath("no/such/folder"), "p2"));
    }
};

QTEST_GUILESS_MAIN(TestChatPicture)
#include "tst_chatpicture.moc"
