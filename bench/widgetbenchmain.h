#pragma once
// The main routine of the benchmarks that need widgets: a QApplication on the offscreen platform (unless
// the environment names another), then the registered benchmarks. `prepare` runs once the application
// exists and the command line is read; `finish` runs before the application goes.
#include "platform/core/localzone.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {},
                               const std::function<void()> &finish = {})
{
    // As the program does at its start.
    qv::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    return 0;
}
