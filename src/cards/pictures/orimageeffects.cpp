/*
 * Implements the transforms declared for TOrImage on pictures with three bytes per pixel in R, G,
 * B order. toRgb24 brings any input to that layout, and the resize functions produce a new picture
 * from it. applyPixelEffects folds posterize or solorize, contrast, lightness, darkness,
 * brightness, noise and split light into lookup tables built once per call, then runs the rows in
 * parallel through qv::parallelRows. The area effects change the picture in place row by row, so
 * later rows read values earlier rows already changed. They index pixels as x * 3 and expect an
 * RGB888 picture.
 */
#include "cards/pictures/orimageeffects.h"

#include "platform/core/parallelparts.h"
#include "platform/graphics/resampler.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace OrImageEffects {

namespace {

// Used only by the split-light table, which maps a channel onto a quarter sine wave.
constexpr double effectsPi = 3.14159265358979323846;

// Noise offsets below 0 become 0 and those above 255 become 255.
uchar effectsClampByte(int64_t value)
{
    return uchar(std::clamp<int64_t>(value, 0, 255));
}

} // namespace

QImage toRgb24(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // Already in the target layout, so it is returned without conversion.
    if (picture.format() == QImage::Format_RGB888)
        return picture;
    // An opaque picture converts directly (much faster than drawing it).
    if (!picture.hasAlphaChannel()) {
        QImage converted = picture.convertToFormat(QImage::Format_RGB888);
        if (!converted.isNull())
            return converted;
    }
    // A picture with alpha is drawn over white, so transparent parts come out white. If the
    // painter cannot begin, the white picture is returned.
    QImage result(picture.size(), QImage::Format_RGB888);
    result.fill(Qt::white);
    QPainter painter;
    if (painter.begin(&result)) {
        painter.drawImage(0, 0, picture);
        painter.end();
    }
    return result;
}

int requestedExtent(int requested, int sourceExtent)
{
    // The product is taken in 64 bits. Example: -50 on a 300-pixel source gives -(-50 * 300) / 100
    // = 150. The clamp turns a result of 0 (such as -1 percent of 50 pixels) into 1 and caps huge
    // requests at 2^30.
    int64_t extent = requested;
    if (requested == 0)
        extent = sourceExtent;
    else if (requested < 0)
        extent = -(int64_t(requested) * sourceExtent) / 100;
    return int(std::clamp<int64_t>(extent, 1, 1 << 30));
}

QImage resizeBitmap(const QImage &source, int width, int height, int filter, bool stretch)
{
    if (source.isNull())
        return {};
    const QImage src = toRgb24(source);
    const int targetWidth = requestedExtent(width, src.width());
    const int targetHeight = requestedExtent(height, src.height());
    // copy() gives the result pixel data of its own even when src shares the caller's.
    if (targetWidth == src.width() && targetHeight == src.height())
        return src.copy();
    // Filters 1..7 map to TResampleFilter 0..6. Any other filter with stretch falls to the
    // unfiltered scale below.
    if (filter >= 1 && filter <= 7 && stretch)
        return resampleImage(src, targetWidth, targetHeight, TResampleFilter(filter - 1));
    if (stretch)
        return src.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB888);
    // Only the overlap is copied. Example: a 100 x 50 source into 80 x 60 copies 50 rows of 240
    // bytes and leaves the rest black.
    QImage target(targetWidth, targetHeight, QImage::Format_RGB888);
    target.fill(Qt::black);
    const int rows = std::min(targetHeight, src.height());
    const size_t bytes = size_t(std::min(targetWidth, src.width())) * 3;
    for (int y = 0; y < rows; ++y)
        std::copy_n(src.constScanLine(y), bytes, target.scanLine(y));
    return target;
}

