#pragma once

// The picture transformations behind TOrImage, on 24-bit pictures (QImage::Format_RGB888, bytes R, G,
// B): the resize step, the per-pixel pass, the noise layers and the seven area effects. No widget is
// involved, so they run in tests and benchmarks as they are.

#include <QImage>

class QRandomGenerator;

namespace OrImageEffects {

// The values of the per-pixel pass, already limited as the control stores them.
struct PixelParams {
    int brightness = 0;
    int contrast = 0;
    bool grayScale = false;
    int lightness = 0;
    int darkness = 0;
    int saturation = 0;
    int splitlight = 0;
    bool invert = false;
    int posterize = 0;
    int solorize = 0;
};

// The picture as a 24-bit one: a Format_RGB888 picture is copied, any other is drawn onto a white
// picture of its size (a picture that cannot be drawn gives an empty one of its size).
QImage toRgb24(const QImage &picture);

// Size asked by a requested width or height: 0 = the source's, negative = percent of it (-50 = half),
// positive = pixels. A result below 1 pixel gives 1.
int requestedExtent(int requested, int sourceExtent);

// The resize step: the source at the requested size. Filter 1..7 with stretch resamples with Box,
// Triangle, Hermite, Bell, Spline, Lanczos3 or Mitchell; else the picture is stretched without filtering
// (stretch) or drawn unscaled at the top left, cropped or padded with black.
QImage resizeBitmap(const QImage &source, int width, int height, int filter, bool stretch);

// Bilinear resize in 15-bit fixed point.
QImage smoothResizeBitmap(const QImage &source, int width, int height);

// Noise layer of the given size: per channel (colour) or per pixel (mono) offsets drawn from the
// generator, each Random(value) - value div 2 limited to 0..255. Value 0 gives a null picture.
QImage noiseLayer(QSize size, int value, bool mono, QRandomGenerator &random);

// Recomputes target from base through the per-pixel pass; noise may be null. A noise layer smaller
// than base repeats over it.
void applyPixelEffects(const QImage &base, const QImage &noise, const PixelParams &params, QImage &target);

// Area effects, in place.
void emboss(QImage &picture);
void mosaic(QImage &picture, int blockSize);
void splitBlur(QImage &picture, int distance);
void gaussianBlur(QImage &picture, int passes);
void antiAlias(QImage &picture, int passes);
void trace(QImage &picture, int passes);
// Tiles the picture with small copies of itself; returns the tile count that holds when the tiles
// came out at the least size (10 x 10), else count.
int tile(QImage &picture, int count);

} // namespace OrImageEffects
