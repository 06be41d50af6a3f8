/*
 * Resamples pictures as 24-bit RGB in two separable passes. For each axis, resamplerContributions
 * precomputes normalised source taps for every destination index from the chosen kernel.
 * resampleImage then weights whole source rows with the vertical taps and filters that summed row
 * with the horizontal taps. The tap tables are built once and only read by the worker threads,
 * each of which owns its row buffer and writes its own destination rows.
 */
#include "resampler.h"

#include "platform/core/parallelparts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double resamplerPi = 3.14159265358979323846;

// Normalised sinc, sin(pi x)/(pi x); the value 1 at zero avoids dividing by zero.
double resamplerSinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= resamplerPi;
    return std::sin(x) / x;
}

// Source taps and weights of one destination index along one axis.
struct ResamplerTaps {
    // Flat layout: the taps of destination i are index/weight[first[i]] up to first[i] + count[i].
    std::vector<int> first;     // first tap of each destination index into index/weight
    std::vector<int> count;
    std::vector<int> index;
    std::vector<float> weight;
};

ResamplerTaps resamplerContributions(int sourceSize, int targetSize, TResampleFilter filter)
{
    ResamplerTaps taps;
    taps.first.resize(size_t(targetSize));
    taps.count.resize(size_t(targetSize));
    const double scale = double(targetSize) / double(sourceSize);
    const double radius = resampleFilterRadius(filter);
    // Shrinking widens the kernel so that every source pixel contributes.
    const double filterScale = scale < 1.0 ? scale : 1.0;
    const double width = radius / filterScale;
    std::vector<double> weights;
    std::vector<int> indexes;
    for (int i = 0; i < targetSize; ++i) {
        // Example: shrinking 100 to 50 with Triangle gives scale 0.5 and width 2; for i = 0 the
        // centre is 0.5, so j runs from -1 to 2. Kernel arguments 0.75, 0.25, -0.25 and -0.75 give
        // weights 0.25, 0.75, 0.75 and 0.25, which normalise to 0.125, 0.375, 0.375 and 0.125.
        const double center = (i + 0.5) / scale - 0.5;
        const int left = int(std::ceil(center - width));
        const int right = int(std::floor(center + width));
        weights.clear();
        indexes.clear();
        double sum = 0.0;
        for (int j = left; j <= right; ++j) {
            const double w = resampleFilterValue(filter, (center - j) * filterScale);
            // Zero weights at the support's edge are dropped so they take no tap.
            if (w == 0.0)
                continue;
            weights.push_back(w);
            // Clamping repeats the edge pixel, so one source index can appear in several taps.
            indexes.push_back(std::clamp(j, 0, sourceSize - 1));
            sum += w;
        }
        // When every tap is zero or the weights cancel to a zero sum, the nearest source pixel is
        // taken alone with weight 1.
        if (weights.empty() || sum == 0.0) {
            weights.assign(1, 1.0);
            indexes.assign(1, std::clamp(int(std::lround(center)), 0, sourceSize - 1));
            sum = 1.0;
        }
        taps.first[size_t(i)] = int(taps.index.size());
        taps.count[size_t(i)] = int(weights.size());
        for (size_t k = 0; k < weights.size(); ++k) {
            taps.index.push_back(indexes[k]);
            // Dividing by the sum makes each destination's weights add up to 1.
            taps.weight.push_back(float(weights[k] / sum));
        }
    }
    return taps;
}

} // namespace

double resampleFilterRadius(TResampleFilter filter)
{
    switch (filter) {
    case TResampleFilter::Box: return 0.5;
    case TResampleFilter::Triangle: return 1.0;
    case TResampleFilter::Hermite: return 1.0;
    case TResampleFilter::Bell: return 1.5;
    case TResampleFilter::Spline: return 2.0;
    case TResampleFilter::Lanczos3: return 3.0;
    case TResampleFilter::Mitchell: return 2.0;
    }
    // Reached only for a value outside the enumerators.
    return 1.0;
}