QImage smoothResizeBitmap(const QImage &source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1)
        return {};
    const QImage src = toRgb24(source);
    const int sw = src.width();
    const int sh = src.height();
    // The step is (sw - 1) / width in units of 1/32768, so every sample lies before the last
    // source column and x0 + 1 stays inside. Example: sw 3, width 4 gives steps of 0.5 and samples
    // at 0, 0.5, 1, 1.5.
    const int64_t stepX = (int64_t(sw - 1) << 15) / width;
    const int64_t stepY = (int64_t(sh - 1) << 15) / height;
    QImage target(width, height, QImage::Format_RGB888);
    for (int j = 0; j < height; ++j) {
        const int64_t sy = j * stepY;
        const int y0 = int(sy >> 15);
        // A one-row source has no row below, so it blends the row with itself.
        const int y1 = sh == 1 ? y0 : y0 + 1;
        const int64_t fy = sy & 0x7FFF;
        const uchar *top = src.constScanLine(y0);
        const uchar *bottom = src.constScanLine(y1);
        uchar *out = target.scanLine(j);
        for (int i = 0; i < width; ++i) {
            const int64_t sx = i * stepX;
            const int x0 = int(sx >> 15);
            const int x1 = sw == 1 ? x0 : x0 + 1;
            const int64_t fx = sx & 0x7FFF;
            // The four weights sum to 0x8000: the top pair to 0x8000 - fy and the bottom pair to
            // fy. So sum >> 15 never passes 255.
            const int64_t wTopRight = ((0x8000 - fy) * fx) >> 15;
            const int64_t wTopLeft = 0x8000 - fy - wTopRight;
            const int64_t wBottomRight = (fy * fx) >> 15;
            const int64_t wBottomLeft = fy - wBottomRight;
            for (int c = 0; c < 3; ++c) {
                const int64_t sum = top[x0 * 3 + c] * wTopLeft + top[x1 * 3 + c] * wTopRight
                                    + bottom[x0 * 3 + c] * wBottomLeft + bottom[x1 * 3 + c] * wBottomRight;
                out[i * 3 + c] = uchar(sum >> 15);
            }
        }
    }
    return target;
}

QImage noiseLayer(QSize size, int value, bool mono, QRandomGenerator &random)
{
    if (value <= 0 || size.isEmpty())
        return {};
    QImage layer(size, QImage::Format_RGB888);
    const auto draw = [&] {
        // Draws 0..value-1 and subtracts value / 2. Example: value 10 gives -5..4, which the clamp
        // makes 0..4.
        const int64_t v = int64_t(random.bounded(quint32(value))) - value / 2;
        return effectsClampByte(v);
    };
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = layer.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // Mono uses one draw for all three channels; colour uses three. Draws are taken in row
            // order, so the same generator state gives the same layer.
            if (mono) {
                const uchar v = draw();
                line[x * 3] = line[x * 3 + 1] = line[x * 3 + 2] = v;
            } else {
                for (int c = 0; c < 3; ++c)
                    line[x * 3 + c] = draw();
            }
        }
    }
    return layer;
}

