// The picture frame: a 12-megapixel JPEG (4,000 x 3,000) set as the value of a frame of 640 x 480
// and shown fitted (decoding at the fitted size and one paint of the frame), offscreen; the full
// picture is decoded afterwards only when asked for (the check after each run asks for it untimed).

#include "../widgetbenchmain.h"
#include "cards/pictures/torimage.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "platform/graphics/tbitmap.h"
#include "platform/graphics/tjpegimage.h"
#include "qel_common/graphics/graphicutils.h"

#include <QPixmap>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QByteArray &twelveMegapixelJpeg()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB888);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(random.bounded(21)) - 10;
                line[x * 3] = uchar(std::clamp(x * 255 / image.width() + n, 0, 255));
                line[x * 3 + 1] = uchar(std::clamp(y * 255 / image.height() - n, 0, 255));
                line[x * 3 + 2] = uchar(std::clamp((x + y) / 28 + n, 0, 255));
            }
        }
        TJPEGImage jpeg;
        jpeg.setQuality(85);
        ConvertGraphic(TBitmap(image), jpeg);
        return jpeg.saveToData();
    }();
    return bytes;
}

// Arg 0: shown fitted. Arg 1: the same, and then the full picture asked for (as an edit, the bitmap or
// 100 % does): everything the frame did before it showed a large JPEG from a reduced decode.
void BM_TwelveMegapixelJpegShownFitted(benchmark::State &state)
{
    const bool thenFull = state.range(0) != 0;
    const QByteArray &bytes = twelveMegapixelJpeg();
    TQELSimpleImage frame;
    frame.resize(640, 480);
    frame.show();
    for (auto _ : state) {
        frame.SetData(bytes);
        QPixmap shot = frame.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        if (thenFull)
            benchmark::DoNotOptimize(frame.GetBitmap().constBits());
        state.PauseTiming();
        if (!frame.FitMode() || frame.GetBitmap().width() != 4000)
            state.SkipWithError("the picture was not shown fitted");
        frame.SetData(QByteArray());
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_TwelveMegapixelJpegShownFitted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// Its parts: decoding the bytes alone, and the effects image taking the decoded picture.
void BM_TwelveMegapixelJpegDecoded(benchmark::State &state)
{
    const QByteArray &bytes = twelveMegapixelJpeg();
    for (auto _ : state) {
        std::unique_ptr<TGraphic> graphic = GraphicFromData(bytes);
        benchmark::DoNotOptimize(graphic->image().constBits());
    }
}
BENCHMARK(BM_TwelveMegapixelJpegDecoded)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TwelveMegapixelSourceTaken(benchmark::State &state)
{
    const QImage image = GraphicFromData(twelveMegapixelJpeg())->image();
    TOrImage ie;
    for (auto _ : state) {
        ie.setPictureOriginal(image);
        benchmark::DoNotOptimize(ie.Picture().constBits());
        state.PauseTiming();
        ie.setPictureOriginal(QImage());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwelveMegapixelSourceTaken)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
