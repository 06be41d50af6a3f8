// The picture effects of the image control: the per-pixel pass on a 12-megapixel picture, Lanczos3
// resampling from 12 megapixels to 1,600 x 1,200, and each area effect at its largest value on
// 1,600 x 1,200.

#include "cards/pictures/orimageeffects.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace OrImageEffects;

namespace {

QImage photoLike(int width, int height)
{
    // RGB888 stores three bytes per pixel, written below as red, green and blue. The fixed seed
    // gives the same picture on every run.
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator random(12);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // bounded(31) yields 0..30, so the noise is -15..15. The blue channel gets n / 2,
            // which is -7..7 with integer division.
            const int n = int(random.bounded(31)) - 15;
            // Red rises with x: at x = 3999 on a width of 4000 it is 1019745 / 4000 = 254.
            // Negative noise near x = 0 is clamped to 0. The largest product, (x + y) * 255 = 6998
            // * 255 = 1,784,490, fits in an int.
            line[x * 3] = uchar(std::clamp(x * 255 / width + n, 0, 255));
            line[x * 3 + 1] = uchar(std::clamp(y * 255 / height - n, 0, 255));
            line[x * 3 + 2] = uchar(std::clamp((x + y) * 255 / (width + height) + n / 2, 0, 255));
        }
    }
    return image;
}

const QImage &twelveMegapixels()
{
    // The picture is built on the first call only. At 4,000 x 3,000 it is 12,000,000 pixels, about
    // 36 MB.
    static const QImage image = photoLike(4000, 3000);
    return image;
}

const QImage &uxga()
{
    static const QImage image = photoLike(1600, 1200);
    return image;
}

// Every per-pixel effect switched on (posterize standing for step 1), with colour noise.
void runPixelPass(benchmark::State &state, const QImage &picture)
{
    QRandomGenerator random(4);
    // The noise layer is made once, before the loop, so only applyPixelEffects is timed.
    const QImage noise = noiseLayer(picture.size(), 200, false, random);
    PixelParams params;
    params.brightness = 20;
    params.contrast = 80;
    params.lightness = 30;
    params.darkness = 20;
    params.saturation = 150;
    params.splitlight = 2;
    params.posterize = 20;
    params.invert = true;
    // shown is passed as the output of every iteration.
    QImage shown;
    for (auto _ : state) {
        applyPixelEffects(picture, noise, params, shown);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void BM_PixelPass12MP(benchmark::State &state) { runPixelPass(state, twelveMegapixels()); }
// The same pass on 1,600 x 1,200, whose pictures stay far more in the caches: the pixel rate compared
// with the 12-megapixel pass tells how much of that one is memory traffic.
void BM_PixelPass2MP(benchmark::State &state) { runPixelPass(state, uxga()); }
BENCHMARK(BM_PixelPass12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixelPass2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Lanczos3From12MP(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration resamples the same source picture to 1,600 x 1,200.
        QImage result = resizeBitmap(twelveMegapixels(), 1600, 1200, 6, true);
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(BM_Lanczos3From12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// Effect is any callable that takes a QImage by reference and changes it in place.
template <typename Effect>
void runAreaEffect(benchmark::State &state, Effect effect)
{
    for (auto _ : state) {
        state.PauseTiming();
        // copy() makes a separate picture, untimed, so each effect starts from the unchanged 1,600
        // x 1,200 picture rather than from the previous iteration's result.
        QImage picture = uxga().copy();
        state.ResumeTiming();
        effect(picture);
        // DoNotOptimize on the pixels keeps the effect's work from being discarded.
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_Emboss(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { emboss(p); }); }
void BM_Mosaic1600(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { mosaic(p, 1600); }); }
void BM_Mosaic100(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { mosaic(p, 100); }); }
void BM_SplitBlur255(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { splitBlur(p, 255); }); }
void BM_GaussianBlur50(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { gaussianBlur(p, 50); }); }
void BM_AntiAlias50(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { antiAlias(p, 50); }); }
void BM_Trace10(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { trace(p, 10); }); }
void BM_Tile100(benchmark::State &state) { runAreaEffect(state, [](QImage &p) { tile(p, 100); }); }

// No iteration count is fixed here, so the library chooses how many iterations to run. Real time
// is reported.
BENCHMARK(BM_Emboss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mosaic1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mosaic100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplitBlur255)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AntiAlias50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Trace10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tile100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
