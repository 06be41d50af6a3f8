// The export of instances into a folder: 1,000 generated documents, each linking to one of 50 referenced
// instances that are exported with them, 100 of the documents with a binary value of 1 MB; every link
// answered "Да для всех". Reports the time of one export and its bytes per second.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../widgetbenchmain.h"
#include "exportdocs.h"
#include "browse/tinstanceexport.h"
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

void BM_ExportDocuments(benchmark::State &state)
{
    static ExportDocsSetup s(QStringLiteral("bench_export_"));
    std::vector<const TInstanceInfo *> chosen;
    for (const TInstanceInfo &info : s.documents)
        chosen.push_back(&info);
    SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return int(mrYes); });
    SetYesToAllHandler([](const QString &, const QString &) { return mrYesToAll; });
    int round = 0;
    for (auto _ : state) {
        const QString folder = s.dir.filePath(QStringLiteral("out%1").arg(++round));
        TInstanceExport run(*s.data);
        if (run.Run(folder, chosen) != TInstanceExport::TResult::Completed)
            state.SkipWithError("the export did not complete");
        else if (run.ExportedInstances.size() != kDocuments + kReferences)
            state.SkipWithError("the export wrote another number of instances");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kValues * kValueSize);
}
BENCHMARK(BM_ExportDocuments)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
