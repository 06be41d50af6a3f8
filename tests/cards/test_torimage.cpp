/*
 * Checks the TOrImage picture control: how a source image is turned into the shown picture by
 * effect setters, a resize and seeded noise, and how that picture is painted, signalled and
 * reported while it loads. Most tests pass a synthetic gradient to setPictureOriginal, set effects
 * by property name or by setter, and then compare Picture(), the layer bitmaps (noiseBitmap,
 * resizedBitmap) or a rendered pixmap with numbers worked out from the input. Each check reads
 * Picture() right after the call before it, so every setter is expected to bring the shown picture
 * up to date at once. Every test builds its own controls, so no state carries from one test to the
 * next.
 */
#include "cards/pictures/torimage.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a test image in which red rises with x and green with y from 0 to 255, with blue fixed at
// 90. For width 8 the red at x = 7 is 7*255/7 = 255. std::max(1, ...) keeps a side of one pixel
// from dividing by zero.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 90));
    return image;
}

} // namespace

// A new control is 105 by 105 and stretches. The source comes back as Format_RGB888 even though
// the gradient is RGB32, and with no effects Picture() equals it. A null source leaves a null
// Picture().
TEST(TOrImage, CreatedAt105AndKeepsTheSourceAs24Bits)
{
    TOrImage image;
    EXPECT_EQ(image.size(), QSize(105, 105));
    EXPECT_TRUE(image.PicStretch());
    image.setPictureOriginal(gradient(8, 6));
    EXPECT_EQ(image.PictureOriginal().format(), QImage::Format_RGB888);
    EXPECT_EQ(image.Picture(), image.PictureOriginal());
    image.setPictureOriginal(QImage());
    EXPECT_TRUE(image.Picture().isNull());
}

TEST(TOrImage, SettersLimitTheirValues)
{
    // Each case sets one property on a fresh control and reads back what was stored. Where stored
    // equals value, the setter is expected to keep the value as given. For example, PicContrast
    // keeps 2147483647 but stops at -255 going down, and PicLightness keeps -2147483647 but stops
    // at 255 going up.
    const struct {
        const char *property;
        int value;
        int stored;
    } cases[] = {
        {"PicBrightness", 300, 255},        {"PicBrightness", -300, -255},   {"PicContrast", -1000, -255},
        {"PicContrast", 2147483647, 2147483647}, {"PicLightness", 300, 255}, {"PicLightness", -2147483647, -2147483647},
        {"PicDarkness", 256, 255},          {"PicSaturation", -256, -255},   {"PicSplitlight", 15, 10},
        {"PicSplitlight", -2, 0},           {"PicColorNoise", -5, 0},        {"PicMonoNoise", -5, 0},
        {"PicPosterize", -1, 0},            {"PicPosterize", 100000, 100000}, {"PicSolorize", 300, 255},
        {"PicMosaic", 500, 8},              {"PicSplitBlur", 300, 255},      {"PicGaussianBlur", 60, 50},
        {"PicAntiAlias", 60, 50},           {"PicTrace", 11, 10},            {"PicTile", -3, 0},
    };
    for (const auto &c : cases) {
        // A new control for each case, so a value set in one case cannot affect the property read
        // in the next.
        TOrImage image;
        image.setPictureOriginal(gradient(8, 6));
        image.setProperty(c.property, c.value);
        EXPECT_EQ(image.property(c.property).toInt(), c.stored) << c.property << " " << c.value;
    }
}