double resampleFilterValue(TResampleFilter filter, double x)
{
    const double a = std::abs(x);
    switch (filter) {
    case TResampleFilter::Box:
        // The half-open interval lets a sample exactly halfway between two pixels count for one of
        // them only.
        return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
    case TResampleFilter::Triangle:
        return a < 1.0 ? 1.0 - a : 0.0;
    case TResampleFilter::Hermite:
        return a < 1.0 ? (2.0 * a - 3.0) * a * a + 1.0 : 0.0;
    case TResampleFilter::Bell:
        if (a < 0.5)
            return 0.75 - a * a;
        if (a < 1.5)
            return 0.5 * (a - 1.5) * (a - 1.5);
        return 0.0;
    case TResampleFilter::Spline:
        if (a < 1.0)
            return 0.5 * a * a * a - a * a + 2.0 / 3.0;
        if (a < 2.0)
            return (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0;
        return 0.0;
    case TResampleFilter::Lanczos3:
        return a < 3.0 ? resamplerSinc(x) * resamplerSinc(x / 3.0) : 0.0;
    case TResampleFilter::Mitchell: {
        // Mitchell-Netravali cubic with B = C = 1/3.
        constexpr double b = 1.0 / 3.0;
        constexpr double c = 1.0 / 3.0;
        if (a < 1.0)
            return ((12.0 - 9.0 * b - 6.0 * c) * a * a * a + (-18.0 + 12.0 * b + 6.0 * c) * a * a
                    + (6.0 - 2.0 * b)) / 6.0;
        if (a < 2.0)
            return ((-b - 6.0 * c) * a * a * a + (6.0 * b + 30.0 * c) * a * a + (-12.0 * b - 48.0 * c) * a
                    + (8.0 * b + 24.0 * c)) / 6.0;
        return 0.0;
    }
    }
    return 0.0;
}

QImage resampleImage(const QImage &source, int width, int height, TResampleFilter filter)
{
    if (source.isNull() || width < 1 || height < 1)
        return {};
    // Conversion drops any alpha; three bytes per pixel make rowValues the channel count of one
    // row.
    const QImage src = source.format() == QImage::Format_RGB888
                           ? source
                           : source.convertToFormat(QImage::Format_RGB888);
    const int sw = src.width();
    const int sh = src.height();
    const int rowValues = sw * 3;

    // Each destination row is first summed from whole source rows (vertical weights; the compiler
    // vectorises this), then resampled along the row into the destination. Every thread keeps one
    // row of sums, so no intermediate picture is needed.
    const ResamplerTaps vertical = resamplerContributions(sh, height, filter);
    const ResamplerTaps horizontal = resamplerContributions(sw, width, filter);
    QImage target(width, height, QImage::Format_RGB888);
    // Row addresses are taken once here: scanLine() on the threads would detach concurrently.
    uchar *targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    qv::parallelRows(height, [&](int from, int to) {
        // One float sum row per thread, cleared and reused for every row of its range.
        std::vector<float> row(static_cast<size_t>(rowValues));
        for (int y = from; y < to; ++y) {
            std::fill(row.begin(), row.end(), 0.0f);
            float *acc = row.data();
            const int firstRow = vertical.first[size_t(y)];
            for (int k = 0; k < vertical.count[size_t(y)]; ++k) {
                const uchar *line = src.constScanLine(vertical.index[size_t(firstRow + k)]);
                const float w = vertical.weight[size_t(firstRow + k)];
                for (int i = 0; i < rowValues; ++i)
                    acc[i] += w * float(line[i]);
            }
            uchar *out = targetBits + y * targetStride;
            for (int x = 0; x < width; ++x) {
                float r = 0.0f;
                float g = 0.0f;
                float b = 0.0f;
                const int first = horizontal.first[size_t(x)];
                for (int k = 0; k < horizontal.count[size_t(x)]; ++k) {
                    const float *p = acc + horizontal.index[size_t(first + k)] * 3;
                    const float w = horizontal.weight[size_t(first + k)];
                    r += w * p[0];
                    g += w * p[1];
                    b += w * p[2];
                }
                // Negative kernel lobes (Lanczos3, Mitchell) can push sums below 0 or above 255,
                // hence the clamp after rounding.
                out[x * 3] = uchar(std::clamp(std::lround(r), 0L, 255L));
                out[x * 3 + 1] = uchar(std::clamp(std::lround(g), 0L, 255L));
                out[x * 3 + 2] = uchar(std::clamp(std::lround(b), 0L, 255L));
            }
        }
    });
    return target;
}
