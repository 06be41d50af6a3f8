/*
 * Checks the image effects in two ways: against a reference restatement of the per-pixel formulas,
 * and against values checked by hand. The pixel-effect test compares every pixel with
 * referencePixel, which redoes the formulas in 64-bit arithmetic. The area-effect and resize tests
 * build small grey pictures with greyPicture and read them back with greyValues. Noise layers,
 * tiling, resize sizes and toRgb24 are checked by exact values or by properties. Every random test
 * uses a fixed seed, so a failure repeats on every run.
 */
#include "cards/pictures/orimageeffects.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdint>
#include <vector>

using namespace OrImageEffects;

namespace {

// Builds an RGB888 picture with r = g = b = values[y * width + x], so values must hold at least
// width * height entries in row-major order.
QImage greyPicture(int width, int height, const std::vector<int> &values)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = values[size_t(y * width + x)];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// Reads back in the same row-major order. It reads red only, which is enough because every picture
// checked this way is grey.
std::vector<int> greyValues(const QImage &image)
{
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(qRed(image.pixel(x, y)));
    return values;
}

// Works in 64 bits, so sums with parameters near 2147483647 cannot overflow before they are
// clamped.
int64_t refClamp(int64_t v)
{
    return std::clamp<int64_t>(v, 0, 255);
}

// The per-pixel formulas, written out one after the other for one pixel.
QRgb referencePixel(QRgb pixel, QRgb noise, const PixelParams &p)
{
    // The steps run in a fixed order: posterize or solorize, then the per-channel terms, then grey
    // or saturation, then invert.
    int64_t ch[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int64_t n[3] = {qRed(noise), qGreen(noise), qBlue(noise)};
    // Posterize takes priority over solorize when both are set. Each channel goes to the nearest
    // multiple, and nearbyint breaks ties to even under the default rounding: with posterize 50,
    // 130 gives 2.6, then 3, then 150; 125 gives 2.5, then 2, then 100.
    if (p.posterize > 0) {
        for (auto &c : ch)
            c = int64_t(std::nearbyint(double(c) / p.posterize)) * p.posterize;
    } else if (p.solorize > 0 && (ch[0] + ch[1] + ch[2]) / 3 > 255 - p.solorize) {
        for (auto &c : ch)
            c = 255 - c;
    }
    for (int i = 0; i < 3; ++i) {
        int64_t contrast = 0;
        if (p.contrast != 0) {
            // Contrast pushes a channel away from the middle. With contrast 255, a channel of 200
            // gains 73 and a channel of 50 loses 77; 127 gains nothing and 128 gains 1.
            contrast = int64_t(p.contrast) * std::abs(127 - ch[i]) / 255;
            if (ch[i] < 128)
                contrast = -contrast;
        }
        // Lightness scales with the distance to white and darkness with the distance from black,
        // and both divisions truncate toward zero. Example: lightness 100 on a channel of 55 adds
        // 100 * 200 / 255 = 78.
        const int64_t light = int64_t(p.lightness) * (255 - ch[i]) / 255;
        const int64_t dark = -(ch[i] * p.darkness) / 255;
        // All the terms are summed first and clamped once, so a large negative term can cancel a
        // large positive one.
        ch[i] = refClamp(ch[i] + n[i] + contrast + light + dark + p.brightness);
        // Each pass maps the channel through a quarter sine curve. 0 and 255 stay fixed while
        // middle values brighten: 128 becomes about 181.
        for (int k = 0; k < p.splitlight; ++k)
            ch[i] = int64_t(std::nearbyint(std::sin(double(ch[i]) / 255 * M_PI / 2) * 255));
    }
    if (p.grayScale) {
        // The weights sum to 1, so the rounded grey value stays within 0..255 without a clamp.
        const auto g = int64_t(std::nearbyint(double(ch[0]) * 0.3 + double(ch[1]) * 0.59 + double(ch[2]) * 0.11));
        ch[0] = ch[1] = ch[2] = g;
    } else if (p.saturation != 0) {
        // a is the truncated mean. Each channel's distance from it is scaled by (saturation + 255)
        // / 255: saturation -255 collapses every channel to the mean, and 255 doubles the
        // distances before the clamp.
        const int64_t a = (ch[0] + ch[1] + ch[2]) / 3;
        for (auto &c : ch)
            c = refClamp((c - a) * (int64_t(p.saturation) + 255) / 255 + a);
    }
    // Invert runs last, so it also flips grey and saturated results.
    if (p.invert)
        for (auto &c : ch)
            c = 255 - c;
    return qRgb(int(ch[0]), int(ch[1]), int(ch[2]));
}

} // namespace

// 400 rounds on 9x7 pictures, each with a fresh set of parameters.
TEST(PixelEffects, MatchTheFormulasOnRandomPixelsAndValues)
{
    QRandomGenerator random(28);
    // These values sit at and beyond the parameter limits, to test clamping and 64-bit overflow.
    const int extremes[] = {0, 1, -1, 255, -255, 2147483647, -2147483647, 5000, -2550};
    // One draw in four takes an extreme clamped into [low, high]; the rest are uniform in that
    // range. The qint64 bounds keep high + 1 from overflowing when high is 2147483647.
    const auto pick = [&](int low, int high) {
        if (random.bounded(4) == 0) {
            const int v = extremes[random.bounded(int(std::size(extremes)))];
            return std::clamp(v, low, high);
        }
        return int(random.bounded(qint64(low), qint64(high) + 1));
    };
    for (int round = 0; round < 400; ++round) {
        QImage base(9, 7, QImage::Format_RGB888);
        QImage noise(9, 7, QImage::Format_RGB888);
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x) {
                // The OR with 0xff000000 makes every random pixel opaque.
                base.setPixel(x, y, random.generate() | 0xff000000u);
                // About one noise pixel in three is non-zero, so both noisy and quiet pixels are
                // covered.
                noise.setPixel(x, y, random.bounded(3) == 0 ? random.generate() | 0xff000000u : qRgb(0, 0, 0));
            }
        PixelParams p;
        p.brightness = pick(-255, 255);
        p.contrast = pick(-255, 2147483647);
        p.lightness = pick(-2147483647, 255);
        p.darkness = pick(-2147483647, 255);
        p.saturation = pick(-255, 2147483647);
        // splitlight ends up in 0..3, which keeps the number of sine passes small.
        p.splitlight = pick(0, 10) % 4;
        p.grayScale = random.bounded(3) == 0;
        p.invert = random.bounded(2) == 0;
        // Only one of posterize and solorize is set in each round.
        if (random.bounded(2) == 0)
            p.posterize = pick(0, 600);
        else
            p.solorize = pick(0, 255);
        const bool withNoise = random.bounded(2) == 0;
        QImage shown;
        // A null noise image means no noise, which the reference models as black noise.
        applyPixelEffects(base, withNoise ? noise : QImage(), p, shown);
        ASSERT_EQ(shown.size(), base.size());
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y),
                          referencePixel(base.pixel(x, y), withNoise ? noise.pixel(x, y) : qRgb(0, 0, 0), p))
                    << "round " << round << " pixel " << x << "," << y;
    }
}

