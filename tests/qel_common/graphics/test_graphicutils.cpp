/*
 * Checks how pictures are recognised, loaded and stored as bytes: GraphicClassFromData picks a
 * class from signatures near the start, an eight-byte header in front of the picture is skipped
 * only when its fields hold, and GraphicToData keeps some classes byte for byte while writing
 * others as GIF. The helpers build pictures with distinct pixels, wrap bytes in that header and
 * start SkipGraphicHeader mid-stream, so each test can compare exact bytes, sizes and pixels.
 * Further tests cover rotation, conversion between classes, filter text and bitmaps loaded by
 * resource name.
 */
#include "qel_common/graphics/graphicutils.h"

#include "platform/graphics/tgifimage.h"
#include "platform/graphics/ticon.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tmetafile.h"
#include "platform/graphics/tpnggraphic.h"
#include "platform/graphics/ttargagraphic.h"
#include "platform/graphics/ttiffgraphic.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Builds three little-endian fields (a 16-bit 1, a 16-bit 0x0100, a 32-bit size) followed by the
// bytes; passing a size other than bytes.size() makes a header that must not be skipped.
QByteArray withHeader(const QByteArray &bytes, qint32 size)
{
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(0x0100, header.data() + 2);
    qToLittleEndian<qint32>(size, header.data() + 4);
    return header + bytes;
}

QByteArray withHeader(const QByteArray &bytes)
{
    return withHeader(bytes, qint32(bytes.size()));
}

// Gives each pixel its own colour from x and y, so a misplaced pixel shows; for 3x2 every channel
// stays within 0..255, e.g. (2,1) is qRgb(130, 110, 120).
QImage colouredPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(60 * x + 10, 90 * y + 20, 200 - 25 * x - 30 * y));
    return image;
}

// Encodes through the graphic's own saveToData, so the bytes are exactly what that class writes.
QByteArray encodedAs(TGraphic &&graphic, const QImage &image)
{
    graphic.setImage(image);
    return graphic.saveToData();
}

// Lays out 100 filler bytes with the given first bytes and " EMF" at offset 40, so a case can vary
// the first bytes alone and show that the text at 40 is not enough by itself.
QByteArray emfRecord(const QByteArray &firstBytes)
{
    QByteArray bytes(100, '\x11');
    bytes.replace(0, firstBytes.size(), firstBytes);
    bytes.replace(40, 4, " EMF");
    return bytes;
}

// Starts from the middle of the data: a result of 0 for a rejected header then shows
// SkipGraphicHeader checks from the stream's start and returns there, while 8 means the header was
// passed over.
qint64 positionAfterSkip(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(bytes.size() / 2);
    SkipGraphicHeader(buffer);
    return buffer.pos();
}

} // namespace