TEST(TOrImage, ExclusiveEffects)
{
    // Each case applies its steps in order and then checks only the listed properties. A later
    // non-zero effect clears an earlier one it cannot be combined with: emboss, mosaic, tile, the
    // blurs, trace and anti-alias among themselves, posterize with solorize, and colour with mono
    // noise. Setting the other one to 0 leaves the earlier effect on.
    const struct {
        const char *name;
        std::vector<std::pair<const char *, int>> steps;
        std::vector<std::pair<const char *, int>> expected;
    } cases[] = {
        {"mosaic after emboss", {{"PicEmboss", 1}, {"PicMosaic", 5}}, {{"PicEmboss", 0}, {"PicMosaic", 5}}},
        {"emboss after tile", {{"PicTile", 2}, {"PicEmboss", 1}}, {{"PicTile", 0}, {"PicEmboss", 1}}},
        {"trace after blur", {{"PicGaussianBlur", 3}, {"PicSplitBlur", 4}, {"PicTrace", 2}},
         {{"PicGaussianBlur", 0}, {"PicSplitBlur", 0}, {"PicTrace", 2}}},
        {"antialias after mosaic", {{"PicMosaic", 3}, {"PicAntiAlias", 1}}, {{"PicMosaic", 0}, {"PicAntiAlias", 1}}},
        {"solorize after posterize", {{"PicPosterize", 40}, {"PicSolorize", 100}},
         {{"PicPosterize", 0}, {"PicSolorize", 100}}},
        {"posterize after solorize", {{"PicSolorize", 100}, {"PicPosterize", 40}},
         {{"PicPosterize", 40}, {"PicSolorize", 0}}},
        {"mono noise after colour", {{"PicColorNoise", 50}, {"PicMonoNoise", 60}},
         {{"PicColorNoise", 0}, {"PicMonoNoise", 60}}},
        {"colour noise after mono", {{"PicMonoNoise", 60}, {"PicColorNoise", 50}},
         {{"PicColorNoise", 50}, {"PicMonoNoise", 0}}},
        // Restoring saved values one after the other keeps the one that is switched on.
        {"a zero mosaic keeps emboss", {{"PicEmboss", 1}, {"PicMosaic", 0}, {"PicTile", 0}},
         {{"PicEmboss", 1}}},
        {"a zero mono noise keeps colour noise", {{"PicColorNoise", 50}, {"PicMonoNoise", 0}},
         {{"PicColorNoise", 50}}},
        {"a zero solorize keeps posterize", {{"PicPosterize", 40}, {"PicSolorize", 0}}, {{"PicPosterize", 40}}},
    };
    for (const auto &c : cases) {
        TOrImage image;
        image.setPictureOriginal(gradient(30, 20));
        for (const auto &[property, value] : c.steps)
            image.setProperty(property, value);
        for (const auto &[property, value] : c.expected)
            EXPECT_EQ(image.property(property).toInt(), value) << c.name << ": " << property;
    }
}

TEST(TOrImage, NoiseComesFromTheSeededGenerator)
{
    // Both controls get seed 77 before any noise is set, so their noisy pictures must be identical
    // and must differ from the source. Setting noise back to 0 drops the noise layer and gives
    // back the source exactly.
    TOrImage first;
    TOrImage second;
    for (TOrImage *image : {&first, &second}) {
        image->seedNoise(77);
        image->setPictureOriginal(gradient(20, 10));
        image->setPicColorNoise(200);
    }
    EXPECT_FALSE(first.noiseBitmap().isNull());
    EXPECT_EQ(first.Picture(), second.Picture());
    EXPECT_NE(first.Picture(), first.PictureOriginal());
    first.setPicColorNoise(0);
    EXPECT_TRUE(first.noiseBitmap().isNull());
    EXPECT_EQ(first.Picture(), first.PictureOriginal());
}

TEST(TOrImage, TileOnThreeHundredByTwoHundred)
{
    // A PicTile of 50 is expected to be stored as 30 on a 300 by 200 source. The pixel checks fit
    // a repeat every 10 pixels (300 / 30): (10,0) lies one tile to the right of (0,0), and
    // (293,194) is (3,4) moved 29 tiles across and 19 down. (5,5), inside the first tile, differs
    // from its corner because the gradient changes inside a tile.
    TOrImage image;
    image.setPictureOriginal(gradient(300, 200));
    image.setPicTile(50);
    EXPECT_EQ(image.PicTile(), 30);
    const QImage &shown = image.Picture();
    EXPECT_EQ(shown.pixel(0, 0), shown.pixel(10, 0));
    EXPECT_EQ(shown.pixel(3, 4), shown.pixel(293, 194));
    EXPECT_NE(shown.pixel(0, 0), shown.pixel(5, 5));
}

