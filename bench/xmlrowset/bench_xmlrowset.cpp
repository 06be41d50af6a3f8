// Writing 10,000 rows of 10 columns (integers, text with Cyrillic, a number, dates, a flag) as a
// persisted rowset in memory, and reading it back. No database needed.
//
//   build/bench/xmlrowset/bench_xmlrowset --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/xmlrowset/xmlrowset.h"
#include "platform/data/xmlrowset/xmlrowsetwriter.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds an in-memory table of the given row count. Column order fixes the indices f[0]..f[9] used
// when filling the rows.
std::unique_ptr<qv::data::MemoryTable> benchRowsetTable(int rows)
{
    using T = qv::data::FieldType;
    auto table = std::make_unique<qv::data::MemoryTable>();
    const std::pair<const char *, T> columns[] = {{"id", T::Integer},  {"code", T::Integer},   {"big", T::LargeInt},
                                                  {"amount", T::Float}, {"ratio", T::Float},   {"name", T::WideString},
                                                  {"descr", T::WideString}, {"born", T::Date}, {"stamp", T::DateTime},
                                                  {"flag", T::Boolean}};
    for (const auto &c : columns) {
        qv::data::MemoryFieldDef def;
        def.Name = QString::fromLatin1(c.first);
        def.Type = c.second;
        // Wide string columns get size 100; all other columns get 0.
        def.Size = c.second == T::WideString ? 100 : 0;
        table->AddField(def);
    }
    // The table is opened before rows are appended.
    table->open();
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        table->append();
        const QList<qv::data::Field *> &f = table->fields();
        f[0]->setValue(i);
        f[1]->setValue(i % 97);
        // The product is taken in qint64: at i = 9999 it is about 1.0e10, beyond the int range.
        f[2]->setValue(qint64(i) * 1000003);
        f[3]->setValue(i * 1.25);
        // Adding 1 avoids division by zero at i = 0.
        f[4]->setValue(1.0 / (i + 1));
        f[5]->setValue(QStringLiteral("Строка номер %1").arg(i));
        // Angle brackets, the ampersand and the quotes give the writer characters it has to
        // escape.
        f[6]->setValue(QStringLiteral("Описание <%1> & \"кавычки\"").arg(i));
        // Dates cycle through 3650 days. Stamps step 61 seconds per row.
        f[7]->setValue(start.date().addDays(i % 3650));
        f[8]->setValue(start.addSecs(i * 61));
        f[9]->setValue(i % 2 == 0);
        table->post();
    }
    return table;
}

// The table is built outside the loop, so only WriteXmlRowset is timed. The byte count of the last
// output is reported.
void WriteRowset(benchmark::State &state)
{
    auto table = benchRowsetTable(10000);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray xml = qv::data::WriteXmlRowset(*table);
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(WriteRowset)->Unit(benchmark::kMillisecond);

void ReadRowsetBack(benchmark::State &state)
{
    // The text is written once before the loop, so only reading is timed.
    auto table = benchRowsetTable(10000);
    const QByteArray xml = qv::data::WriteXmlRowset(*table);
    for (auto _ : state) {
        auto rows = qv::data::ReadXmlRowset(xml);
        benchmark::DoNotOptimize(rows.get());
    }
}
BENCHMARK(ReadRowsetBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