TEST(GraphicUtils, ClassIsFoundFromTheBytes)
{
    const QByteArray gif = encodedAs(TGIFImage(), colouredPicture(3, 2));
    const QByteArray png = encodedAs(TPNGGraphic(), colouredPicture(3, 2));
    const QByteArray tga = encodedAs(TTargaGraphic(), colouredPicture(3, 2));
    const QByteArray exifJpeg = QByteArrayLiteral("\xFF\xD8\xFF\xE1\x00\x20" "Exif\0\0MM\0*\0\0\0\x08");
    struct Case {
        const char *what;
        QByteArray data;
        TGraphicClass expected;
    };
    // Empty data and a lone zero byte give no class, and other unknown bytes fall back to TBitmap;
    // the header is looked past before matching, and signatures count only near the start, so GIF
    // at offset 25 is missed while JFIF at offset 10 is found.
    const Case cases[] = {
        {"empty", QByteArray(), nullptr},
        {"one zero byte", QByteArray(1, '\0'), nullptr},
        {"one other byte", QByteArray(1, '\x01'), TBitmap::staticClass()},
        {"GIF", gif, TGIFImage::staticClass()},
        {"GIF behind the header", withHeader(gif), TGIFImage::staticClass()},
        {"PNG", png, TPNGGraphic::staticClass()},
        {"Targa", tga, TTargaGraphic::staticClass()},
        {"JPEG with Exif", exifJpeg, TJPEGImage::staticClass()},
        {"Exif but no JPEG start", withHeader(exifJpeg), TJPEGImage::staticClass()},
        {"JFIF in the first bytes", QByteArrayLiteral("..........JFIF......"), TJPEGImage::staticClass()},
        {"GIF past the first 20 bytes", QByteArray(25, 'x') + "GIF", TBitmap::staticClass()},
        {"placeable metafile", QByteArrayLiteral("\xD7\xCD\xC6\x9A\x00\x00 rest of it"), TMetafile::staticClass()},
        {"enhanced metafile", emfRecord(QByteArrayLiteral("\x01\x00\x00\x00")), TMetafile::staticClass()},
        {"EMF signature after other first bytes", emfRecord(QByteArrayLiteral("\x02\x00\x00\x00")), TBitmap::staticClass()},
        {"unknown bytes", QByteArray("no picture at all, just words"), TBitmap::staticClass()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraphicClassFromData(c.data), c.expected) << c.what;
}

TEST(GraphicUtils, HeaderIsSkippedOnlyWhenAllItsFieldsHold)
{
    const QByteArray body("0123456789");
    EXPECT_EQ(positionAfterSkip(withHeader(body)), 8);
    EXPECT_EQ(positionAfterSkip(withHeader(QByteArray())), 8);
    // The size field must equal the remaining bytes exactly: 11 or 9 for a ten-byte body both
    // leave the stream at 0.
    EXPECT_EQ(positionAfterSkip(withHeader(body, body.size() + 1)), 0);
    EXPECT_EQ(positionAfterSkip(withHeader(body, body.size() - 1)), 0);
    QByteArray otherCount = withHeader(body);
    otherCount[0] = 2;
    EXPECT_EQ(positionAfterSkip(otherCount), 0);
    QByteArray otherType = withHeader(body);
    otherType[3] = 2;
    EXPECT_EQ(positionAfterSkip(otherType), 0);
    // Four bytes are too short to hold the header, so nothing is skipped.
    EXPECT_EQ(positionAfterSkip(QByteArray("\x01\x00\x00\x01", 4)), 0);
}

TEST(GraphicUtils, PicturesLoadFromBytesAndStreams)
{
    const QByteArray gif = encodedAs(TGIFImage(), colouredPicture(3, 2));
    std::unique_ptr<TGraphic> loaded = GraphicFromData(withHeader(gif));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->graphicClass(), TGIFImage::staticClass());
    EXPECT_EQ(loaded->image().size(), QSize(3, 2));
    EXPECT_EQ(loaded->image().pixel(2, 1), colouredPicture(3, 2).pixel(2, 1));

    // A lone zero byte gives no graphic rather than an error, while unknown bytes get the bitmap
    // class and then fail to load.
    EXPECT_FALSE(GraphicFromData(QByteArray(1, '\0')));
    // A size that does not match keeps the header, which then fails to load as GIF.
    EXPECT_THROW(GraphicFromData(withHeader(gif, gif.size() + 4)), EInvalidGraphic);
    EXPECT_THROW(GraphicFromData(QByteArray("unknown bytes load as a bitmap")), EInvalidGraphic);

    std::unique_ptr<TGraphic> graphic = std::make_unique<TIcon>();
    TGraphic *before = graphic.get();
    QBuffer zero;
    zero.setData(QByteArray(1, '\0'));
    zero.open(QIODevice::ReadOnly);
    // On bytes with no class the caller's graphic is kept; on a loadable picture it is replaced by
    // a new object of the found class, as the pointer checks below show.
    LoadGraphicFromStream(zero, graphic);
    EXPECT_EQ(graphic.get(), before);

    QBuffer stream;
    stream.setData(withHeader(encodedAs(TGIFImage(), colouredPicture(4, 5))));
    stream.open(QIODevice::ReadOnly);
    LoadGraphicFromStream(stream, graphic);
    ASSERT_NE(graphic.get(), before);
    EXPECT_EQ(graphic->graphicClass(), TGIFImage::staticClass());
    EXPECT_EQ(graphic->image().size(), QSize(4, 5));
}