TEST(TOrImage, OnePixelWithAntiAliasIsUnchanged)
{
    // A 1 by 1 picture has no neighbours to blend, so the anti-alias level is stored while the
    // pixel keeps its exact colour.
    TOrImage image;
    QImage pixel(1, 1, QImage::Format_RGB888);
    pixel.setPixel(0, 0, qRgb(12, 34, 56));
    image.setPictureOriginal(pixel);
    image.setPicAntiAlias(5);
    EXPECT_EQ(image.PicAntiAlias(), 5);
    EXPECT_EQ(image.Picture().pixel(0, 0), qRgb(12, 34, 56));
}

TEST(TOrImage, SaturationChangesNothingInGreyScale)
{
    // Grey scale is expected to make saturation do nothing. The grey picture is copied before
    // saturation is raised and must still match afterwards; only turning grey off lets the
    // saturation show.
    TOrImage image;
    image.setPictureOriginal(gradient(16, 16));
    image.setPicGrayScale(true);
    const QImage grey = image.Picture();
    image.setPicSaturation(400);
    EXPECT_EQ(image.Picture(), grey);
    image.setPicGrayScale(false);
    EXPECT_NE(image.Picture(), grey);
}

TEST(TOrImage, SetPicSize)
{
    // Negative sizes act as percentages of the source and positive ones as pixels. -50 gives
    // 40*50% by 30*50% = 20 by 15; -100 gives the source size, so no resized bitmap is kept.
    // PicWidth stores the value as given. ResetEffects drops the size and turns stretching back
    // on.
    TOrImage image;
    image.setPictureOriginal(gradient(40, 30));
    image.SetPicSize(0, 0, 6, true);
    EXPECT_TRUE(image.resizedBitmap().isNull());
    EXPECT_EQ(image.Picture().size(), QSize(40, 30));

    image.SetPicSize(-50, -50, 0, true);
    EXPECT_EQ(image.Picture().size(), QSize(20, 15));
    EXPECT_EQ(image.Picture(), image.resizedBitmap());
    EXPECT_EQ(image.PicWidth(), -50);

    image.SetPicSize(-100, -100, 0, true);
    EXPECT_TRUE(image.resizedBitmap().isNull());
    EXPECT_EQ(image.Picture().size(), QSize(40, 30));

    image.SetPicSize(80, 60, 6, true);
    EXPECT_EQ(image.Picture().size(), QSize(80, 60));
    image.ResetEffects();
    EXPECT_EQ(image.Picture().size(), QSize(40, 30));
    EXPECT_EQ(image.PicWidth(), 0);
    EXPECT_TRUE(image.PicStretch());
}

TEST(TOrImage, ResizeAndAreaEffectStayTogether)
{
    // An area effect survives SetPicSize and works in output pixels: on the 20 by 15 result,
    // mosaic 4 puts (0,0) and (3,3) in one block and (4,0) in the next. Emboss clears the mosaic,
    // so once emboss is turned off the picture is just the resized bitmap.
    TOrImage image;
    image.setPictureOriginal(gradient(40, 30));
    image.setPicMosaic(4);
    image.SetPicSize(-50, -50, 6, true);
    EXPECT_EQ(image.PicMosaic(), 4);
    EXPECT_EQ(image.Picture().size(), QSize(20, 15));
    EXPECT_EQ(image.Picture().pixel(3, 3), image.Picture().pixel(0, 0));
    EXPECT_NE(image.Picture().pixel(4, 0), image.Picture().pixel(0, 0));

    image.setPicEmboss(true);
    EXPECT_EQ(image.Picture().size(), QSize(20, 15));
    image.setPicEmboss(false);
    EXPECT_EQ(image.Picture(), image.resizedBitmap());
}

