// The tree of base types over 500 types with 40 attributes each (20 groups of 25 types): a reload that
// restores a focused attribute three levels down (goal 300 ms), and expanding one type (goal 20 ms).
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at the
// end. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchdb.h"
#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/treelist/treelistnode.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

constexpr int kGroups = 20;
constexpr int kTypesPerGroup = 25;
constexpr int kAttributes = 40;

struct Setup {
    QString database = QStringLiteral("bench_metadata_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<TfrmTypesTree> tree;

    Setup()
    {
        benchCreateScratchDatabase(database, admin, connection);
        connection->execute(
            QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) "
                           "select 'Группа ' || g, g from generate_series(1, %1) g")
                .arg(kGroups));
        connection->execute(
            QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal) "
                           "select g.IdBaseTypeGroup, 'Тип ' || g.IdBaseTypeGroup || '.' || t, "
                           "'B' || g.IdBaseTypeGroup || '_' || t, 'Описание типа', t "
                           "from MD_BaseTypeGroups g, generate_series(1, %1) t")
                .arg(kTypesPerGroup));
        connection->execute(
            QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, Ordinal) "
                           "select t.IdBaseType, 7, 'Атрибут ' || a, t.BaseTypeAlias || '.a' || a, a "
                           "from MD_BaseTypes t, generate_series(1, %1) a")
                .arg(kAttributes));
        tree = std::make_unique<TfrmTypesTree>();
        tree->setConnection(connection.get());
        tree->setSQL(TfmBaseTypes::BaseTypesSQL().join(u'\n'));
        tree->resize(400, 800);
        tree->show();
        tree->Reload();
    }

    ~Setup()
    {
        tree.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }

    // The node of that kind among the node's children at a position (the top level for nullptr).
    qv::grid::TreeListNode *nth(qv::grid::TreeListNode *parent, int position)
    {
        tree->expandNode(parent, false);
        return parent ? parent->item(position) : tree->item(position);
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_ReloadWithPathRestore(benchmark::State &state)
{
    Setup &s = setup();
    qv::grid::TreeListNode *group = s.nth(nullptr, kGroups / 2);
    qv::grid::TreeListNode *type = s.nth(group, kTypesPerGroup / 2);
    s.tree->setFocusedTreeNode(s.nth(type, kAttributes / 2));
    for (auto _ : state) {
        s.tree->Reload();
        QApplication::processEvents();
        if (!s.tree->focusedTreeNode())
            state.SkipWithError("the path was not restored");
    }
}
BENCHMARK(BM_ReloadWithPathRestore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExpandType(benchmark::State &state)
{
    Setup &s = setup();
    s.tree->setFocusedTreeNode(nullptr);
    s.tree->Reload();
    qv::grid::TreeListNode *group = s.nth(nullptr, 3);
    qv::grid::TreeListNode *type = s.nth(group, 7);
    for (auto _ : state) {
        state.PauseTiming();
        type->setExpanded(false);
        type->deleteChildren();
        type->addPlaceholder(QStringLiteral("virtual"));
        state.ResumeTiming();
        s.tree->expandNode(type, false);
        QApplication::processEvents();
        if (type->count() != kAttributes)
            state.SkipWithError("the attributes were not loaded");
    }
}
BENCHMARK(BM_ExpandType)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
