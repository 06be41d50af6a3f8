// The array data set over 100,000 rows of 8 values: opening it, locating the last key (a text compared
// without regard to case), 1,000 cached edits followed by ApplyUpdates, and 1,000 cached moves. Needs no
// database.
//   bench_arraydataset --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "platform/data/datasets/field.h"
#include "qel_common/arraydataset/tarraydataset.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qv::data;

namespace {

constexpr int RowCount = 100000;

// Builds the rows once for all benchmarks (see rows()). Each row is a TVariantArray of eight
// values, in the same order as the fields that makeDataSet creates.
std::shared_ptr<TVariantRows> makeRows()
{
    auto rows = std::make_shared<TVariantRows>();
    rows->reserve(RowCount);
    const QDate start(2020, 1, 1);
    for (int i = 0; i < RowCount; ++i) {
        // For i = 0 the values are: id 1, subject number 1, author 0, replies 0 (i % 7 cycles
        // 0..6), rating 0.0 ((i % 1000) / 10.0 runs 0.0..99.9), the start date (the dates cycle
        // over 2,000 days) and published true (true on even i). The last row, i = 99999, has
        // subject number 100000, which is the key BM_LocateLastKeyCaseInsensitive searches for.
        rows->append(TVariantArray{i + 1, QStringLiteral("Сообщение номер %1").arg(i + 1),
                                   QStringLiteral("Автор %1").arg(i % 500), i % 7, (i % 1000) / 10.0,
                                   start.addDays(i % 2000), (i % 2) == 0, QStringLiteral("Текст сообщения %1").arg(i)});
    }
    return rows;
}

// A data set with the eight fields of a forum post, over a fresh copy of the rows.
std::unique_ptr<TArrayDataSet> makeDataSet(const std::shared_ptr<TVariantRows> &source, bool cached)
{
    auto ds = std::make_unique<TArrayDataSet>();
    ds->setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
    // Fields are created in the order of the values in each row from makeRows. The returned
    // pointers are not kept.
    new Field(ds.get(), QStringLiteral("id"), FieldType::Integer);
    new Field(ds.get(), QStringLiteral("subject"), FieldType::String, 200);
    new Field(ds.get(), QStringLiteral("author"), FieldType::String, 100);
    new Field(ds.get(), QStringLiteral("replies"), FieldType::Integer);
    new Field(ds.get(), QStringLiteral("rating"), FieldType::Float);
    new Field(ds.get(), QStringLiteral("posted"), FieldType::Date);
    new Field(ds.get(), QStringLiteral("published"), FieldType::Boolean);
    new Field(ds.get(), QStringLiteral("body"), FieldType::Memo);
    // Each data set gets its own container copied from the shared rows, so the edits and moves of
    // one benchmark leave rows() as it was built.
    auto copy = std::make_shared<TVariantRows>(*source);
    // The handler returns the same copy every time the data set asks for its array.
    ds->OnGetArray = [copy](TArrayDataSet *) { return copy; };
    ds->setCachedUpdates(cached);
    return ds;
}

const std::shared_ptr<TVariantRows> &rows()
{
    // This is a function-local static, so makeRows runs on the first call only. BM_Open makes that
    // call with the timer paused, so building the rows is not part of its time.
    static const std::shared_ptr<TVariantRows> r = makeRows();
    return r;
}

void BM_Open(benchmark::State &state)
{
    for (auto _ : state) {
        // Only open() and recordCount() are timed. Building and destroying the data set run with
        // the timer paused.
        state.PauseTiming();
        auto ds = makeDataSet(rows(), false);
        state.ResumeTiming();
        ds->open();
        benchmark::DoNotOptimize(ds->recordCount());
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}

void BM_LocateLastKeyCaseInsensitive(benchmark::State &state)
{
    // The data set is opened once, outside the loop. Each iteration only returns to the first row,
    // untimed, before searching.
    auto ds = makeDataSet(rows(), false);
    ds->open();
    // The key is the last row's subject in capitals. It differs from the stored text only in case,
    // so only the last row matches.
    const QString key = QStringLiteral("СООБЩЕНИЕ НОМЕР %1").arg(RowCount);
    for (auto _ : state) {
        state.PauseTiming();
        ds->first();
        state.ResumeTiming();
        // A failed locate marks the run as an error instead of reporting the time of a search that
        // found nothing.
        if (!ds->locate(QStringLiteral("subject"), key, LocateOption::CaseInsensitive))
            state.SkipWithError("not found");
    }
}

void BM_CachedEditsThenApply(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A cached data set is built and opened in every iteration, untimed, so each run edits
        // unchanged rows.
        auto ds = makeDataSet(rows(), true);
        ds->open();
        int applied = 0;
        // Counts the calls. The lambda captures applied by reference and is held by ds, and
        // ds.reset() below destroys it while applied is still in scope.
        ds->OnApplyRecord = [&applied](TArrayDataSet *, QVariant &, TUpdateReason) { ++applied; };
        Field *subject = ds->fieldByName(u"subject");
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            // The record numbers are 1, 98, 195, ..., up to 1 + 999 * 97 = 96904. That gives 1,000
            // distinct rows within 1..RowCount, which is why the check below expects exactly 1,000
            // applied records.
            ds->setRecNo(1 + i * 97);
            ds->edit();
            subject->setValue(QStringLiteral("Исправлено %1").arg(i));
            ds->post();
        }
        // Applying the cached changes is timed together with the edits.
        ds->ApplyUpdates();
        state.PauseTiming();
        if (applied != 1000)
            state.SkipWithError("wrong number of applied records");
        ds.reset();
        state.ResumeTiming();
    }
}

void BM_CachedMoves(benchmark::State &state)
{
    // One data set serves every iteration, so the moves accumulate: each iteration starts from the
    // order the previous one left.
    auto ds = makeDataSet(rows(), true);
    ds->open();
    for (auto _ : state) {
        // Both positions stay in 1..RowCount. For i = 1, from is 1 + 7919 = 7920 and to is 1 +
        // 104729 % 100000 = 4730. At i = 999 the product is 104,624,271, which still fits in an
        // int.
        for (int i = 0; i < 1000; ++i)
            ds->MoveRecord(1 + (i * 7919) % RowCount, 1 + (i * 104729) % RowCount);
    }
}

// Each run has a fixed five iterations, whatever the measured time.
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocateLastKeyCaseInsensitive)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CachedEditsThenApply)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CachedMoves)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The application object exists for the whole run, before the array type is registered and
    // before any data set is made.
    QCoreApplication app(argc, argv);
    RegisterArrayType(ArrayOfVarinatArrayType());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
