// The import of an export folder: 1,000 generated documents, each linking to one of 50 referenced
// instances that are exported with them, 100 of the documents with a binary value of 1 MB; exported once,
// then imported (scan, check, run with dialogs off) as new instances, the referenced ones through the
// documents' links. Reports the time of one import.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../export/exportdocs.h"
#include "../widgetbenchmain.h"
#include "browse/importremap.h"
#include "browse/tinstanceexport.h"
#include "browse/tinstanceimport.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/datamodule/tdm.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace qv::com;

namespace {

void BM_ImportDocuments(benchmark::State &state)
{
    static ExportDocsSetup s(QStringLiteral("bench_import_"));
    static QString root;
    SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return int(mrYes); });
    SetYesToAllHandler([](const QString &, const QString &) { return mrYesToAll; });
    RegisterImportRemapServices();
    if (root.isEmpty()) {
        std::vector<const TInstanceInfo *> chosen;
        for (const TInstanceInfo &info : s.documents)
            chosen.push_back(&info);
        TInstanceExport run(*s.data);
        if (run.Run(s.dir.filePath(QStringLiteral("out")), chosen) != TInstanceExport::TResult::Completed) {
            state.SkipWithError("the export did not complete");
            return;
        }
        root = run.Root;
    }
    for (auto _ : state) {
        TInstanceImport run(*s.data);
        run.NoDialogs = true;
        QString failure;
        run.ShowError = [&](const QString &t) { failure = t; };
        run.ShowWarning = [&](const QString &t) { failure = t; };
        run.ShowInfo = [](const QString &) {};
        run.Scan(root);
        run.Check();
        run.Start();
        if (!failure.isEmpty())
            state.SkipWithError(failure.toStdString().c_str());
        else if (run.Processed != kDocuments + kReferences || run.Skipped != 0)
            state.SkipWithError("the import did not import every instance");
    }
    state.SetItemsProcessed(state.iterations() * (kDocuments + kReferences));
}
BENCHMARK(BM_ImportDocuments)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