void applyPixelEffects(const QImage &base, const QImage &noise, const PixelParams &params, QImage &target)
{
    if (base.isNull()) {
        target = QImage();
        return;
    }
    const QImage src = toRgb24(base);
    // No effect and no noise: the picture is shown as it is (no pass over its pixels).
    if (noise.isNull() && params.brightness == 0 && params.contrast == 0 && !params.grayScale && params.lightness == 0
        && params.darkness == 0 && params.saturation == 0 && params.splitlight == 0 && !params.invert
        && params.posterize == 0 && params.solorize == 0) {
        // Target shares src's pixels here instead of getting a pass over them.
        target = src;
        return;
    }
    // An existing target of the right size and format is reused. The row pass below writes every
    // byte, so its old content does not matter.
    if (target.size() != src.size() || target.format() != QImage::Format_RGB888)
        target = QImage(src.size(), QImage::Format_RGB888);

    // Posterizing can lift a channel up to 510 before the terms below are added.
    constexpr int levels = 511;
    // Rounds each value to the nearest multiple of posterize. Example: posterize 100 maps 180 to
    // 200. nearbyint in the default rounding mode sends 150 to 200 and 50 to 0.
    std::array<int, 256> posterized{};
    for (int v = 0; v < 256; ++v)
        posterized[size_t(v)] = params.posterize > 0
                                    ? int(std::nearbyint(double(v) / params.posterize) * params.posterize)
                                    : v;
    // Channel plus the contrast, lightness, darkness and brightness terms, in 64 bits and limited to
    // -256..256: the noise offset (0..255) added later cannot then bring an out-of-range value back.
    std::array<int, levels> linear{};
    for (int v = 0; v < levels; ++v) {
        const int64_t ch = v;
        int64_t c = 0;
        if (params.contrast != 0) {
            // Pushes a channel away from the middle. Example: contrast 100 on 227 adds 100 * 100 /
            // 255 = 39, and on 27 subtracts 39.
            c = int64_t(params.contrast) * std::abs(127 - ch) / 255;
            if (ch < 128)
                c = -c;
        }
        // Lightness lifts dark channels most and darkness lowers bright channels most. Example:
        // lightness 51 adds 51 to 0 and nothing to 255.
        const int64_t l = int64_t(params.lightness) * (255 - ch) / 255;
        const int64_t d = -(ch * params.darkness) / 255;
        linear[size_t(v)] = int(std::clamp<int64_t>(ch + c + l + d + params.brightness, -256, 256));
    }
    std::array<uchar, 256> split{};
    for (int v = 0; v < 256; ++v) {
        int ch = v;
        // Each repeat lifts the mid-tones and keeps 0 and 255 fixed. Example: one pass maps 128 to
        // round(sin(0.788) * 255) = 181.
        for (int k = 0; k < params.splitlight; ++k)
            ch = int(std::nearbyint(std::sin(ch / 255.0 * effectsPi / 2) * 255));
        split[size_t(v)] = uchar(ch);
    }
    // Steps from the noise offset to the split light in one table: channel (0..510) x noise (0..255).
    std::vector<uchar> channelTable(size_t(levels) * 256);
    // The noise offset is added to the linear result, clamped to 0..255 and passed through split
    // light. Example: linear -256 plus noise 255 gives -1, then 0.
    for (int v = 0; v < levels; ++v)
        for (int n = 0; n < 256; ++n)
            channelTable[size_t(v) * 256 + size_t(n)] = split[size_t(std::clamp(linear[size_t(v)] + n, 0, 255))];
    std::array<double, 256> grayR{}, grayG{}, grayB{};
    for (int v = 0; v < 256; ++v) {
        // The weights sum to 1, so the rounded grey of three bytes stays within 0..255.
        grayR[size_t(v)] = v * 0.3;
        grayG[size_t(v)] = v * 0.59;
        grayB[size_t(v)] = v * 0.11;
    }

    const int width = src.width();
    const bool hasNoise = !noise.isNull();
    std::vector<int> noiseColumn;
    if (hasNoise) {
        noiseColumn.resize(size_t(width));
        // The byte offset of each column in the noise layer, wrapping. Example: noise width 100
        // gives column 250 the offset 150.
        for (int x = 0; x < width; ++x)
            noiseColumn[size_t(x)] = (x % noise.width()) * 3;
    }
    // A factor above 255 * 512 already drives every channel that differs from the average to 0 or
    // 255, so limiting it keeps the products in 32 bits without changing a result.
    const int saturationFactor = int(std::min<int64_t>(int64_t(params.saturation) + 255, 255 * 512));
    const uchar *table = channelTable.data();
    // Row addresses are taken once here: scanLine() on the threads would detach concurrently.
    uchar *targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();

    // Each row goes through the steps one after the other over the whole row (simple loops the compiler
    // handles well) rather than through all steps pixel by pixel.
    qv::parallelRows(src.height(), [&](int from, int to) {
        // Local copies: the byte stores below could alias anything reached through a reference, which
        // would make the compiler reload every value for each pixel.
        const int posterize = params.posterize;
        const int solorize = params.solorize;
        const bool grayScale = params.grayScale;
        const bool saturate = params.saturation != 0;
        const bool invert = params.invert;
        const int factor = saturationFactor;
        const uchar *channelLookup = table;
        const int *posterLookup = posterized.data();
        const int *noiseOffset = noiseColumn.data();
        const int rowBytes = width * 3;
        const bool noiseCoversRow = hasNoise && noise.width() >= width;
        // Ints, because posterized values can pass 255.
        std::vector<int> stage(static_cast<size_t>(rowBytes));
        // Zero-filled so that without a noise layer the lookup adds no offset. Each thread has its
        // own buffers.
        std::vector<uchar> noiseRow(static_cast<size_t>(rowBytes), 0);
        int *channels = stage.data();
        for (int y = from; y < to; ++y) {
            const uchar *in = src.constScanLine(y);
            uchar *out = targetBits + y * targetStride;
            // Step 1: posterize or solorize.
            if (posterize > 0) {
                for (int i = 0; i < rowBytes; ++i)
                    channels[i] = posterLookup[in[i]];
            } else {
                for (int i = 0; i < rowBytes; ++i)
                    channels[i] = in[i];
                if (solorize > 0) {
                    for (int i = 0; i < rowBytes; i += 3) {
                        // A pixel whose average passes 255 - solorize is inverted. Example:
                        // solorize 55 inverts pixels averaging above 200.
                        if ((channels[i] + channels[i + 1] + channels[i + 2]) / 3 > 255 - solorize) {
                            channels[i] = 255 - channels[i];
                            channels[i + 1] = 255 - channels[i + 1];
                            channels[i + 2] = 255 - channels[i + 2];
                        }
                    }
                }
            }
            // Steps 2 to 6: noise, contrast, lightness, darkness, brightness, split light.
            const uchar *noiseBytes = noiseRow.data();
            if (hasNoise) {
                const uchar *noiseLine = noise.constScanLine(y % noise.height());
                // A layer at least as wide as base is read in place; only its first width * 3
                // bytes are used.
                if (noiseCoversRow) {
                    noiseBytes = noiseLine;
                } else {
                    for (int x = 0; x < width; ++x)
                        for (int c = 0; c < 3; ++c)
                            noiseRow[size_t(x * 3 + c)] = noiseLine[noiseOffset[x] + c];
                }
            }
            // One lookup applies the noise, linear and split-light steps. The table size assumes
            // channels stay within 0..510.
            for (int i = 0; i < rowBytes; ++i)
                out[i] = channelLookup[channels[i] * 256 + noiseBytes[i]];
            // Step 7: grey scale or saturation.
            if (grayScale) {
                for (int i = 0; i < rowBytes; i += 3) {
                    // Grey is taken from the result of the earlier steps, not from the source.
                    const auto g = uchar(std::nearbyint(grayR[out[i]] + grayG[out[i + 1]] + grayB[out[i + 2]]));
                    out[i] = out[i + 1] = out[i + 2] = g;
                }
            } else if (saturate) {
                for (int i = 0; i < rowBytes; i += 3) {
                    const int a = (out[i] + out[i + 1] + out[i + 2]) / 3;
                    for (int c = 0; c < 3; ++c)
                        out[i + c] = uchar(std::clamp((out[i + c] - a) * factor / 255 + a, 0, 255));
                }
            }
            // Step 8: invert.
            if (invert) {
                for (int i = 0; i < rowBytes; ++i)
                    out[i] = uchar(255 - out[i]);
            }
        }
    });
}