// Each single-channel pixel of 100 shows that red carries 0.3, green 0.59 and blue 0.11.
TEST(PixelEffects, GreyWeightsGoToTheNamedChannels)
{
    QImage base(3, 1, QImage::Format_RGB888);
    base.setPixel(0, 0, qRgb(100, 0, 0));
    base.setPixel(1, 0, qRgb(0, 100, 0));
    base.setPixel(2, 0, qRgb(0, 0, 100));
    PixelParams p;
    p.grayScale = true;
    QImage shown;
    applyPixelEffects(base, QImage(), p, shown);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(30, 30, 30));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(59, 59, 59));
    EXPECT_EQ(shown.pixel(2, 0), qRgb(11, 11, 11));
}

// With default parameters and a black base, the output equals the noise sample at (x % 2, y % 2),
// which proves the noise repeats in tiles.
TEST(PixelEffects, NoiseSmallerThanThePictureRepeatsOverIt)
{
    QImage base(6, 4, QImage::Format_RGB888);
    base.fill(Qt::black);
    QImage noise(2, 2, QImage::Format_RGB888);
    noise.setPixel(0, 0, qRgb(1, 2, 3));
    noise.setPixel(1, 0, qRgb(4, 5, 6));
    noise.setPixel(0, 1, qRgb(7, 8, 9));
    noise.setPixel(1, 1, qRgb(10, 11, 12));
    QImage shown;
    applyPixelEffects(base, noise, PixelParams(), shown);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(shown.pixel(x, y), noise.pixel(x % 2, y % 2));
}

