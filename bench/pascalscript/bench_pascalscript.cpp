// Loops of the script engine against the same loops compiled as C++ (and, by hand, against Python 3
// with loops.py beside this file):
//   build/bench/pascalscript/bench_pascalscript --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   python3 bench/pascalscript/loops.py

#include "platform/pascalscript/scriptengine.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Sums 1 to 10,000,000 into an Int64, giving 50,000,005,000,000, which does not fit in 32 bits.
const char *const kIntegerLoop = R"(var i: Integer; s: Int64;
begin
  s := 0;
  for i := 1 to 10000000 do
    s := s + i;
end.)";

const char *const kStringLoop = R"(var i: Integer; s: string;
begin
  s := '';
  for i := 1 to 1000000 do
    s := s + 'x';
end.)";

// Computes the same sum as kIntegerLoop with a while loop, so the two loop forms can be compared
// on equal work.
const char *const kWhileLoop = R"(var i: Integer; s: Int64;
begin
  s := 0;
  i := 0;
  while i < 10000000 do begin
    i := i + 1;
    s := s + i;
  end;
end.)";

// Fib(25) is 75,025, and it is reached through 242,785 recursive calls, so this script measures
// the cost of a call.
const char *const kCalls = R"(function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
var r: Integer;
begin
  r := Fib(25);
end.)";

// Compiles once, outside the timed loop, and runs the same compiled program on each iteration; the
// result check reads the variable left by the last run.
void runScript(benchmark::State &state, const char *source, const char *variable, const QVariant &expected)
{
    qv::ps::ScriptEngine engine;
    engine.setStepLimit(0);
    // A script that fails to compile skips the benchmark before any timing happens.
    if (!engine.compile(QString::fromUtf8(source))) {
        state.SkipWithError("the script does not compile");
        return;
    }
    for (auto _ : state)
        engine.run();
    if (engine.variable(QString::fromLatin1(variable)) != expected)
        state.SkipWithError("wrong result");
}

void ScriptIntegerAdditions(benchmark::State &state)
{
    runScript(state, kIntegerLoop, "s", QVariant(qlonglong(50000005000000)));
}

void ScriptIntegerWhileLoop(benchmark::State &state)
{
    runScript(state, kWhileLoop, "s", QVariant(qlonglong(50000005000000)));
}

void ScriptStringConcatenation(benchmark::State &state)
{
    runScript(state, kStringLoop, "s", QVariant(QString(1000000, u'x')));
}

void ScriptCalls(benchmark::State &state)
{
    runScript(state, kCalls, "r", QVariant(75025));
}

void CppIntegerAdditions(benchmark::State &state)
{
    // Declared volatile so the bound is unknown at compile time and the loop cannot be folded into
    // a constant.
    volatile int n = 10000000;
    for (auto _ : state) {
        int64_t s = 0;
        for (int i = 1; i <= n; ++i) {
            s = s + i;
            benchmark::DoNotOptimize(s); // keep the loop a loop, as the script runs it
        }
        benchmark::DoNotOptimize(s);
    }
}

void CppStringConcatenation(benchmark::State &state)
{
    volatile int n = 1000000;
    for (auto _ : state) {
        QString s;
        for (int i = 1; i <= n; ++i)
            s += QStringLiteral("x"); // what a C++ programmer writes; s = s + "x" would copy s each time
        benchmark::DoNotOptimize(s);
    }
}

// Builds a source of 20 similar functions plus a main block; each iteration compiles it in a fresh
// engine and never runs it.
void CompileCardScript(benchmark::State &state)
{
    QString source = QStringLiteral("var Total: Integer; Names: array of string;\n");
    for (int k = 0; k < 20; ++k)
        source += QStringLiteral("function Check%1(const S: string; N: Integer): Boolean;\n"
                                 "var i: Integer;\nbegin\n  Result := False;\n"
                                 "  for i := 1 to Length(S) do\n    if S[i] in ['0'..'9'] then Inc(Total, N);\n"
                                 "  if Total > 10 then Result := Trim(S) <> '' else Result := Pos('x', S) > 0;\nend;\n")
                      .arg(k);
    source += QStringLiteral("begin\n  SetLength(Names, 2);\n  if Check0('a1', 2) then Total := 0;\nend.");
    for (auto _ : state) {
        qv::ps::ScriptEngine engine;
        if (!engine.compile(source))
            state.SkipWithError("the script does not compile");
    }
}

} // namespace

// Each script benchmark sits next to its C++ counterpart; compiling is reported in microseconds
// because it is much shorter than the loops.
BENCHMARK(ScriptIntegerAdditions)->Unit(benchmark::kMillisecond);
BENCHMARK(CppIntegerAdditions)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptIntegerWhileLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptStringConcatenation)->Unit(benchmark::kMillisecond);
BENCHMARK(CppStringConcatenation)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileCardScript)->Unit(benchmark::kMicrosecond);

// Uses the plain Google Benchmark main, with no Qt application object, unlike the widget
// benchmarks.
BENCHMARK_MAIN();
