/*
 * Tests the graphic classes through their class objects and instances: pictures are encoded by one
 * class and read back by it, checking pixels, content sniffing, exceptions, JPEG quality, GIF
 * palette reduction, when giflib gets loaded, metafile sizes, format-list lookups and assignment
 * across classes. The helpers in the anonymous namespace build a sample picture, encode it through
 * a class, compare pixels and build an EMF header record.
 */
#include "platform/graphics/tbitmap.h"
#include "platform/graphics/tfileformatlist.h"
#include "platform/graphics/tgifimage.h"
#include "platform/graphics/ticon.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tmetafile.h"
#include "platform/graphics/tpnggraphic.h"
#include "platform/graphics/tppmgraphic.h"
#include "platform/graphics/ttargagraphic.h"
#include "platform/graphics/ttiffgraphic.h"

#include "loadedlibraries.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A small picture whose every pixel differs from its neighbours.
QImage samplePicture(bool alpha = false)
{
    // Channels stay in 0..255 over the 5 x 3 grid: red reaches 160 at x = 4, green 200 at y = 2,
    // and blue falls to 255 - 120 - 40 = 95 at the far corner. With alpha, column 0 is fully
    // transparent.
    QImage image(5, 3, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x, 100 * y, 255 - 30 * x - 20 * y, alpha && x == 0 ? 0 : 255));
    return image;
}

QByteArray encoded(TGraphicClass cls, const QImage &image)
{
    // A fresh instance per call, so the bytes depend only on the class and the picture, not on any
    // earlier state.
    auto graphic = cls->create();
    graphic->setImage(image);
    return graphic->saveToData();
}

void expectSamePixels(const QImage &expected, const QImage &actual, bool alpha)
{
    // ASSERT_EQ only returns from this helper; the calling test goes on after a size mismatch.
    ASSERT_EQ(expected.size(), actual.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y), a = actual.pixel(x, y);
            // Under a fully transparent pixel the colour is not compared, only that it stays
            // transparent.
            if (alpha && qAlpha(e) == 0) {
                EXPECT_EQ(qAlpha(a), 0) << x << "," << y;
                continue;
            }
            // qRgb forces alpha to opaque on both sides, so an RGB32 picture and an ARGB32 result
            // still compare equal.
            EXPECT_EQ(qRgb(qRed(e), qGreen(e), qBlue(e)), qRgb(qRed(a), qGreen(a), qBlue(a))) << x << "," << y;
        }
}

// An enhanced metafile header record with the given inclusive bounds.
QByteArray emfHeader(int left, int top, int right, int bottom)
{
    // Record type 1 at 0, record size 88 at 4, the bounds at 8..23 and the " EMF" signature at 40;
    // bounds 0..199 give a width of 200.
    QByteArray bytes(88, '\0');
    qToLittleEndian<quint32>(1, bytes.data());
    qToLittleEndian<quint32>(88, bytes.data() + 4);
    qToLittleEndian<qint32>(left, bytes.data() + 8);
    qToLittleEndian<qint32>(top, bytes.data() + 12);
    qToLittleEndian<qint32>(right, bytes.data() + 16);
    qToLittleEndian<qint32>(bottom, bytes.data() + 20);
    bytes.replace(40, 4, " EMF");
    return bytes;
}

} // namespace

TEST(PlatformGraphics, LosslessClassesRoundTripTheirPixelsAndAreFoundByContent)
{
    struct Case {
        TGraphicClass cls;
        bool alpha;
    };
    // Targa and GIF are checked both with and without transparency; PNG and the icon only with it.
    const Case cases[] = {{TBitmap::staticClass(), false}, {TPNGGraphic::staticClass(), true},
                          {TTIFFGraphic::staticClass(), false}, {TTargaGraphic::staticClass(), false},
                          {TTargaGraphic::staticClass(), true}, {TGIFImage::staticClass(), false},
                          {TGIFImage::staticClass(), true}, {TPPMGraphic::staticClass(), false},
                          {TIcon::staticClass(), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls->name);
        const QImage picture = samplePicture(c.alpha);
        const QByteArray bytes = encoded(c.cls, picture);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(c.cls->canLoad(bytes));
        auto loaded = c.cls->create();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Reading goes through a stream here, while the other tests use loadFromData.
        loaded->loadFromStream(buffer);
        expectSamePixels(picture, loaded->image(), c.alpha);
        // The bytes loaded are saved unchanged.
        EXPECT_EQ(loaded->saveToData(), bytes);
    }
}

