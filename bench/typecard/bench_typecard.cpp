// The base-type card on a type with 300 attributes: opening the card (goal 300 ms) and saving after one
// changed attribute (goal 500 ms), through the real controller library.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at the
// end. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchdb.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "shell/datamodule/tdm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

// Number of attributes generated for the test type. The open benchmark checks that the tree holds
// exactly this many rows, and the save benchmark edits row kAttributes / 2 (row 150).
constexpr int kAttributes = 300;

// Shared state for both benchmarks: a scratch database filled with one group, one type and its
// attributes, plus the connections and data module built on it.
struct Setup {
    // The process id in the name keeps two concurrent runs from using the same database.
    QString database = QStringLiteral("bench_typecard_%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir dir;
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    int type = 0;

    Setup()
    {
        // Both variables point at files in the temporary directory and are set before the library
        // is registered, so anything that reads them during or after registration uses those
        // files.
        qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        qputenv("QV_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        // Exits with status 2 before any database is made.
        if (qv::com::failed(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)))) {
            std::fprintf(stderr, "The controller library could not be registered\n");
            std::exit(2);
        }
        benchCreateScratchDatabase(database, admin, connection);
        // A single group row makes the insert...select below produce exactly one type.
        connection->execute(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) values ('Группа', 1)"));
        connection->execute(QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, Ordinal) "
                                           "select IdBaseTypeGroup, 'Большой тип', 'Big', 1 from MD_BaseTypeGroups"));
        // The cross join with one type yields one row per series value. The attribute type cycles
        // through 1 + a % 7, so a = 1 gives 2 and a = 7 gives 1.
        connection->execute(
            QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, "
                           "BaseAttribDescript, Ordinal) "
                           "select t.IdBaseType, 1 + a % 7, 'Атрибут ' || a, 'Big.a' || a, 'Описание атрибута ' || a, a "
                           "from MD_BaseTypes t, generate_series(1, %1) a")
                .arg(kAttributes));
        // The data module is built only after the rows exist.
        data = std::make_unique<Tdm>(*connection);
        data->LoadIconImages();
        // If no row matches, shellValue returns an invalid QVariant and toInt gives 0.
        type = shellValue(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Big'")).toInt();
    }

    // Runs a query on the bench connection and returns column 0 of the first row, or an invalid
    // QVariant when the result is empty.
    QVariant shellValue(const QString &sql)
    {
        qv::data::Query query;
        query.setConnection(connection.get());
        query.setSqlText(sql);
        query.open();
        return query.isEmpty() ? QVariant() : query.field(0)->value();
    }

    // The data module and the connection are released first, and "with (force)" drops the database
    // even if sessions remain.
    ~Setup()
    {
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }
};

// Built on the first call, which comes after runWidgetBenchmarks has created the QApplication.
Setup &setup()
{
    static Setup s;
    return s;
}

// Each round builds a new card and loads the type. Only reject() is paused, so the card's
// destructor at the end of the loop body is timed.
void BM_OpenCard(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        TfmTypeCard card;
        card.SetIdBaseType(s.type);
        if (card.BaseTree->count() != kAttributes)
            state.SkipWithError("the attributes were not loaded");
        state.PauseTiming();
        card.reject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The card is opened once, outside the loop. Only SaveType is timed.
void BM_SaveOneChangedAttribute(benchmark::State &state)
{
    Setup &s = setup();
    TfmTypeCard card;
    card.SetIdBaseType(s.type);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TBaseAttrib *attrib = card.BaseAttribOf(card.BaseTree->item(kAttributes / 2));
        // The round counter makes every save carry a new name: round 1 gives "Изменён 1", round 2
        // gives "Изменён 2".
        attrib->Name = QStringLiteral("Изменён %1").arg(++round);
        // Marks the attribute list as changed. The check below expects SaveType to leave Changes
        // at 0.
        card.MarkChanged(TfmTypeCard::chBaseAttribs);
        state.ResumeTiming();
        card.SaveType();
        if (card.Changes != 0)
            state.SkipWithError("not saved");
    }
    // Closes the card after the last round.
    card.reject();
}
BENCHMARK(BM_SaveOneChangedAttribute)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
