// A rowset of 20,000 rows of 10 columns (about 5 MB of XML): reading it alone, and loading it into the
// data page of the XML data window (reading, columns, the grid's rows).
//   QT_QPA_PLATFORM=offscreen bench_xmldata --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "platform/data/xmlrowset/xmlrowset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/xmldata/tfmxmldata.h"

#include <benchmark/benchmark.h>
#include "../widgetbenchmain.h"

namespace {

// Builds a persisted rowset as text: a schema of ten columns, each numbered rs:number 1..10,
// followed by rows whose values are attributes of z:row.
QString makeRowset(int rows)
{
    QString xml = QStringLiteral(
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
        " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n<s:Schema id='RowsetSchema'>"
        "<s:ElementType name='row' content='eltOnly'>\n");
    const char *columns[][2] = {{"Id", "dt:type='int'"},
                                {"Name", "dt:type='string' dt:maxLength='100'"},
                                {"Code", "dt:type='string' rs:dbtype='str' dt:maxLength='20'"},
                                {"Price", "dt:type='number' rs:dbtype='currency'"},
                                {"Amount", "dt:type='float'"},
                                {"Created", "dt:type='dateTime'"},
                                {"Shipped", "dt:type='date'"},
                                {"Active", "dt:type='boolean'"},
                                {"Note", "dt:type='string' dt:maxLength='200'"},
                                {"Ref", "dt:type='uuid'"}};
    for (int i = 0; i < 10; ++i)
        xml += QStringLiteral("<s:AttributeType name='%1' rs:number='%2'><s:datatype %3/></s:AttributeType>\n")
                   .arg(QLatin1StringView(columns[i][0]))
                   .arg(i + 1)
                   .arg(QLatin1StringView(columns[i][1]));
    xml += QStringLiteral("<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>\n<rs:data>\n");
    // Example for r = 3: Code 'C-000021', Price '3.50', Amount 0.75, Created day 04 at minute 03,
    // Active True, and a Ref ending in twelve hex digits 000000000003. Every %1 and %5 takes the
    // same value.
    for (int r = 0; r < rows; ++r) {
        xml += QStringLiteral("<z:row Id='%1' Name='Наименование товара номер %1' Code='C-%2' Price='%3.50' Amount='%4'"
                              " Created='2024-03-%5T10:%6:00' Shipped='2024-04-%5' Active='%7'"
                              " Note='Примечание к строке %1, немного текста' Ref='{6B29FC40-CA47-1067-B31D-%8}'/>\n")
                   .arg(r)
                   .arg(r * 7 % 100000, 6, 10, QLatin1Char('0'))
                   .arg(r % 1000)
                   .arg(r * 0.25)
                   .arg(r % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(r % 60, 2, 10, QLatin1Char('0'))
                   .arg(r % 2 ? QStringLiteral("True") : QStringLiteral("False"))
                   .arg(r, 12, 16, QLatin1Char('0'));
    }
    xml += QStringLiteral("</rs:data>\n</xml>\n");
    return xml;
}

// Generated once on first use and shared by both benchmarks, so building the text is never timed.
const QString &rowset()
{
    static const QString xml = makeRowset(20000);
    return xml;
}

void BM_ReadRowset(benchmark::State &state)
{
    const QString &xml = rowset();
    for (auto _ : state) {
        auto store = qv::data::ReadXmlRowset(xml);
        benchmark::DoNotOptimize(store);
    }
    // Computed after the loop so it is not timed. Cyrillic characters count two bytes each in
    // UTF-8.
    state.counters["bytes"] = static_cast<double>(xml.toUtf8().size());
}
BENCHMARK(BM_ReadRowset)->Unit(benchmark::kMillisecond);

void BM_LoadDataPage(benchmark::State &state)
{
    // The form and its editor text are set once. Each round calls LoadData on the same form.
    TfmXMLData form;
    form.XMLEdit->SetText(rowset());
    for (auto _ : state) {
        form.LoadData();
        // 20000 matches the row count passed to makeRowset in rowset().
        if (form.spData->recordCount() != 20000)
            state.SkipWithError("not loaded");
    }
}
BENCHMARK(BM_LoadDataPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