TEST(PlatformGraphics, ContentTestsRejectEachOthersBytes)
{
    const TGraphicClass classes[] = {TBitmap::staticClass(), TJPEGImage::staticClass(), TPNGGraphic::staticClass(),
                                     TTIFFGraphic::staticClass(), TTargaGraphic::staticClass(),
                                     TGIFImage::staticClass(), TIcon::staticClass()};
    // A 7 x 7 matrix: each class's canLoad accepts its own bytes and rejects every other class's.
    for (TGraphicClass writer : classes) {
        const QByteArray bytes = encoded(writer, samplePicture());
        for (TGraphicClass reader : classes)
            EXPECT_EQ(reader->canLoad(bytes), reader == writer) << writer->name << " read by " << reader->name;
    }
    // Content lookup over the whole list gives nullptr when no class recognises the bytes.
    EXPECT_EQ(TFileFormatList::instance().graphicClassFromContent(QByteArray("plain words, no picture")), nullptr);
}

TEST(PlatformGraphics, WrongBytesRaiseTheClassError)
{
    const QByteArray png = encoded(TPNGGraphic::staticClass(), samplePicture());
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.loadFromData(png), EInvalidGraphic);
    TMetafile metafile;
    EXPECT_THROW(metafile.loadFromData(png), EInvalidGraphic);
    TBitmap bitmap;
    // A "BM" start alone is not enough: the rest must parse or the load throws.
    EXPECT_THROW(bitmap.loadFromData(QByteArray("BM nonsense")), EInvalidGraphic);
}

TEST(PlatformGraphics, JpegQualityChangesTheEncoding)
{
    // A busy pattern, so that the quality setting makes a visible difference in encoded size.
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
    TJPEGImage low, high;
    low.setQuality(10);
    high.setQuality(100);
    low.setImage(picture);
    high.setImage(picture);
    const QByteArray lowBytes = low.saveToData(), highBytes = high.saveToData();
    EXPECT_LT(lowBytes.size(), highBytes.size());
    TJPEGImage copy;
    // assign carries the quality setting over, not just the pixels.
    copy.assign(low);
    EXPECT_EQ(copy.quality(), 10);
    EXPECT_TRUE(TJPEGImage::staticClass()->canLoad(highBytes));
}

TEST(PlatformGraphics, GifKeepsAPaletteOfManyColoursWithinLimits)
{
    // 40 x 40 pixels can hold far more than a GIF palette's colours, so saving has to reduce them.
    QImage picture(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 6, (x + y) * 3));
    TGIFImage gif;
    gif.setImage(picture);
    TGIFImage back;
    back.loadFromData(gif.saveToData());
    ASSERT_EQ(back.image().size(), picture.size());
    // Reduced to a palette, every pixel stays near its colour.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 40; x += 7) {
            const QRgb e = picture.pixel(x, y), a = back.image().pixel(x, y);
            // Summed absolute error over three channels, at most 120, checked at x and y = 0, 7,
            // ..., 35: 36 samples.
            EXPECT_LE(std::abs(qRed(e) - qRed(a)) + std::abs(qGreen(e) - qGreen(a)) + std::abs(qBlue(e) - qBlue(a)), 120);
        }
}

// giflib is opened when the first GIF is written, not linked: a run that writes none never loads it.
TEST(PlatformGraphics, GiflibIsLoadedAtTheFirstGifWrittenAndNotBefore)
{
    // Earlier tests in this process write GIFs and would already have loaded giflib, so the check
    // is handed over to a fresh process.
    if (!qvtest::inFreshProcess())
        return qvtest::runAloneInFreshProcess();
    EXPECT_FALSE(qvtest::libraryLoaded(QV_GIF_LIBRARY));
    TGIFImage gif;
    gif.setImage(samplePicture());
    EXPECT_TRUE(gif.saveToData().startsWith("GIF89a"));
    EXPECT_TRUE(qvtest::libraryLoaded(QV_GIF_LIBRARY));
}

