// "Список экземпляров" through the real window offscreen on a generated space of 107,000 instances
// (100,580 documents, 1,070 folders): opening the document list, sorting by name and by code, the
// grid's filter on a name fragment, the folder tree's root (documents in no folder) and one folder,
// paging, a jump to the last row, selecting every row, and the first visit of the type's own page.
// Each step is timed until the grid has painted; goal: under 300 ms per step.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "browse/tzrinstancetree.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/datamodule/tdm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Runs the statement and returns the first field of its first row as an integer, or 0 when there
// is no row. So any id below that is not found stays 0.
int browserBenchInt(qv::data::Connection &connection, const QString &text)
{
    qv::data::Query q;
    q.setConnection(&connection);
    q.setSqlText(text);
    q.open();
    return q.eof() ? 0 : q.field(0)->asInteger();
}

// Holds one scratch database for the whole process, along with the type and folder ids looked up
// in it. The folder type is passed to open(), and the firstFolder id is used by folderStep.
struct BrowserSetup {
    // The process id in the name keeps two runs on the same cluster from using the same database.
    QString database = QStringLiteral("bench_metabrowser_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    int folderType = 0;
    int docType = 0;
    int firstFolder = 0;

    // The steps must run in this order: create the database, fill it, look up the ids, and only
    // then build Tdm over the filled database.
    BrowserSetup()
    {
        benchCreateScratchDatabase(database, admin, connection);
        // Raises the timeout before the generation statement, which is long.
        connection->setCommandTimeout(900);
        // ANALYZE refreshes PostgreSQL's planner statistics for the generated rows before any
        // timed query runs.
        connection->execute(QStringLiteral("select * from qv_generate_space(107000); analyze;"));
        folderType = browserBenchInt(*connection, QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'BigFolder'"));
        docType = browserBenchInt(*connection, QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'BigDoc'"));
        // A top-level folder that holds documents.
        firstFolder = browserBenchInt(*connection, QStringLiteral(
            "select t.IdDerivedInstance from vw_APP_TreeInstances t join vw_APP_InterfaceInstances i "
            "on i.IdInstance = t.IdInstance and i.IdBaseType = %1 where t.IdBaseTypeDerived = %2 "
            "and not exists(select 1 from vw_APP_TreeInstances p where p.IdInstance = t.IdDerivedInstance "
            "and p.IdBaseTypeDerived = %2) "
            "group by 1 order by count(*) desc limit 1").arg(docType).arg(folderType));
        data = std::make_unique<Tdm>(*connection);
    }

    // Tdm and the connection are released first. Then the admin connection, still on "postgres",
    // drops the database, and with (force) ends any sessions still on it.
    ~BrowserSetup()
    {
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }

    // folders is 0 for the plain document list and the folder type for the tree benchmarks. It is
    // passed to InitFromMenu as the second argument.
    std::unique_ptr<TfmMetaData> open(int folders) const
    {
        auto w = std::make_unique<TfmMetaData>();
        // With WA_DeleteOnClose off, Qt does not delete the window on close, so the unique_ptr
        // remains its only owner.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        w->show();
        w->InitFromMenu(docType, folders, QStringLiteral("Документы"), 1, QString());
        // The window is painted once here, so every caller receives a window that is already
        // painted.
        paint(*w);
        return w;
    }

    // repaint() paints the viewport immediately, without the event loop, so each timed step
    // includes its painting. When there is no current grid, nothing is painted.
    static void paint(TfmMetaData &w)
    {
        if (qv::grid::DBGrid *grid = w.Data->GetCurrentGrid())
            grid->view()->viewport()->repaint();
    }
};

BrowserSetup &setup()
{
    // This static is built on the first call and lives until the program exits, when its
    // destructor drops the database.
    static BrowserSetup s;
    return s;
}

void rowsCounter(benchmark::State &state, TfmMetaData &w)
{
    // Reports the record count of spRight as the "rows" counter.
    state.counters["rows"] = double(w.Data->spRight->recordCount());
}

void BM_Open(benchmark::State &state)
{
    std::unique_ptr<TfmMetaData> w;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous window is destroyed with the timer paused. The last window is kept after
        // the loop for the counter.
        w.reset();
        state.ResumeTiming();
        w = setup().open(0);
    }
    rowsCounter(state, *w);
}

void sortBy(benchmark::State &state, const char *field)
{
    auto w = setup().open(0);
    qv::grid::DBGrid *grid = w->Data->GetCurrentGrid();
    qv::grid::GridColumn *column = grid->columnByFieldName(QString::fromLatin1(field));
    bool ascending = false;
    for (auto _ : state) {
        // Alternates the order so every iteration actually re-sorts. The first iteration sorts
        // ascending.
        ascending = !ascending;
        grid->sortByColumn(column, ascending ? qv::grid::SortOrder::Ascending : qv::grid::SortOrder::Descending, false);
        BrowserSetup::paint(*w);
    }
    rowsCounter(state, *w);
}
void BM_SortByName(benchmark::State &state) { sortBy(state, "InstanceName"); }
void BM_SortByCode(benchmark::State &state) { sortBy(state, "IdInstance"); }

void BM_FilterNameFragment(benchmark::State &state)
{
    auto w = setup().open(0);
    qv::grid::DBGrid *grid = w->Data->GetCurrentGrid();
    qv::grid::GridColumn *column = grid->columnByFieldName(QStringLiteral("InstanceName"));
    int n = 0;
    for (auto _ : state) {
        grid->filter()->clear();
        // Example: for n = 0 the pattern is "%123%", then "%124%" and so on. Each iteration
        // filters on a new fragment, and the clear() above leaves one condition at a time.
        const QString pattern = QStringLiteral("%%1%").arg(123 + n++);
        grid->filter()->addCondition(column, qv::grid::GridFilter::Operator::Like, pattern, pattern);
        grid->filter()->setActive(true);
        BrowserSetup::paint(*w);
    }
    // Reports the grid's record count after the last filter as "shown".
    state.counters["shown"] = double(grid->recordCount());
}

void folderStep(benchmark::State &state, bool root)
{
    // Opening with the folder type brings up the folder tree.
    auto w = setup().open(setup().folderType);
    TZRInstanceTree *tree = w->Tree;
    for (auto _ : state) {
        // Leave the folder first, untimed, so each step reloads.
        state.PauseTiming();
        w->Data->CurrentParent().IdInstance = -2;
        state.ResumeTiming();
        // For root, the tree's first item is focused; otherwise the folder with the most
        // documents, chosen in the constructor, is selected. TreeChangeNode is then called
        // directly to load the new node.
        if (root)
            tree->setFocusedTreeNode(tree->item(0));
        else
            tree->SelectInstance(setup().firstFolder);
        w->TreeChangeNode();
        BrowserSetup::paint(*w);
    }
    rowsCounter(state, *w);
}
void BM_FolderRoot(benchmark::State &state) { folderStep(state, true); }
void BM_FolderOne(benchmark::State &state) { folderStep(state, false); }

void BM_PageDown50(benchmark::State &state)
{
    auto w = setup().open(0);
    QTreeView *view = w->Data->GetCurrentGrid()->view();
    view->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        w->Data->spRight->first();
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            // sendEvent delivers the key press synchronously, so each page move and its repaint
            // happen inside the timed loop.
            QApplication::sendEvent(view, &down);
            view->viewport()->repaint();
        }
    }
    // With one iteration per run, the value is 1 * 50 * 1 = 50 pages over the run's time. kInvert
    // turns that rate into the time of one page.
    state.counters["per_page_ms"] = benchmark::Counter(double(state.iterations()) * 50,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_JumpToLast(benchmark::State &state)
{
    auto w = setup().open(0);
    QTreeView *view = w->Data->GetCurrentGrid()->view();
    for (auto _ : state) {
        state.PauseTiming();
        w->Data->spRight->first();
        state.ResumeTiming();
        // Ctrl+End is sent straight to the view to go to the last row, starting from the first row
        // that was set untimed above.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(view, &end);
        view->viewport()->repaint();
    }
}

void BM_SelectAll(benchmark::State &state)
{
    auto w = setup().open(0);
    QTreeView *view = w->Data->GetCurrentGrid()->view();
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the selection untimed means every selectAll starts with nothing selected.
        view->clearSelection();
        state.ResumeTiming();
        view->selectAll();
        view->viewport()->repaint();
    }
}

void BM_TypePageFirstVisit(benchmark::State &state)
{
    std::unique_ptr<TfmMetaData> w;
    for (auto _ : state) {
        state.PauseTiming();
        // A new window is opened every iteration, untimed, so the switch to the last page is
        // always its first visit.
        w.reset();
        w = setup().open(0);
        const int page = w->Data->Pages->count() - 1;
        state.ResumeTiming();
        w->Data->Pages->setCurrentIndex(page);
        BrowserSetup::paint(*w);
    }
}

#define QV_BROWSER_BENCH(f) \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime()->ReportAggregatesOnly(true)
QV_BROWSER_BENCH(BM_Open);
QV_BROWSER_BENCH(BM_SortByName);
QV_BROWSER_BENCH(BM_SortByCode);
QV_BROWSER_BENCH(BM_FilterNameFragment);
QV_BROWSER_BENCH(BM_FolderRoot);
QV_BROWSER_BENCH(BM_FolderOne);
QV_BROWSER_BENCH(BM_PageDown50);
QV_BROWSER_BENCH(BM_JumpToLast);
QV_BROWSER_BENCH(BM_SelectAll);
QV_BROWSER_BENCH(BM_TypePageFirstVisit);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
