// From process start to the main window ready with the demo menu: the benchmark starts itself again as
// a child process that runs the program's start-up (the parts above the shell registered as the program
// registers them, splash, main window, data module, login to the demo database as the demo login, menu,
// toolbar and icons built) and says "ready" once the login dialog has closed with everything built; the
// time is taken from starting the child to that line. The child also says when it reached the steps on the
// way (main() entered, application object made, parts registered, login dialog shown, ready), counted from
// the same start; their medians are reported as counters (milliseconds), with the processor time the
// child's main thread used up to "ready" (cpu), which a busy machine inflates less than the wall times.
//
// Beside it, the floor of any such start on this machine: a bare Qt program (no part of ours) that shows a
// main window of the same make-up (a menu bar with eight menus, a tool bar with icons, an MDI area, a
// status bar) and says "ready" once it is shown, timed the same way. What lies between the two is the
// program's own work plus the login (the client library, the connection and the server's answers).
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
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// The steps of the start-up that the child reports, in order.
const char *const kSteps[] = {"main", "application", "parts", "login", "ready", "cpu"};

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds since the parent started the child (the parent passes its clock in the environment).
class StepMarks {
public:
    StepMarks() : m_start(qgetenv("QV_BENCH_CHILD_START").toLongLong()) {}
    void mark() { m_marks.append(double(monotonicNanoseconds() - m_start) / 1e6); }
    void markProcessorTime()
    {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        m_marks.append(double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6);
    }
    QByteArray line() const
    {
        QByteArray text = "marks";
        for (double m : m_marks)
            text += ' ' + QByteArray::number(m, 'f', 1);
        return text;
    }

private:
    qint64 m_start;
    QList<double> m_marks;
};

// The program's start-up, the login answered at once.
int runChild(int argc, char **argv)
{
    StepMarks marks;
    marks.mark();
    PrepareProgram();
    TApplication app(argc, argv);
    marks.mark();
    RegisterProgramParts();
    marks.mark();
    auto *answer = new QTimer(&app);
    answer->setInterval(0);
    QObject::connect(answer, &QTimer::timeout, [answer, &marks] {
        auto *login = qobject_cast<TfmSQLLogin *>(QApplication::activeModalWidget());
        if (login == nullptr || !login->isVisible())
            return;
        marks.mark();
        answer->stop();
        login->edPassword->setText(env("QV_DEMO_PASSWORD", QStringLiteral("qv_demo")));
        login->btnOK->click();
    });
    answer->start();
    TProgramObjects program = StartProgram();
    TMainForm *mainForm = program.MainForm.get();
    QApplication::processEvents();
    const bool ready = mainForm->MainConn->connected() && mainForm->menuBar()->actions().size() > 4;
    marks.mark();
    marks.markProcessorTime();
    std::printf("%s\n", marks.line().constData());
    std::printf("%s %lld\n", ready ? "ready" : "failed", static_cast<long long>(mainForm->menuBar()->actions().size()));
    std::fflush(stdout);
    return ready ? 0 : 1;
}

// A bare Qt main window of the program's make-up, shown.
int runBareChild(int argc, char **argv)
{
    StepMarks marks;
    marks.mark();
    QApplication app(argc, argv);
    marks.mark();
    QMainWindow window;
    window.resize(1024, 700);
    for (int i = 0; i < 8; ++i) {
        QMenu *menu = window.menuBar()->addMenu(QStringLiteral("Меню %1").arg(i + 1));
        for (int j = 0; j < 6; ++j)
            menu->addAction(QStringLiteral("Пункт %1").arg(j + 1));
    }
    QToolBar *bar = window.addToolBar(QStringLiteral("bar"));
    for (int i = 0; i < 6; ++i)
        bar->addAction(window.style()->standardIcon(QStyle::StandardPixmap(QStyle::SP_FileIcon + i)),
                       QStringLiteral("Кнопка %1").arg(i + 1));
    window.setCentralWidget(new QMdiArea);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("<Не подключено>")));
    window.show();
    QApplication::processEvents();
    marks.mark();
    marks.markProcessorTime();
    std::printf("%s\nready\n", marks.line().constData());
    std::fflush(stdout);
    return 0;
}

// Starts the benchmark's own program with childArgument as often as the state asks and times each start
// to its "ready" line; the child's marks become the counters named by steps.
void MeasureChildStarts(benchmark::State &state, const QString &childArgument, const QList<const char *> &steps)
{
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    if (!childEnvironment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        childEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer timer;
        const qint64 start = monotonicNanoseconds();
        childEnvironment.insert(QStringLiteral("QV_BENCH_CHILD_START"), QString::number(start));
        child.setProcessEnvironment(childEnvironment);
        timer.start();
        child.start(QCoreApplication::applicationFilePath(), {childArgument});
        QByteArray output;
        while (!output.contains("ready") && !output.contains("failed") && child.waitForReadyRead(30000))
            output += child.readAllStandardOutput();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        child.waitForFinished(30000);
        output += child.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        if (!lines.value(1).startsWith("ready")) {
            state.SkipWithError(("the start-up did not finish: " + output + child.readAllStandardError()).constData());
            break;
        }
        state.SetIterationTime(seconds);
        const QList<QByteArray> values = lines.value(0).split(' ');
        for (int i = 0; i < int(steps.size()) && i + 1 < values.size(); ++i)
            state.counters[steps.at(i)] = values.at(i + 1).toDouble();
    }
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
    MeasureChildStarts(state, QStringLiteral("--child"), QList<const char *>(std::begin(kSteps), std::end(kSteps)));
}
BENCHMARK(BM_ProcessStartToMainWindowReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void BM_BareQtMainWindowShown(benchmark::State &state)
{
    MeasureChildStarts(state, QStringLiteral("--bare-child"), {"main", "application", "shown", "cpu"});
}
BENCHMARK(BM_BareQtMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0)
            return runChild(argc, argv);
        if (std::strcmp(argv[i], "--bare-child") == 0)
            return runBareChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