TEST(TOrImage, NoiseOnAnEnlargedPictureStaysInsideItsLayer)
{
    // The noise layer keeps the source size, 10 by 8, while the shown picture is 300% of it, 30 by
    // 24.
    TOrImage image;
    image.seedNoise(3);
    image.setPictureOriginal(gradient(10, 8));
    image.setPicMonoNoise(300);
    image.SetPicSize(-300, -300, 2, true);
    EXPECT_EQ(image.noiseBitmap().size(), QSize(10, 8));
    EXPECT_EQ(image.Picture().size(), QSize(30, 24));
}

TEST(TOrImage, NewSourceKeepsTheEffectsButNotTheResize)
{
    // Invert carries over to the new source but the -50 resize does not. The 10 by 10 gradient is
    // shown at 10 by 10, and its red of 0 at (0,0) is inverted to 255.
    TOrImage image;
    image.setPictureOriginal(gradient(40, 30));
    image.setPicInvert(true);
    image.SetPicSize(-50, -50, 0, true);
    image.setPictureOriginal(gradient(10, 10));
    EXPECT_EQ(image.Picture().size(), QSize(10, 10));
    EXPECT_EQ(qRed(image.Picture().pixel(0, 0)), 255);
}

TEST(TOrImage, PaintsCentredStretchedAndAfterPaint)
{
    QImage red(10, 10, QImage::Format_RGB888);
    red.fill(Qt::red);
    const struct {
        bool center;
        bool stretch;
        QPoint inside;
        QPoint outside;
    } cases[] = {{false, false, {9, 9}, {10, 10}}, {true, false, {47, 47}, {46, 46}}, {false, true, {104, 104}, {-1, -1}}};
    for (const auto &c : cases) {
        TOrImage image;
        image.setPictureOriginal(red);
        image.setCenter(c.center);
        image.setStretch(c.stretch);
        int afterPaint = 0;
        // OnAfterPaint must fire exactly once per render, while the painter is still active.
        QObject::connect(&image, &TOrImage::OnAfterPaint, [&](TOrImage *, QPainter *painter) {
            ++afterPaint;
            EXPECT_TRUE(painter->isActive());
        });
        QPixmap shot(image.size());
        shot.fill(Qt::white);
        // Without DrawWindowBackground the control's background is not drawn, so the white fill
        // shows wherever the picture is not painted.
        image.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage grabbed = shot.toImage();
        EXPECT_EQ(afterPaint, 1);
        EXPECT_EQ(grabbed.pixel(c.inside), qRgb(255, 0, 0)) << c.center << c.stretch;
        if (c.outside.x() >= 0) {
            EXPECT_EQ(grabbed.pixel(c.outside), qRgb(255, 255, 255)) << c.center << c.stretch;
        }
    }
}

TEST(TOrImage, PublishedPropertiesAreListed)
{
    TOrImage image;
    // Each name must exist in the meta-object so it can be set and read by name. PictureEffects
    // takes free text and returns it unchanged.
    for (const char *name : {"PictureOriginal", "PicBrightness", "PicContrast", "PicGrayScale", "PicLightness",
                             "PicDarkness", "PicSaturation", "PicSplitlight", "PicInvert", "PicColorNoise",
                             "PicMonoNoise", "PicPosterize", "PicSolorize", "PicEmboss", "PicMosaic",
                             "PicSplitBlur", "PicGaussianBlur", "PicAntiAlias", "PicTrace", "PicTile",
                             "PictureEffects", "PicWidth", "PicHeight", "PicStretch", "Center", "Stretch",
                             "Transparent", "IncrementalDisplay", "AutoSize"})
        EXPECT_GE(image.metaObject()->indexOfProperty(name), 0) << name;
    image.setProperty("PictureEffects", QStringLiteral("Яркость=10"));
    EXPECT_EQ(image.PictureEffects(), QStringLiteral("Яркость=10"));
}

