// The record card of a row with 150 columns of mixed kinds (text, whole numbers, amounts, dates, check
// boxes, memos): building the card and showing it until its first paint. The row is held in memory.
//   QT_QPA_PLATFORM=offscreen bench_recordview --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/recordview/tdxrecordviewaction.h"
#include "qel_common/recordview/tfmrecdlg.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>
#include "../widgetbenchmain.h"

using namespace qv::data;

namespace {

// The 150 columns cycle through six kinds, so there are 25 columns of each kind.
constexpr int ColumnCount = 150;

void BM_RecordCard150Columns(benchmark::State &state)
{
    DataSet row;
    for (int i = 0; i < ColumnCount; ++i) {
        static const FieldType types[] = {FieldType::String, FieldType::Integer, FieldType::Float,
                                          FieldType::Date, FieldType::Boolean, FieldType::Memo};
        // The kind is chosen by i % 6; only the string fields get a size (60), and every other
        // kind gets 0.
        const FieldType type = types[i % 6];
        auto *f = new Field(&row, QStringLiteral("F%1").arg(i), type, type == FieldType::String ? 60 : 0);
        f->setDisplayLabel(QStringLiteral("Поле номер %1").arg(i));
    }
    // The dataset is opened, a row is appended, the values are set and then posted, so the grid
    // sees one stored record.
    row.open();
    row.append();
    for (int i = 0; i < ColumnCount; ++i) {
        switch (i % 6) {
        case 0: row.field(i)->setValue(QStringLiteral("текст %1").arg(i)); break;
        case 1: row.field(i)->setValue(i * 1000); break;
        case 2: row.field(i)->setValue(i * 12.5); break;
        case 3: row.field(i)->setValue(QDate(2024, 3, 12).addDays(i)); break;
        // Boolean fields sit at i ≡ 4 (mod 6), so the values alternate: i = 4 gives true, i = 10
        // false and i = 16 true.
        case 4: row.field(i)->setValue(i % 4 == 0); break;
        default: row.field(i)->setValue(QStringLiteral("строка\nвторая строка")); break;
        }
    }
    row.post();
    DataSource source(nullptr, &row);
    qv::grid::DBGrid grid;
    grid.setDataSource(&source);
    grid.createDefaultColumns();
    // Columns 4, 10, 16 and so on are exactly the Boolean fields, and they become check-box
    // columns.
    for (int i = 4; i < ColumnCount; i += 6)
        grid.column(i)->setKind(qv::grid::GridColumn::Kind::Check);
    grid.setOption(qv::grid::TreeListOption::Editing, true);
    TdxRecordViewAction action;

    // Each iteration builds a new card, shows it and processes events up to the first paint. The
    // card is then destroyed when the unique_ptr leaves scope, so its teardown is timed as well.
    for (auto _ : state) {
        std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(&grid);
        card->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(card.get());
        card->hide();
    }
}
BENCHMARK(BM_RecordCard150Columns)->Unit(benchmark::kMillisecond);

} // namespace

// Delegates to the shared widget benchmark main.
int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
