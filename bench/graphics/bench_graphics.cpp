// Recognising and loading a JPEG of about 5 MB from its bytes, and storing a 2,000 x 1,500 PNG picture
// (which is stored as GIF, its colours reduced to a palette).

#include "qel_common/graphics/graphicutils.h"

#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tpnggraphic.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A photograph-like picture: smooth gradients with noise, so that it has far more than 256 colours
// and compresses poorly.
QImage noisyPicture(int width, int height, int noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(20261213);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(noise + 1)) - noise / 2;
            line[x] = qRgb(qBound(0, x * 255 / width + n, 255), qBound(0, y * 255 / height - n, 255),
                           qBound(0, (x + y) * 255 / (width + height) + n / 2, 255));
        }
    }
    return image;
}

const QByteArray &largeJpeg()
{
    static const QByteArray bytes = [] {
        TJPEGImage jpeg;
        jpeg.setQuality(95);
        jpeg.setImage(noisyPicture(3100, 2330, 160));
        return jpeg.saveToData();
    }();
    return bytes;
}

void BM_RecogniseAndLoadJpeg(benchmark::State &state)
{
    const QByteArray &bytes = largeJpeg();
    for (auto _ : state) {
        std::unique_ptr<TGraphic> graphic = GraphicFromData(bytes);
        benchmark::DoNotOptimize(graphic->image().constBits());
    }
    state.counters["megabytes"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_RecogniseAndLoadJpeg)->Unit(benchmark::kMillisecond);

void BM_StorePngAsGif(benchmark::State &state)
{
    TPNGGraphic png;
    png.setImage(noisyPicture(2000, 1500, 40));
    for (auto _ : state) {
        const QByteArray stored = GraphicToData(&png);
        benchmark::DoNotOptimize(stored.constData());
    }
}
BENCHMARK(BM_StorePngAsGif)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
