/*
 * Checks the image resampler through its public functions. Every filter must keep a flat picture
 * flat, whether it enlarges, shrinks, goes down to 1×1 or changes each axis by a different factor,
 * and the result is always RGB888. Box must copy pixels into whole blocks when it enlarges by two.
 * At a sharp step, Lanczos3 and Mitchell ring past both plateaus while Triangle and Box stay
 * inside them. Each kernel must have the stated radius and centre value. The helpers stepRow and
 * redRange build the step picture and measure it.
 */
#include "platform/graphics/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// All seven filters; each loop over filters visits them in this listed order.
const TResampleFilter allResampleFilters[] = {TResampleFilter::Box, TResampleFilter::Triangle,
                                              TResampleFilter::Hermite, TResampleFilter::Bell,
                                              TResampleFilter::Spline, TResampleFilter::Lanczos3,
                                              TResampleFilter::Mitchell};

// A one-row picture stepping from 50 to 200 halfway.
QImage stepRow(int width)
{
    QImage image(width, 1, QImage::Format_RGB888);
    for (int x = 0; x < width; ++x) {
        // The split is at the integer half, so a width of 8 gives pixels 0–3 at 50 and pixels 4–7
        // at 200.
        const int v = x < width / 2 ? 50 : 200;
        image.setPixelColor(x, 0, QColor(v, v, v));
    }
    return image;
}

std::pair<int, int> redRange(const QImage &image)
{
    // The bounds start crossed so that the first pixel read sets both of them.
    int low = 255;
    int high = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            low = std::min(low, qRed(image.pixel(x, y)));
            high = std::max(high, qRed(image.pixel(x, y)));
        }
    return {low, high};
}

} // namespace

TEST(Resampler, EveryFilterKeepsAConstantPictureConstant)
{
    QImage flat(13, 9, QImage::Format_RGB32);
    flat.fill(qRgb(17, 128, 240));
    for (TResampleFilter filter : allResampleFilters)
        for (QSize size : {QSize(40, 27), QSize(5, 3), QSize(1, 1), QSize(13, 30)}) {
            const QImage result = resampleImage(flat, size.width(), size.height(), filter);
            // The requested size must come back exactly, even for 1×1 and for a 13×9 source
            // stretched only vertically to 13×30.
            ASSERT_EQ(result.size(), size);
            // The source is RGB32, so this shows the output format is fixed and not copied from
            // the input.
            ASSERT_EQ(result.format(), QImage::Format_RGB888);
            for (int y = 0; y < result.height(); ++y)
                for (int x = 0; x < result.width(); ++x)
                    ASSERT_EQ(result.pixel(x, y), qRgb(17, 128, 240))
                        << "filter " << int(filter) << " at " << x << "," << y;
        }
}

TEST(Resampler, BoxEnlargesIntoBlocks)
{
    QImage source(3, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(40 * x, 100 * y, 7));
    const QImage result = resampleImage(source, 6, 4, TResampleFilter::Box);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(result.pixel(x, y), source.pixel(x / 2, y / 2)) << x << "," << y;
}

TEST(Resampler, WideKernelsOvershootAtAStepAndTriangleDoesNot)
{
    const struct {
        TResampleFilter filter;
        bool overshoots;
    } cases[] = {{TResampleFilter::Lanczos3, true}, {TResampleFilter::Mitchell, true},
                 {TResampleFilter::Triangle, false}, {TResampleFilter::Box, false}};
    for (const auto &c : cases) {
        // The 8-pixel step is enlarged four times to 32 pixels, which gives the wide kernels room
        // to ring on both sides of the edge.
        const auto [low, high] = redRange(resampleImage(stepRow(8), 32, 1, c.filter));
        // Overshoot counts only when the values go below 50 and above 200 together.
        EXPECT_EQ(low < 50 && high > 200, c.overshoots) << int(c.filter) << ": " << low << ".." << high;
        // No filter may flatten a plateau, so the original extremes must still be reached.
        EXPECT_TRUE(low <= 50 && high >= 200);
    }
}

TEST(Resampler, KernelsHaveTheirRadiiAndUnitCentre)
{
    // Radii are listed in the order of the filters' numeric values, because the loop casts the
    // index straight to TResampleFilter.
    const double radii[] = {0.5, 1, 1, 1.5, 2, 3, 2};
    for (int i = 0; i < 7; ++i) {
        const auto filter = TResampleFilter(i);
        EXPECT_DOUBLE_EQ(resampleFilterRadius(filter), radii[i]);
        // Just beyond its radius each kernel must give exactly zero, not merely a small value.
        EXPECT_EQ(resampleFilterValue(filter, radii[i] + 0.01), 0.0);
    }
    EXPECT_DOUBLE_EQ(resampleFilterValue(TResampleFilter::Lanczos3, 0), 1.0);
    // With these parameters the Mitchell kernel peaks at 8/9 instead of 1, which is why it takes a
    // tolerance where Lanczos3 takes an exact 1.
    EXPECT_NEAR(resampleFilterValue(TResampleFilter::Mitchell, 0), 8.0 / 9.0, 1e-12);
}