void emboss(QImage &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        // The last row compares with the row above (already changed); a single row with itself.
        const int other = y < h - 1 ? y + 1 : std::max(0, y - 1);
        uchar *line = picture.scanLine(y);
        const uchar *near = picture.constScanLine(other);
        for (int x = 0; x < w; ++x) {
            // The last three columns compare with their own column.
            const int nx = x + 3 < w ? x + 3 : x;
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = uchar((line[x * 3 + c] + (255 - near[nx * 3 + c])) >> 1);
        }
    }
}

void mosaic(QImage &picture, int blockSize)
{
    // A block size of 1 or less leaves the picture unchanged.
    if (blockSize <= 1)
        return;
    const int w = picture.width();
    const int h = picture.height();
    for (int by = 0; by < h; by += blockSize) {
        for (int bx = 0; bx < w; bx += blockSize) {
            const uchar *corner = picture.constScanLine(by) + bx * 3;
            // The colour is copied before the block is filled, because the first pixel written is
            // the corner itself.
            const uchar color[3] = {corner[0], corner[1], corner[2]};
            for (int y = by; y < std::min(h, by + blockSize); ++y) {
                uchar *line = picture.scanLine(y);
                // Blocks at the right and bottom edges are cut to the picture.
                for (int x = bx; x < std::min(w, bx + blockSize); ++x)
                    std::copy_n(color, 3, line + x * 3);
            }
        }
    }
}

void splitBlur(QImage &picture, int distance)
{
    const int w = picture.width();
    const int h = picture.height();
    // A distance past an edge reflects as height - y (width - x); that may still lie outside for the
    // first row or column, so every index is kept inside the picture.
    const auto farIndex = [distance](int i, int extent) {
        // Example: distance 3, extent 10, i 8 gives far 11, reflected to 2. With extent 2 and i 0
        // it gives 2, limited to 1.
        int far = i + distance;
        if (far >= extent)
            far = extent - i;
        return std::min(far, extent - 1);
    };
    for (int y = 0; y < h; ++y) {
        // A near index before the edge falls back to the pixel's own row or column.
        const int y1 = y - distance < 0 ? y : y - distance;
        const int y2 = farIndex(y, h);
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int x1 = x - distance < 0 ? x : x - distance;
            const int x2 = farIndex(x, w);
            const uchar *a = picture.constScanLine(y1);
            const uchar *b = picture.constScanLine(y2);
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = uchar((a[x1 * 3 + c] + a[x2 * 3 + c] + b[x1 * 3 + c] + b[x2 * 3 + c]) >> 2);
        }
    }
}

