// Filling and saving a workbook of 10,000 rows x 10 columns in the office's spreadsheet, each column
// with its number format and the whole table with all border lines, with the office already running;
// and the office's start, cold (a fresh profile) and with a profile it set up before.

#include "platform/office/calcspreadsheet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A function-local static, so the directory lives until the process exits; it holds both the
// office profile and the saved workbook.
QTemporaryDir &benchOfficeDir()
{
    static QTemporaryDir dir;
    return dir;
}

qv::CalcSpreadsheet &benchOffice()
{
    // The initializer calls benchOfficeDir() first, so the directory is constructed before the
    // office and destroyed after it.
    static qv::CalcSpreadsheet office(benchOfficeDir().filePath(QStringLiteral("profile")));
    return office;
}

void BM_FillAndSave10000x10(benchmark::State &state)
{
    qv::CalcSpreadsheet &office = benchOffice();
    // Started before the loop so that starting the office is not part of the fill-and-save time.
    office.start();
    // One number format per column, picked by formats[c - 1]. Column 6 gets "@", which matches the
    // text values written into it.
    const QString formats[10] = {QStringLiteral("0"),        QStringLiteral("0.00"),      QStringLiteral("#,##0.00"),
                                 QStringLiteral("0%"),       QStringLiteral("dd.mm.yyyy"), QStringLiteral("@"),
                                 QStringLiteral("0.000"),    QStringLiteral("#,##0"),     QStringLiteral("0.0E+00"),
                                 QStringLiteral("General")};
    const QString path = benchOfficeDir().filePath(QStringLiteral("bench.xls"));
    for (auto _ : state) {
        auto book = office.newWorkbook(QString());
        auto sheet = book->sheet(1);
        for (int r = 1; r <= 10000; ++r) {
            for (int c = 1; c <= 10; ++c) {
                auto cell = sheet->range(r, c);
                // Column 6 holds text and every other column holds r * 10 + c + 0.25; for example,
                // row 3 column 2 gets 32.25.
                if (c == 6)
                    cell->setValue(QStringLiteral("text %1").arg(r));
                else
                    cell->setValue(r * 10 + c + 0.25);
                cell->setNumberFormat(formats[c - 1]);
            }
        }
        auto table = sheet->range(1, 1, 10000, 10);
        // Sets six border lines over the whole 10,000 × 10 range, built from the values 7 to 12.
        for (int line = 7; line <= 12; ++line)
            table->setBorder(qv::BorderLine(line), true);
        book->saveAs(path, QStringLiteral("xls"));
        book->close();
    }
}
// Each repetition is a single fill and save, repeated five times; the reported figures are
// aggregates only.
BENCHMARK(BM_FillAndSave10000x10)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OfficeStart(benchmark::State &state)
{
    // An argument of 1 runs the cold start with an empty profile path; an argument of 0 uses a
    // profile that an earlier start has already set up.
    const bool fresh = state.range(0) == 1;
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    if (!fresh) {
        // A throwaway office is started once to create the profile, and it goes out of scope
        // before the timed loop.
        qv::CalcSpreadsheet setUp(profile);
        setUp.start();
    }
    for (auto _ : state) {
        qv::CalcSpreadsheet office(profile);
        office.start();
        // Shutting down is paused, so only start() is timed.
        state.PauseTiming();
        office.shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OfficeStart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