TEST(GraphicUtils, StorageKeepsTheSixClassesAndTurnsOthersIntoGif)
{
    const QImage picture = colouredPicture(3, 2);
    const QByteArray tga = encodedAs(TTargaGraphic(), picture);
    const QByteArray jpeg = encodedAs(TJPEGImage(), picture);
    // Targa and JPEG bytes come back byte for byte, as does the enhanced metafile built below with
    // first byte 1 and " EMF" at offset 40.
    for (const QByteArray &kept : {tga, jpeg}) {
        std::unique_ptr<TGraphic> graphic = GraphicFromData(kept);
        ASSERT_TRUE(graphic);
        EXPECT_EQ(GraphicToData(graphic.get()), kept) << graphic->className().toStdString();
    }
    QByteArray emf(100, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    std::unique_ptr<TGraphic> metafile = GraphicFromData(emf);
    ASSERT_TRUE(metafile);
    EXPECT_EQ(GraphicToData(metafile.get()), emf);

    // PNG and TIFF are not kept as they are: the picture is written as GIF89a, and reloading it
    // gives back every pixel of the 3x2 picture.
    for (TGraphicClass other : {TPNGGraphic::staticClass(), TTIFFGraphic::staticClass()}) {
        std::unique_ptr<TGraphic> graphic = other->create();
        graphic->setImage(picture);
        const QByteArray stored = GraphicToData(graphic.get());
        EXPECT_TRUE(stored.startsWith("GIF89a")) << other->name;
        std::unique_ptr<TGraphic> back = GraphicFromData(stored);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->graphicClass(), TGIFImage::staticClass());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(back->image().pixel(x, y), picture.pixel(x, y)) << x << "," << y;
    }
    // A null graphic stores as empty bytes instead of failing.
    EXPECT_TRUE(GraphicToData(nullptr).isEmpty());

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    TPNGGraphic png;
    png.setImage(picture);
    // The stream form writes GIF for PNG as well and leaves the stream rewound to 0.
    GraphicToStoreStream(&png, stream);
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_TRUE(stream.data().startsWith("GIF89a"));
}