TEST(PlatformGraphics, MetafileIsKeptWithItsHeaderSizeAndAssignsOnlyMetafiles)
{
    // Inclusive bounds: 0..199 by 0..99 gives 200 x 100.
    QByteArray emf = emfHeader(0, 0, 199, 99);
    emf.append("records follow", 14);
    TMetafile metafile;
    metafile.loadFromData(emf);
    EXPECT_TRUE(metafile.isEnhanced());
    EXPECT_EQ(metafile.width(), 200);
    EXPECT_EQ(metafile.height(), 100);
    EXPECT_EQ(metafile.image().size(), QSize(200, 100));
    // The rendered picture is expected to be all zero there, alpha included.
    EXPECT_EQ(metafile.image().pixel(5, 5), 0u);
    // Saving returns the stored bytes as loaded, the trailing records included.
    EXPECT_EQ(metafile.saveToData(), emf);

    // Placeable: 2880 x 1440 units at 1440 per inch is 192 x 96 pixels.
    QByteArray wmf(22 + 18, '\0');
    // Placeable key at 0, right and bottom bounds at 10 and 12 with left and top zero, units per
    // inch at 14: 2880 / 1440 x 96 = 192 and 1440 / 1440 x 96 = 96.
    qToLittleEndian<quint32>(0x9AC6CDD7u, wmf.data());
    qToLittleEndian<qint16>(2880, wmf.data() + 10);
    qToLittleEndian<qint16>(1440, wmf.data() + 12);
    qToLittleEndian<quint16>(1440, wmf.data() + 14);
    TMetafile placeable;
    placeable.loadFromData(wmf);
    EXPECT_EQ(QSize(placeable.width(), placeable.height()), QSize(192, 96));

    TMetafile copy;
    copy.assign(metafile);
    EXPECT_EQ(copy.saveToData(), emf);
    // Assigning from a non-metafile graphic raises the class error instead of converting.
    EXPECT_THROW(copy.assign(TBitmap(samplePicture())), EInvalidGraphic);
}

TEST(PlatformGraphics, FormatListFindsClassesByExtensionAndBuildsFilters)
{
    const TFileFormatList &list = TFileFormatList::instance();
    // Extension lookup takes an optional leading dot and ignores case; an unknown extension gives
    // nullptr.
    EXPECT_EQ(list.graphicClassFromExtension(QStringLiteral(".jpeg")), TJPEGImage::staticClass());
    EXPECT_EQ(list.graphicClassFromExtension(QStringLiteral("tga")), TTargaGraphic::staticClass());
    EXPECT_EQ(list.graphicClassFromExtension(QStringLiteral("EMF")), TMetafile::staticClass());
    EXPECT_EQ(list.graphicClassFromExtension(QStringLiteral("xyz")), nullptr);
    // The filter is "description (patterns)|patterns", with patterns joined by semicolons; a null
    // class gives an empty string.
    EXPECT_EQ(list.dialogFilter(TTIFFGraphic::staticClass()), QStringLiteral("Изображения TIFF (*.tif;*.tiff)|*.tif;*.tiff"));
    EXPECT_EQ(list.dialogFilter(nullptr), QString());
    EXPECT_EQ(list.description(TIcon::staticClass()), QStringLiteral("Значки"));
}

TEST(PlatformGraphics, AssignmentTakesThePictureAcrossClasses)
{
    TPNGGraphic png;
    png.setImage(samplePicture());
    TBitmap bitmap;
    bitmap.assign(png);
    // The sample is opaque, so dropping to 24 bits loses nothing and the reloaded pixels still
    // match it.
    bitmap.setPixelFormat24();
    EXPECT_TRUE(bitmap.is24Bit());
    TBitmap back;
    back.loadFromData(bitmap.saveToData());
    expectSamePixels(samplePicture(), back.image(), false);
}
