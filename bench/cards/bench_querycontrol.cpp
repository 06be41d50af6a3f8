// The query grid control of related attributes: Reload of 10,000 rows of 8 columns with one lookup
// column (its lookup query 1,000 rows, made by the server), from opening the queries until the rows are
// in the in-memory table; COUNT over those rows.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Reads only; works in the "postgres" database.

#include "../benchdb.h"
#include <QWidget>
#include "../widgetbenchmain.h"
#include "cards/framework/cardslibrary.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/datasets/query.h"
#include "shell/datamodule/defaultconnection.h"

namespace {

std::unique_ptr<qv::data::Connection> g_queryControlConnection;

constexpr auto queryControlBenchSql = "select g as IdInstance, 'Статья ' || g as c1, g * 2 as c2, g / 3.0 as c3, "
                                      "md5(g::text) as c4, g % 1000 + 1 as c5, now() as c6, g % 2 = 0 as c7 "
                                      "from generate_series(1, 10000) g";

// A control on a panel over the 10,000 rows; column c5 is shown through the lookup.
struct QueryControlBench {
    qv::Panel root;
    TZRDerivedQueryControl *q = nullptr;

    QueryControlBench()
    {
        root.setBounds(0, 0, 600, 400);
        q = TZRComponent::Create<TZRDerivedQueryControl>(&root);
        TFieldsInfo *info = q->FieldsInfo();
        info->beginUpdate();
        const TFieldType types[] = {QueryFieldTypes::ftString, QueryFieldTypes::ftInteger, QueryFieldTypes::ftFloat,
                                    QueryFieldTypes::ftString, QueryFieldTypes::ftInteger, QueryFieldTypes::ftDateTime,
                                    QueryFieldTypes::ftBoolean};
        for (int c = 0; c < 7; ++c) {
            TFieldInfo *item = info->Add();
            item->SetName(QStringLiteral("c%1").arg(c + 1));
            item->SetDataType(types[c]);
        }
        info->Item(5)->SetSQLLookup({QStringLiteral("select g as id, 'Рубрика ' || g as display "
                                                    "from generate_series(1, 1000) g")});
        info->Item(5)->SetLookupKey(QStringLiteral("id"));
        info->endUpdate();
        q->SetSQL({QString::fromUtf8(queryControlBenchSql)});
    }
};

void BM_Reload10000Rows8ColumnsWithALookup(benchmark::State &state)
{
    QueryControlBench b;
    for (auto _ : state)
        b.q->Reload();
    if (b.q->Data()->recordCount() != 10000)
        state.SkipWithError("the table does not hold 10,000 rows");
}
BENCHMARK(BM_Reload10000Rows8ColumnsWithALookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The rows' numbering alone, on the control's table over the same 10,000 rows: numbered while LoadFrom
// copies them (as Reload does), and the former way, each row through edit and post after the copy.

// Arg 1: numbered while LoadFrom copies; arg 0: each row through edit and post after the copy.
void BM_LoadFrom10000RowsNumbered(benchmark::State &state)
{
    const bool whileCopying = state.range(0) != 0;
    QueryControlBench b;
    qv::data::Query source;
    source.setConnection(DefaultConnection);
    source.setSqlText(QString::fromUtf8(queryControlBenchSql));
    source.open();
    qv::data::MemoryTable &table = *b.q->Data();
    for (auto _ : state) {
        table.disableControls();
        if (whileCopying) {
            table.LoadFrom(source, QStringLiteral("RecID"));
        } else {
            table.LoadFrom(source);
            int n = 0;
            qv::data::Field *recId = table.fieldByName(u"RecID");
            for (table.first(); !table.eof(); table.next()) {
                table.edit();
                recId->setValue(++n);
                table.post();
            }
        }
        table.enableControls();
    }
    table.last();
    if (table.fieldByName(u"RecID")->asInteger() != 10000)
        state.SkipWithError("the rows are not numbered");
}
BENCHMARK(BM_LoadFrom10000RowsNumbered)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Count10000Rows(benchmark::State &state)
{
    QueryControlBench b;
    b.q->Reload();
    int count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = b.q->GetCount());
    if (count != 10000)
        state.SkipWithError("COUNT is not 10,000");
}
BENCHMARK(BM_Count10000Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(
        argc, argv,
        [] {
            qv::registerControlClasses();
            RegisterCardsLibrary();
            g_queryControlConnection = std::make_unique<qv::data::Connection>();
            g_queryControlConnection->setConnectionString(benchConnectionString(QStringLiteral("postgres")));
            g_queryControlConnection->open();
            DefaultConnection = g_queryControlConnection.get();
        },
        [] {
            DefaultConnection = nullptr;
            g_queryControlConnection.reset();
        });
}