TEST(GraphicUtils, RotateBitmapTurnsAndMirrorsIntoANew24BitBitmap)
{
    // Pixels numbered 0..5 row by row in the red channel.
    QImage source(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(y * 3 + x, 0, 0));
    struct Case {
        int mode;
        QSize size;
        QList<int> rows; // the red values of the result, row by row
    };
    // Traced on the 3x2 source numbered 0..5: mode 0 turns it clockwise into 2x3 (first row 3,0),
    // mode 2 turns it the other way (first row 2,5), mode 1 turns it half round, mode 3 mirrors
    // left to right and mode 4 swaps the two rows.
    const Case cases[] = {
        {0, {2, 3}, {3, 0, 4, 1, 5, 2}},
        {1, {3, 2}, {5, 4, 3, 2, 1, 0}},
        {2, {2, 3}, {2, 5, 1, 4, 0, 3}},
        {3, {3, 2}, {2, 1, 0, 5, 4, 3}},
        {4, {3, 2}, {3, 4, 5, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        // A fresh source each round, checked after the call to still be 3x2 and to be 24-bit,
        // shows RotateBitmap returns a new bitmap rather than turning the source.
        TBitmap bitmap(source);
        std::unique_ptr<TBitmap> rotated = RotateBitmap(bitmap, c.mode);
        EXPECT_TRUE(bitmap.is24Bit());
        ASSERT_TRUE(rotated);
        EXPECT_TRUE(rotated->is24Bit());
        ASSERT_EQ(QSize(rotated->width(), rotated->height()), c.size) << c.mode;
        QList<int> reds;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                reds.append(qRed(rotated->image().pixel(x, y)));
        EXPECT_EQ(reds, c.rows) << "mode " << c.mode;
        EXPECT_EQ(bitmap.image().size(), QSize(3, 2));
    }
}

TEST(GraphicUtils, ConvertGraphicRefusesOtherClassesIntoNonStoreTargets)
{
    TPNGGraphic png;
    png.setImage(colouredPicture(3, 2));
    TTargaGraphic targa;
    // PNG into Targa is refused with a qv::Exception whose message names both classes, yet PNG
    // into JPEG below is accepted.
    try {
        ConvertGraphic(png, targa);
        FAIL() << "no exception";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нельзя преобразовать изображение TPNGGraphic в TTargaGraphic"));
    }
    TJPEGImage jpeg;
    ConvertGraphic(png, jpeg);
    EXPECT_EQ(jpeg.image().size(), QSize(3, 2));

    // A store class goes through a bitmap; a metafile cannot take a bitmap, and says so.
    TGIFImage gif;
    gif.setImage(colouredPicture(3, 2));
    ConvertGraphic(gif, targa);
    EXPECT_EQ(targa.image().pixel(1, 1), colouredPicture(3, 2).pixel(1, 1));
    TMetafile metafile;
    EXPECT_THROW(ConvertGraphic(gif, metafile), EInvalidGraphic);
}

TEST(GraphicUtils, FiltersNameTheStoreFormats)
{
    const QString gif = QStringLiteral("Изображения CompuServe GIF (*.gif)|*.gif");
    const QString jpeg = QStringLiteral("Изображения JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif");
    const QString bmp = QStringLiteral("Точечные рисунки Windows (*.bmp;*.dib)|*.bmp;*.dib");
    EXPECT_EQ(GraphicFormatDescription(TGIFImage::staticClass()), QStringLiteral("Изображения CompuServe GIF (*.gif)"));
    EXPECT_EQ(GraphicFormatDescription(TJPEGImage::staticClass()), jpeg.section(QLatin1Char('|'), 0, 0));
    // The filter lists GIF, JPEG and BMP in that order, joined by '|', leaving out only the class
    // given; PNG is none of them, so all three appear.
    EXPECT_EQ(OtherStoreFormatsFilter(TJPEGImage::staticClass()), gif + QLatin1Char('|') + bmp);
    EXPECT_EQ(OtherStoreFormatsFilter(TGIFImage::staticClass()), jpeg + QLatin1Char('|') + bmp);
    EXPECT_EQ(OtherStoreFormatsFilter(TPNGGraphic::staticClass()), gif + QLatin1Char('|') + jpeg + QLatin1Char('|') + bmp);
}

TEST(GraphicUtils, NamedBitmapsComeFromTheProgramResources)
{
    TBitmap bitmap(colouredPicture(3, 2));
    // An unknown name leaves the bitmap as it was rather than clearing it.
    LoadBitmapFromAnyModule(QStringLiteral("NO_SUCH_BITMAP"), bitmap);
    EXPECT_EQ(bitmap.image().size(), QSize(3, 2));

    // Found by the name as given or in upper case, with the file's extension left out.
    for (const QString &name : {QStringLiteral("ARROWS"), QStringLiteral("arrows"), QStringLiteral("ARROWS.bmp")}) {
        TBitmap arrows;
        LoadBitmapFromAnyModule(name, arrows);
        ASSERT_EQ(arrows.image().size(), QSize(2, 2)) << name.toStdString();
        EXPECT_EQ(arrows.image().pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(arrows.image().pixel(0, 1), qRgb(0, 0, 255)); // rows are stored bottom up
    }
}
