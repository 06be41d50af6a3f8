// The code editor's heavier work on a large SQL script (5,000 lines): laying out the printed pages,
// printing them to PDF, loading the script from two files, and closing an XML tag as it is typed.
//   bench_codeeditor --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/codeeditor/tcodeprint.h"

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "../widgetbenchmain.h"

namespace {

// Lines are joined with '\n' and the last one has no trailing newline; the line number appears
// three times in each line, so no two lines are the same.
QString script(int lines)
{
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text.append(QStringLiteral("SELECT i.IdInstance, i.Name, @p%1 FROM vw_MD_Instances i WHERE i.Id = %1 -- строка %1").arg(i));
    return text.join(QLatin1Char('\n'));
}

// Produces a high-resolution A4 PDF printer with full-page mode set, writing to the given file.
std::unique_ptr<QPrinter> pdfPrinter(const QString &fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    return printer;
}

void BM_PrintLayout(benchmark::State &state)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    editor.SetText(script(int(state.range(0))));
    // Preparation happens once, outside the loop, so only the page count calculation is timed.
    TCodePrint *print = editor.PreparePrint();
    QTemporaryDir dir;
    auto printer = pdfPrinter(dir.filePath(QStringLiteral("layout.pdf")));
    int pages = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pages = print->PageCount(printer.get()));
    // Reports the page count from the last call.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintLayout)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf(benchmark::State &state)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    editor.SetText(script(int(state.range(0))));
    TCodePrint *print = editor.PreparePrint();
    QTemporaryDir dir;
    for (auto _ : state) {
        // A new printer is made in every iteration and writes over the same file, so its setup is
        // part of the measured time.
        auto printer = pdfPrinter(dir.filePath(QStringLiteral("print.pdf")));
        print->Print(printer.get());
    }
}
BENCHMARK(BM_PrintToPdf)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadTwoFiles(benchmark::State &state)
{
    QTemporaryDir dir;
    // Each of the two files gets half of the lines, for example 2500 lines each for Arg 5000.
    const QByteArray half = script(int(state.range(0)) / 2).toUtf8();
    for (const char *name : {"a.sql", "b.sql"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(half);
    }
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    // Files are passed in the order b.sql, then a.sql.
    const QStringList files = {dir.filePath(QStringLiteral("b.sql")), dir.filePath(QStringLiteral("a.sql"))};
    for (auto _ : state)
        editor.LoadFiles(files);
}
BENCHMARK(BM_LoadTwoFiles)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CloseXmlTag(benchmark::State &state)
{
    TQELXMLSynEdit editor;
    editor.SetRegistryPath(QString());
    const QString line = QStringLiteral("    <item name=\"a\" value=\"b\">");
    for (auto _ : state) {
        // The text and cursor are reset every iteration, so CloseTag always sees the same open tag
        // with the cursor at the end of the line.
        editor.Editor->setText(line);
        editor.Editor->setCursorPosition(0, int(line.size()));
        benchmark::DoNotOptimize(editor.CloseTag());
    }
}
BENCHMARK(BM_CloseXmlTag)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
