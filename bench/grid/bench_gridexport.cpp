// Grid export and print layout: 100,000 records of 10 columns written as text, HTML, XML and workbook
// files, once from a plain source and once read from an unbound tree list through the control's export
// source; the pages of a 5,000-row print laid out (and painted into a PDF). Needs no database.
//   bench_gridexport --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "platform/grid/export/controlexportsource.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/export/gridtextwriters.h"
#include "platform/grid/export/gridxlsxwriter.h"
#include "platform/grid/export/tbasedxreportlink.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"

#include <QApplication>
#include <QDate>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

using namespace qv::grid;

namespace {

// Record count of the plain source and of bigList; the print benchmark builds its own 5,000-row
// list instead.
constexpr int Rows = 100000;
constexpr int Columns = 10;

// Ten columns: numbers, texts with Cyrillic letters, a date and a fraction; every seventh cell Null.
QVariant cellValue(int row, int column)
{
    // Null cells fall on diagonals: row 0 column 0, row 1 column 6, row 3 column 4, and every
    // column has one in every seventh row.
    if ((row + column) % 7 == 0)
        return QVariant::fromValue(nullptr);
    // column % 4 picks the kind: columns 0, 4 and 8 integers, 1, 5 and 9 text, 2 and 6 dates, 3
    // and 7 fractions.
    switch (column % 4) {
    case 0:
        return row * 10 + column;
    case 1:
        // The angle brackets are characters that HTML and XML treat as markup.
        return QStringLiteral("Запись %1 <%2>").arg(row).arg(column);
    case 2:
        // Dates cycle over 3,000 consecutive days.
        return QDate(2020, 1, 1).addDays(row % 3000);
    default:
        return row / 7.0;
    }
}

class PlainSource : public GridExportSource {
public:
    PlainSource()
    {
        for (int c = 0; c < Columns; ++c) {
            // The declared kind follows cellValue; column 7, for example, gives 7 % 4 = 3, a
            // number.
            const ValueKind kind = c % 4 == 0 || c % 4 == 3 ? ValueKind::Number
                                   : c % 4 == 2             ? ValueKind::Date
                                                            : ValueKind::Text;
            // Captions match those that makeList gives the tree list's columns.
            m_columns.append(Column{QStringLiteral("F%1").arg(c), QStringLiteral("Колонка %1").arg(c), 100, kind, false});
        }
    }
    const QList<Column> &columns() const override { return m_columns; }
    int rowCount() const override { return Rows; }
    QVariant value(int row, int column) const override { return cellValue(row, column); }
    QString text(int row, int column) const override
    {
        const QVariant v = cellValue(row, column);
        // Dates are written as dd.MM.yyyy; every other value goes through QVariant::toString.
        return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd.MM.yyyy")) : v.toString();
    }

private:
    QList<Column> m_columns;
};

std::unique_ptr<TreeList> makeList(int rows)
{
    auto list = std::make_unique<TreeList>();
    // Columns are created before any node, so a node's value c goes to the column created c-th.
    for (int c = 0; c < Columns; ++c)
        list->createColumn()->setCaption(QStringLiteral("Колонка %1").arg(c));
    list->beginUpdate();
    for (int r = 0; r < rows; ++r) {
        TreeListNode *node = list->add();
        for (int c = 0; c < Columns; ++c)
            node->setValue(c, cellValue(r, c));
    }
    list->endUpdate();
    return list;
}

TreeList &bigList()
{
    // Built on the first call and kept for the process, so the 100,000 nodes are made outside
    // every timed loop.
    static std::unique_ptr<TreeList> list = makeList(Rows);
    return *list;
}

enum Format { Text, Html, Xml, Workbook };

void write(const GridExportSource &source, Format format, const QString &file)
{
    switch (format) {
    case Text:
        // The text writer gets a tab as separator and | for its other two arguments.
        GridTextWriters::writeText(source, file, QStringLiteral("\t"), QStringLiteral("|"), QStringLiteral("|"));
        break;
    case Html:
        GridTextWriters::writeHtml(source, file);
        break;
    case Xml:
        GridTextWriters::writeXml(source, file);
        break;
    case Workbook:
        GridXlsxWriter::write(source, file);
        break;
    }
}

void BM_WritePlain(benchmark::State &state)
{
    QTemporaryDir dir;
    // Built once, outside the loop; each iteration writes all 100,000 rows to the same path in
    // dir.
    const PlainSource source;
    for (auto _ : state)
        write(source, Format(state.range(0)), dir.filePath(QStringLiteral("out")));
}

// The whole save of the control: reading its records and writing them.
void BM_WriteTreeList(benchmark::State &state)
{
    QTemporaryDir dir;
    TreeList &list = bigList();
    for (auto _ : state) {
        // Made inside the loop, so its reading of the tree list's records is timed along with the
        // write.
        const ControlExportSource source(&list, true);
        write(source, Format(state.range(0)), dir.filePath(QStringLiteral("out")));
    }
}

void BM_PrintLayout(benchmark::State &state)
{
    // Its own 5,000-row list, freed when the benchmark returns.
    const auto list = makeList(5000);
    TdxTreeListReportLink link;
    link.setComponent(list.get());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    int pages = 0;
    for (auto _ : state) {
        // Argument 0 times only the page count; argument 1 also prints, painting every page into
        // the PDF in dir.
        pages = link.PageCount(&printer);
        if (state.range(0) == 1)
            link.Print(&printer);
    }
    // The page count of the last iteration.
    state.counters["pages"] = pages;
}

// DenseRange runs arguments 0 to 3, one per Format value, which Format(state.range(0)) turns back
// into the format.
BENCHMARK(BM_WritePlain)->DenseRange(Text, Workbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteTreeList)->DenseRange(Text, Workbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