TEST(NoiseLayer, DrawsAreShiftedByHalfAndLimited)
{
    QRandomGenerator random(5);
    // Both layers draw from the same generator, so the mono layer uses the draws that follow the
    // colour one.
    const QImage colour = noiseLayer(QSize(50, 40), 100, false, random);
    const QImage mono = noiseLayer(QSize(50, 40), 100, true, random);
    int zeros = 0;
    int highest = 0;
    bool channelsDiffer = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const QRgb c = colour.pixel(x, y);
            const QRgb m = mono.pixel(x, y);
            zeros += qRed(c) == 0;
            highest = std::max(highest, qRed(c));
            channelsDiffer |= qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
            // The mono layer must be grey at every pixel, while the colour layer must differ
            // somewhere.
            ASSERT_TRUE(qRed(m) == qGreen(m) && qGreen(m) == qBlue(m));
        }
    EXPECT_GT(zeros, 900);   // about half of the draws are negative and become 0
    EXPECT_LE(highest, 49);  // Random(100) - 50 is at most 49
    EXPECT_TRUE(channelsDiffer);
    // An amount of 0 gives a null image rather than a black one.
    EXPECT_TRUE(noiseLayer(QSize(5, 5), 0, false, random).isNull());
}

TEST(AreaEffects, HandCheckedResults)
{
    struct Case {
        const char *name;
        int width;
        int height;
        std::vector<int> input;
        std::function<void(QImage &)> effect;
        std::vector<int> expected;
    };
    // Grey values checked by hand. In the antialias case the centre becomes (40 + 80 + 120 + 160)
    // / 4 = 100, the mean of its four neighbours, and the border pixels keep their values. In the
    // mosaic case each 2x2 block takes its top-left value, and the blocks cut short by the edge
    // keep 3, 7 and 9.
    const Case cases[] = {
        {"splitblur 1 on a row", 4, 1, {0, 40, 80, 120}, [](QImage &i) { splitBlur(i, 1); }, {20, 50, 85, 67}},
        {"splitblur past both edges", 2, 2, {0, 100, 200, 40}, [](QImage &i) { splitBlur(i, 255); },
         {85, 70, 120, 40}},
        {"gaussian blur 0 is one splitblur 3", 4, 1, {0, 40, 80, 120}, [](QImage &i) { gaussianBlur(i, 0); },
         {60, 80, 80, 70}},
        {"antialias keeps the border", 3, 3, {0, 40, 0, 80, 200, 120, 0, 160, 0},
         [](QImage &i) { antiAlias(i, 1); }, {0, 40, 0, 80, 100, 120, 0, 160, 0}},
        {"antialias on one pixel", 1, 1, {77}, [](QImage &i) { antiAlias(i, 5); }, {77}},
        {"mosaic 2 cuts the edge blocks", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, [](QImage &i) { mosaic(i, 2); },
         {1, 1, 3, 1, 1, 3, 7, 7, 9}},
        {"emboss", 5, 2, {100, 100, 100, 100, 100, 0, 50, 100, 150, 200},
         [](QImage &i) { emboss(i); }, {102, 77, 127, 102, 77, 76, 114, 114, 151, 189}},
    };
    for (const Case &c : cases) {
        QImage image = greyPicture(c.width, c.height, c.input);
        c.effect(image);
        EXPECT_EQ(greyValues(image), c.expected) << c.name;
    }
}

