#pragma once

// Separable two-pass resampling of 24-bit pictures with the classic reconstruction filters. Qt scales
// only with nearest-neighbour and bilinear sampling; the picture effects need the wider kernels.

#include <QImage>

// In the order of the filter numbers that callers store (0 = Box ... 6 = Mitchell).
enum class TResampleFilter { Box, Triangle, Hermite, Bell, Spline, Lanczos3, Mitchell };

// Support radius of the filter at scale 1 (0.5, 1, 1, 1.5, 2, 3, 2).
double resampleFilterRadius(TResampleFilter filter);
// The kernel's value at x.
double resampleFilterValue(TResampleFilter filter, double x);

// Resamples the picture to width x height (each at least 1) and returns a QImage::Format_RGB888
// picture. The weights of each destination pixel are normalised, so a constant picture stays constant;
// source pixels beyond the edges repeat the edge pixel. A null source gives a null picture.
QImage resampleImage(const QImage &source, int width, int height, TResampleFilter filter);
