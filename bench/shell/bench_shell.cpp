// From process start to the main window ready with the demo menu: the benchmark starts itself again as
// a child process that runs the program's start-up (the parts above the shell registered as the program
// registers them, splash, main window, data module, login to the demo database as the demo login, menu,
// toolbar and icons built) and says "ready" once the login dialog has closed with everything built; the
// time is taken from starting the child to that line.
//
// Needs the project's database cluster with the demo database (scripts/db start); QV_DB_PORT,
// QV_DB_DEMO and QV_DEMO_PASSWORD as for scripts/db and scripts/demo. The child runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.

#include "app/programparts.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tapplication.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"
#include "shell/main/tprogram.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// The program's start-up, the login answered at once.
int runChild(int argc, char **argv)
{
    PrepareProgram();
    TApplication app(argc, argv);
    RegisterProgramParts();
    auto *answer = new QTimer(&app);
    answer->setInterval(0);
    QObject::connect(answer, &QTimer::timeout, [answer] {
        auto *login = qobject_cast<TfmSQLLogin *>(QApplication::activeModalWidget());
        if (login == nullptr || !login->isVisible())
            return;
        answer->stop();
        login->edPassword->setText(env("QV_DEMO_PASSWORD", QStringLiteral("qv_demo")));
        login->btnOK->click();
    });
    answer->start();
    TProgramObjects program = StartProgram();
    TMainForm *mainForm = program.MainForm.get();
    QApplication::processEvents();
    const bool ready = mainForm->MainConn->connected() && mainForm->menuBar()->actions().size() > 4;
    std::printf("%s %lld\n", ready ? "ready" : "failed", static_cast<long long>(mainForm->menuBar()->actions().size()));
    std::fflush(stdout);
    return ready ? 0 : 1;
}

void BM_ProcessStartToMainWindowReady(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("QV_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    {
        TConnectConfigList list;
        auto info = TConnectInfo::CreateNew();
        info->ServerKind = qv::data::ServerKind::PostgreSQL;
        info->Server = QStringLiteral("127.0.0.1,%1").arg(env("QV_DB_PORT", QStringLiteral("55432")));
        info->Database = env("QV_DB_DEMO", QStringLiteral("quorvane"));
        info->UseNT = false;
        info->User = QStringLiteral("qv_demo");
        list.Add(QStringLiteral("Демонстрационная база"), std::move(info));
        SaveConnectionConfigs(ShellText::RegistryRoot(), list, 0);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QByteArray line;
        while (!line.contains('\n') && child.waitForReadyRead(30000))
            line += child.readAllStandardOutput();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        child.waitForFinished(30000);
        if (!line.startsWith("ready")) {
            state.SkipWithError(("the start-up did not finish: " + line + child.readAllStandardError()).constData());
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessStartToMainWindowReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--child") == 0)
            return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