void gaussianBlur(QImage &picture, int passes)
{
    // The loop runs passes + 1 times, so 0 passes still blurs once.
    for (int i = 0; i <= passes; ++i)
        splitBlur(picture, 3);
}

void antiAlias(QImage &picture, int passes)
{
    const int w = picture.width();
    const int h = picture.height();
    for (int pass = 0; pass < passes; ++pass) {
        // The outer rows and columns are never changed, so a picture under 3 pixels on a side
        // stays as it is.
        for (int y = 1; y < h - 1; ++y) {
            const uchar *above = picture.constScanLine(y - 1);
            const uchar *below = picture.constScanLine(y + 1);
            uchar *line = picture.scanLine(y);
            for (int x = 1; x < w - 1; ++x)
                for (int c = 0; c < 3; ++c)
                    line[x * 3 + c] = uchar((above[x * 3 + c] + below[x * 3 + c] + line[(x - 1) * 3 + c]
                                             + line[(x + 1) * 3 + c]) >> 2);
        }
    }
}

void trace(QImage &picture, int passes)
{
    if (passes <= 0 || picture.isNull())
        return;
    // Colours are reduced to palette indices once. Blackening picture never changes what the
    // comparisons see.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const int w = picture.width();
    const int h = picture.height();
    bool edgeFound = false;
    int remembered = 0;
    const auto blacken = [&](int x, int y) { std::fill_n(picture.scanLine(y) + x * 3, 3, uchar(0)); };
    // For a pair with different indices, the first edge found blackens the current pixel and
    // remembers the neighbour's index. Later a current pixel with that index blackens the
    // neighbour, and any other blackens itself. edgeFound and remembered persist across all
    // passes.
    const auto visit = [&](int x, int y, int nx, int ny) {
        const int here = indexed.constScanLine(y)[x];
        const int there = indexed.constScanLine(ny)[nx];
        if (here == there)
            return;
        if (!edgeFound) {
            blacken(x, y);
            edgeFound = true;
            remembered = there;
        } else if (here == remembered) {
            blacken(nx, ny);
        } else {
            blacken(x, y);
        }
    };
    const auto forward = [&] {
        // Compares each pixel with its right and lower neighbours. The last row and last two
        // columns are not visited, so a picture narrower than 3 gets no forward work.
        for (int y = 0; y <= h - 2; ++y)
            for (int x = 0; x <= w - 3; ++x) {
                visit(x, y, x + 1, y);
                visit(x, y, x, y + 1);
            }
    };
    const auto backward = [&] {
        // The mirror scan compares with the left and upper neighbours, stopping before row 0 and
        // columns 0 and 1.
        for (int y = h - 1; y >= 1; --y)
            for (int x = w - 1; x >= 2; --x) {
                visit(x, y, x - 1, y);
                visit(x, y, x, y - 1);
            }
    };
    forward();
    // One pass is a single forward scan. Example: 3 passes add forward and backward twice more.
    for (int pass = 2; pass <= passes; ++pass) {
        forward();
        backward();
    }
}

int tile(QImage &picture, int count)
{
    // A count of 0 or less, or a null picture, returns count unchanged.
    if (count <= 0 || picture.isNull())
        return count;
    const int w = picture.width();
    const int h = picture.height();
    // Example: 400 x 300 with count 4 gives 100 x 75 tiles.
    const int tileWidth = std::max(10, w / count);
    const int tileHeight = std::max(10, h / count);
    if (tileWidth == 10 && tileHeight == 10)
        count = std::max(w, h) / 10;
    // The small copy is made before the loop overwrites the picture it was taken from.
    const QImage small = smoothResizeBitmap(picture, tileWidth, tileHeight);
    for (int ty = 0; ty < h; ty += tileHeight) {
        for (int tx = 0; tx < w; tx += tileWidth) {
            // Tiles at the right and bottom edges are cut to the picture.
            const size_t bytes = size_t(std::min(tileWidth, w - tx)) * 3;
            for (int y = 0; y < tileHeight && ty + y < h; ++y)
                std::copy_n(small.constScanLine(y), bytes, picture.scanLine(ty + y) + tx * 3);
        }
    }
    return count;
}

} // namespace OrImageEffects
