// The recently-used list of a card: RefreshList over 10,000 rows holding 2,000 distinct texts (made by
// the server), from opening the query until the items are in the list.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Reads only; works in the "postgres" database.

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "cards/framework/cardslibrary.h"
#include "cards/standard/tzrmrucontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "shell/datamodule/defaultconnection.h"

namespace {

std::unique_ptr<qv::data::Connection> g_sqlListsConnection;

void BM_RefreshList10000Rows2000Texts(benchmark::State &state)
{
    qv::Panel root;
    root.setBounds(0, 0, 400, 300);
    auto *mru = TZRComponent::Create<TZRMRUControl>(&root);
    mru->SetSourceSQL({QStringLiteral("select 'Издательство ' || (g % 2000) from generate_series(1, 10000) g")});
    for (auto _ : state)
        mru->RefreshList();
    if (mru->Items().size() != 2000)
        state.SkipWithError("the list does not hold 2,000 texts");
}
BENCHMARK(BM_RefreshList10000Rows2000Texts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(
        argc, argv,
        [] {
            qv::registerControlClasses();
            RegisterCardsLibrary();
            g_sqlListsConnection = std::make_unique<qv::data::Connection>();
            g_sqlListsConnection->setConnectionString(benchConnectionString(QStringLiteral("postgres")));
            g_sqlListsConnection->open();
            DefaultConnection = g_sqlListsConnection.get();
        },
        [] {
            DefaultConnection = nullptr;
            g_sqlListsConnection.reset();
        });
}