// Only the pixel to the left of the red one turns black; the red pixel and every white one stay as
// they were.
TEST(AreaEffects, TraceBlackensTheFirstEdgePixel)
{
    QImage image(4, 2, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setPixel(2, 0, qRgb(255, 0, 0));
    trace(image, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb expected = x == 1 && y == 0 ? qRgb(0, 0, 0) : x == 2 && y == 0 ? qRgb(255, 0, 0)
                                                                                       : qRgb(255, 255, 255);
            EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
}

// The picture is a gradient, so each tile pixel can be told apart from the others.
TEST(AreaEffects, TileGivesTenPixelTilesAndCorrectsTheCount)
{
    QImage image(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            image.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, 40));
    QImage tiled = image;
    // A count of 50 returns 30 and gives 10x10 tiles, each a smooth resize of the whole picture
    // repeated at (x % 10, y % 10).
    EXPECT_EQ(tile(tiled, 50), 30);
    const QImage small = smoothResizeBitmap(image, 10, 10);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(tiled.pixel(x, y), small.pixel(x % 10, y % 10)) << x << "," << y;
    QImage two = image;
    // With count 2 the tiles are 150x100, so (150, 100) starts a tile and repeats the origin.
    EXPECT_EQ(tile(two, 2), 2);
    EXPECT_EQ(two.pixel(150, 100), two.pixel(0, 0));
}

TEST(SmoothResize, FixedPointWeights)
{
    QImage row(2, 1, QImage::Format_RGB888);
    row.setPixel(0, 0, qRgb(0, 0, 0));
    row.setPixel(1, 0, qRgb(255, 255, 255));
    // Widening 0..255 to four pixels truncates quarter steps: 63.75 becomes 63, 127.5 becomes 127
    // and 191.25 becomes 191. The vertical case gives the same values.
    EXPECT_EQ(greyValues(smoothResizeBitmap(row, 4, 1)), (std::vector<int>{0, 63, 127, 191}));
    EXPECT_EQ(greyValues(smoothResizeBitmap(greyPicture(1, 2, {0, 255}), 1, 4)),
              (std::vector<int>{0, 63, 127, 191}));
    // Both directions at once: the four weights share 0x8000.
    const QImage square = greyPicture(2, 2, {0, 100, 200, 40});
    // A same-size resize is not the identity: (1,0) = (0 + 100) / 2, (0,1) = (0 + 200) / 2, and
    // (1,1) = 340 / 4 = 85.
    EXPECT_EQ(greyValues(smoothResizeBitmap(square, 2, 2)), (std::vector<int>{0, 50, 100, 85}));
    // A single pixel spreads unchanged to every output pixel.
    EXPECT_EQ(greyValues(smoothResizeBitmap(greyPicture(1, 1, {9}), 3, 2)), (std::vector<int>(6, 9)));
}

TEST(ResizeBitmap, Sizes)
{
    QImage source(40, 30, QImage::Format_RGB888);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, qRgb(x * 6, y * 8, 99));
    const struct {
        int width, height, filter;
        bool stretch;
        QSize expected;
    } cases[] = {
        {0, 0, 0, true, {40, 30}},      {-100, -100, 6, true, {40, 30}}, {-50, -50, 0, true, {20, 15}},
        {-50, -50, 6, true, {20, 15}},  {-200, 0, 1, true, {80, 30}},    {80, 60, 0, true, {80, 60}},
        {10, 12, 0, false, {10, 12}},   {60, 40, 3, false, {60, 40}},    {-1, -1, 0, true, {1, 1}},
    };
    for (const auto &c : cases) {
        const QImage result = resizeBitmap(source, c.width, c.height, c.filter, c.stretch);
        EXPECT_EQ(result.size(), c.expected) << c.width << "x" << c.height;
        // Every result is RGB888, whatever the filter.
        EXPECT_EQ(result.format(), QImage::Format_RGB888);
    }
    const QImage cropped = resizeBitmap(source, 10, 12, 0, false);
    EXPECT_EQ(cropped.pixel(9, 11), source.pixel(9, 11));
    const QImage padded = resizeBitmap(source, 60, 40, 6, false);
    EXPECT_EQ(padded.pixel(39, 29), source.pixel(39, 29));
    // Padding outside the source is black, while the source pixels keep their places.
    EXPECT_EQ(padded.pixel(40, 0), qRgb(0, 0, 0));
    EXPECT_EQ(padded.pixel(0, 30), qRgb(0, 0, 0));
    // A size of 0x0 returns a picture equal to the source.
    EXPECT_EQ(resizeBitmap(source, 0, 0, 0, true), source);
}

TEST(ToRgb24, OtherFormatsAreDrawnOntoA24BitPicture)
{
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 255));
    argb.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage result = toRgb24(argb);
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_EQ(result.pixel(1, 1), qRgb(10, 20, 30));
    // The transparent pixel comes out white, which shows the picture is drawn over a white
    // background.
    EXPECT_EQ(result.pixel(0, 0), qRgb(255, 255, 255));
    // A null image stays null.
    EXPECT_TRUE(toRgb24(QImage()).isNull());
}