TEST(TOrImage, TransparentLeavesOutTheBottomLeftColourAndAutoSizeFollowsThePicture)
{
    // The bottom-left pixel (0,3) is red, so red is left out and the white fill shows at (0,0),
    // while the blue pixel at (2,1) is painted. AutoSize makes the control the picture's 6 by 4.
    QImage picture(6, 4, QImage::Format_RGB888);
    picture.fill(Qt::red);
    picture.setPixel(2, 1, qRgb(0, 0, 255));
    TOrImage image;
    image.setAutoSize(true);
    image.setTransparent(true);
    image.setPictureOriginal(picture);
    EXPECT_EQ(image.size(), QSize(6, 4));
    QPixmap shot(image.size());
    shot.fill(Qt::white);
    image.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage grabbed = shot.toImage();
    EXPECT_EQ(grabbed.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(grabbed.pixel(2, 1), qRgb(0, 0, 255));
}

TEST(TOrImage, MouseInsideFlagFollowsEnterAndLeave)
{
    // One enter event and one leave event, sent directly, must each raise their signal once and
    // set and then clear mouseInside().
    TOrImage image;
    int entered = 0;
    int left = 0;
    QObject::connect(&image, &TOrImage::OnMouseEnter, [&] { ++entered; });
    QObject::connect(&image, &TOrImage::OnMouseExit, [&] { ++left; });
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&image, &enter);
    EXPECT_TRUE(image.mouseInside());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&image, &leave);
    EXPECT_FALSE(image.mouseInside());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

// OnProgress reports the loading of the shown picture: a picture given whole ends its loading at once; a
// picture decoded later starts with its reduced copy and ends when it is decoded. With IncrementalDisplay
// the control is painted at each step.
TEST(TOrImage, OnProgressReportsTheLoadingAndIncrementalDisplayPaintsEachStep)
{
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "incremental" : "not incremental");
        TOrImage image;
        image.setIncrementalDisplay(incremental);
        // Shown and processed first so the control can be painted. With IncrementalDisplay, one
        // paint is expected inside setPictureOriginal, before any event loop runs.
        image.show();
        QApplication::processEvents();
        std::vector<int> steps;
        int paints = 0;
        QObject::connect(&image, &TOrImage::OnProgress, [&](TOrImage *sender, int percent) {
            EXPECT_EQ(sender, &image);
            steps.push_back(percent);
        });
        QObject::connect(&image, &TOrImage::OnAfterPaint, [&](TOrImage *, QPainter *) { ++paints; });
        image.setPictureOriginal(gradient(40, 30));
        EXPECT_EQ(steps, std::vector<int>{100});
        EXPECT_EQ(paints, incremental ? 1 : 0) << "painted before the event loop ran";
        steps.clear();
        image.setStretch(true);
        // The 200 by 150 image is shown first, 400 by 300 is the full size, and the lambda decodes
        // the full picture; progress starts at 0.
        image.setPictureDeferred(gradient(200, 150), QSize(400, 300), [] { return gradient(400, 300); });
        EXPECT_EQ(steps, std::vector<int>{0});
        // Stretching into 300 by 200 needs more than the 200 by 150 copy, so the grab runs the
        // decode. The decode reports 100 and replaces PictureOriginal with the 400 by 300 picture.
        image.resize(300, 200);
        (void)image.grab(); // a paint larger than the reduced copy decodes the picture
        EXPECT_EQ(steps, (std::vector<int>{0, 100}));
        EXPECT_EQ(image.PictureOriginal().size(), QSize(400, 300));
    }
}
