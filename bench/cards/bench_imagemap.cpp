// Image maps of 2,000 areas (rectangles, ellipses and polygons spread over a 2,000 x 1,500 picture):
// parsing the map text (and, for comparison, parsing it into a document; writing it), one repaint of
// the region editor's view at 400 %, one hit test at a point covered by no area (every area is tried).

#include "../widgetbenchmain.h"
#include "cards/pictures/imagemaptext.h"
#include "cards/pictures/tfmrgnedit.h"

#include <QRandomGenerator>
#include <QScrollArea>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

QString imageMapBenchText()
{
    static const QString text = [] {
        QRandomGenerator random(80);
        QString t;
        for (int i = 0; i < 2000; ++i) {
            const int x = int(random.bounded(1900)), y = int(random.bounded(1400));
            const int w = 10 + int(random.bounded(80)), h = 10 + int(random.bounded(80));
            switch (i % 3) {
            case 0:
                t += QStringLiteral("<area shape=\"rect\" coords=\"%1,%2,%3,%4\" href=\"p%5.html\" alt=\"Область %5\"/>\r\n")
                         .arg(x).arg(y).arg(x + w).arg(y + h).arg(i);
                break;
            case 1:
                t += QStringLiteral("<area shape=\"circle\" coords=\"%1,%2,%3,%4\" href=\"#\" alt=\"\"/>\r\n")
                         .arg(x).arg(y).arg(x + w).arg(y + h);
                break;
            default:
                t += QStringLiteral("<area shape=\"poly\" coords=\"%1,%2,%3,%4,%5,%6,%7,%8\" id=\"img%9\" image=\"%9\"/>\r\n")
                         .arg(x).arg(y).arg(x + w).arg(y).arg(x + w).arg(y + h).arg(x + w / 2).arg(y + h / 2).arg(i);
                break;
            }
        }
        return t;
    }();
    return text;
}

QImage imageMapBenchPicture()
{
    QImage image(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// What the region editor does with the text: the areas read apart from any document.
void BM_ImageMapParse(benchmark::State &state)
{
    const QString text = imageMapBenchText();
    for (auto _ : state) {
        imagemap::TMapAreas areas;
        imagemap::ReadMapAreas(text, areas);
        benchmark::DoNotOptimize(areas.size());
    }
}
BENCHMARK(BM_ImageMapParse)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// For comparison: the same text parsed into a document (how the editor read it before; several
// kilobytes and a dozen allocations per area).
void BM_ImageMapParseDocument(benchmark::State &state)
{
    const QString text = imageMapBenchText();
    for (auto _ : state) {
        qv::xml::XmlDocument doc;
        imagemap::ParseMapText(text, doc);
        benchmark::DoNotOptimize(imagemap::Areas(doc.documentElement()).size());
    }
}
BENCHMARK(BM_ImageMapParseDocument)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// Writing the 2,000 areas back as text (through the XML writer, as the document was written).
void BM_ImageMapWrite(benchmark::State &state)
{
    imagemap::TMapAreas areas;
    imagemap::ReadMapAreas(imageMapBenchText(), areas);
    for (auto _ : state)
        benchmark::DoNotOptimize(imagemap::WriteMapText(areas).size());
}
BENCHMARK(BM_ImageMapWrite)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// The stream reader's pass over the text alone, without building any document: what reading the text
// costs apart from making the document's nodes (most of the parse above).
void BM_ImageMapStreamReaderPassOnly(benchmark::State &state)
{
    const QString text = imagemap::WrapMapText(imageMapBenchText());
    for (auto _ : state) {
        QXmlStreamReader reader(text);
        int elements = 0;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        benchmark::DoNotOptimize(elements);
    }
}
BENCHMARK(BM_ImageMapStreamReaderPassOnly)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ImageMapRepaintAt400(benchmark::State &state)
{
    TfmRgnEdit editor;
    editor.setWindowState(Qt::WindowNoState);
    editor.resize(1280, 960);
    editor.LoadImage(imageMapBenchPicture(), imageMapBenchText());
    editor.show();
    QApplication::processEvents();
    editor.SetZoom(400);
    editor.CenterOn(QPoint(1000, 750));
    editor.SetSelected(5);
    QApplication::processEvents();
    for (auto _ : state) {
        const QPixmap shot = editor.ScrollBox()->viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_ImageMapRepaintAt400)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ImageMapHitTest(benchmark::State &state)
{
    TfmRgnEdit editor;
    editor.LoadImage(imageMapBenchPicture(), imageMapBenchText());
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.HitTest(QPoint(1999, 1499)));
}
BENCHMARK(BM_ImageMapHitTest)->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
