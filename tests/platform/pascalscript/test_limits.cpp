// A script cannot hang the program: step budget, cancellation, depth limit.

#include "scripttest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using qv::ps::HostCall;
using qv::ps::ScriptAborted;
using qv::ps::ScriptEngine;

namespace {

// Runs a compiled script and returns why it was aborted; if the run ends normally it records a
// test failure and returns Depth, so a caller's comparison against StepLimit or Cancelled fails as
// well.
ScriptAborted::Reason abortReason(ScriptEngine &engine)
{
    try {
        engine.run();
    } catch (const ScriptAborted &a) {
        return a.reason();
    }
    ADD_FAILURE() << "the run was not aborted";
    return ScriptAborted::Reason::Depth;
}

// Each script would run for a very long time: a bare while loop, a repeat loop, nested for loops
// of a million by a million iterations, and a procedure that calls itself twice per level for
// about 2^40 calls. Each must stop with the step budget, whether the steps come from loops or from
// calls.
TEST(PascalLimits, EndlessLoopsUseUpTheStepBudget)
{
    const char *loops[] = {
        "begin while True do ; end.",
        "var i: Integer; begin repeat i := i + 1 until False; end.",
        "var i, j: Integer; begin for i := 1 to 1000000 do for j := 1 to 1000000 do ; end.",
        "procedure P(n: Integer); begin if n > 0 then begin P(n - 1); P(n - 1); end; end; begin P(40); end.",
    };
    for (const char *source : loops) {
        ScriptEngine engine;
        engine.setStepLimit(10000);
        ASSERT_TRUE(engine.compile(QString::fromLatin1(source))) << source;
        EXPECT_EQ(abortReason(engine), ScriptAborted::Reason::StepLimit) << source;
        // The count must equal the budget exactly. The engine must not overshoot even when it
        // counts in blocks or counts calls.
        EXPECT_EQ(engine.stepsTaken(), 10000) << source;
        // the engine can run again
        EXPECT_EQ(abortReason(engine), ScriptAborted::Reason::StepLimit) << source;
    }
}

// Loops whose bodies call nothing count their steps in blocks: the budget must still run out on the same
// step, after a break, and after a body that raised part-way through a block.
TEST(PascalLimits, EveryIterationOfASimpleBodyIsAStep)
{
    struct Case {
        const char *source;
        qint64 limit;
        qint64 steps; // taken when the run ended
        bool aborted;
        const char *variable;
        qint64 value;
    };
    // Worked numbers: with a budget of 10000, the first loop stops after 10000 iterations, leaving
    // i at 10001 and s at 1+…+10000 = 50005000. s first exceeds 100 on iteration 51, so t = 9000 -
    // 50. A 9000-iteration loop fits a 9000 budget exactly, but 9001 iterations do not. In the
    // Break case the first loop takes 7000 steps and in the div case 5000 steps (the raising one
    // counts), leaving 3000 for t. A limit of 0 lets the raising loop end at i = 5000.
    const Case cases[] = {
        {"var i, s: Integer; begin for i := 1 to 1000000 do s := s + i; end.", 10000, 10000, true, "i", 10001},
        {"var i, s: Integer; begin for i := 1 to 1000000 do s := s + i; end.", 10000, 10000, true, "s", 50005000},
        {"var i: Integer; s: Int64; begin for i := 1000000 downto 1 do s := s - i; end.", 4096, 4096, true, "i",
         1000000 - 4096},
        {"var i, s, t: Integer; begin for i := 1 to 1000000 do begin s := s + 2; if s > 100 then t := t + 1; end; end.",
         9000, 9000, true, "t", 9000 - 50},
        {"var i, s: Integer; begin for i := 1 to 9000 do s := s + 1; end.", 9000, 9000, false, "s", 9000},
        {"var i, s: Integer; begin for i := 1 to 9001 do s := s + 1; end.", 9000, 9000, true, "s", 9000},
        {"var i, j, s, t: Integer; begin for i := 1 to 100000 do if i = 7000 then Break else s := s + 1; "
         "for j := 1 to 100000 do t := t + 1; end.",
         10000, 10000, true, "t", 3000},
        {"var i, j, s, t: Integer; begin try for i := 1 to 100000 do s := s + 1000 div (5000 - i); "
         "except s := -1; end; for j := 1 to 100000 do t := t + 1; end.",
         8000, 8000, true, "t", 3000},
        {"var i, s: Integer; begin try for i := 1 to 100000 do s := s + 1000 div (5000 - i); except s := -1; end; end.",
         0, 5000, false, "i", 5000},
    };
    for (const Case &c : cases) {
        ScriptEngine engine;
        engine.setStepLimit(c.limit);
        ASSERT_TRUE(engine.compile(QString::fromLatin1(c.source))) << c.source;
        if (c.aborted)
            EXPECT_EQ(abortReason(engine), ScriptAborted::Reason::StepLimit) << c.source;
        else
            EXPECT_NO_THROW(engine.run()) << c.source;
        EXPECT_EQ(engine.stepsTaken(), c.steps) << c.source;
        // Variables keep the values they had when the run stopped, so the abort point can be
        // checked from outside.
        EXPECT_EQ(engine.variable(QString::fromLatin1(c.variable)).toLongLong(), c.value) << c.source;
    }
}

// The abort must pass through both the except and the finally handlers without running either, so
// WriteLn is never reached.
TEST(PascalLimits, ScriptsCannotCatchAnAbort)
{
    QStringList lines;
    ScriptEngine engine;
    engine.setStepLimit(5000);
    engine.host().addVariadicRoutine(QStringLiteral("WriteLn"), [&lines](HostCall &call) {
        lines << call.args.value(0).toString();
        return QVariant();
    });
    ASSERT_TRUE(engine.compile(QStringLiteral(R"(begin
  while True do
    try
      try
        while True do ;
      finally
        WriteLn('finally');
      end;
    except
      WriteLn('caught');
    end;
end.)")));
    EXPECT_EQ(abortReason(engine), ScriptAborted::Reason::StepLimit);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u',').toStdString();
}

// A limit of 0 disables the budget, but steps are still counted: one per iteration, 200000 in all.
TEST(PascalLimits, TheDefaultBudgetIsFiniteAndZeroMeansNone)
{
    ScriptEngine engine;
    EXPECT_GT(engine.stepLimit(), 0);
    engine.setStepLimit(0);
    ASSERT_TRUE(engine.compile(QStringLiteral("var i, n: Integer; begin for i := 1 to 200000 do n := n + 1; end.")));
    engine.run();
    EXPECT_EQ(engine.stepsTaken(), 200000);
}

TEST(PascalLimits, CancelFromAnotherThread)
{
    ScriptEngine engine;
    // With no budget, only cancel() can end the endless loop.
    engine.setStepLimit(0);
    std::atomic<bool> started{false};
    engine.host().addRoutine(QStringLiteral("procedure Started;"), [&started](HostCall &) {
        started = true;
        return QVariant();
    });
    ASSERT_TRUE(engine.compile(QStringLiteral("var n: Integer; begin Started; while True do n := n + 1; end.")));
    // The reason starts as Depth, so the final check fails if the worker never sees a Cancelled
    // abort.
    ScriptAborted::Reason reason = ScriptAborted::Reason::Depth;
    bool aborted = false;
    std::thread worker([&] {
        try {
            engine.run();
        } catch (const ScriptAborted &a) {
            aborted = true;
            reason = a.reason();
        }
    });
    // Waiting for Started ensures cancel() lands during the run. A request made before run() would
    // not carry into it (see the next test), and the loop would never end.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This gives the loop time to spin, so the cancel interrupts running script code rather than
    // the host call.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine.cancel();
    // join() is safe only after cancel(), since the script loops forever otherwise.
    worker.join();
    EXPECT_TRUE(aborted);
    EXPECT_EQ(reason, ScriptAborted::Reason::Cancelled);
}

TEST(PascalLimits, CancelFromAHostRoutineStopsAtOnce)
{
    QStringList lines;
    ScriptEngine engine;
    // This cancel() comes from inside the run itself. It must take effect before the next
    // statement, which is why 'after' is never written.
    engine.host().addRoutine(QStringLiteral("procedure StopMe;"), [&engine](HostCall &) {
        engine.cancel();
        return QVariant();
    });
    engine.host().addVariadicRoutine(QStringLiteral("WriteLn"), [&lines](HostCall &call) {
        lines << call.args.value(0).toString();
        return QVariant();
    });
    ASSERT_TRUE(engine.compile(QStringLiteral("begin WriteLn('before'); StopMe; WriteLn('after'); end.")));
    EXPECT_EQ(abortReason(engine), ScriptAborted::Reason::Cancelled);
    EXPECT_EQ(lines, QStringList{QStringLiteral("before")});
    // a new run is not cancelled by the old request
    lines.clear();
    // Recompiling and running on the same engine shows the cancel request was cleared when the
    // aborted run ended.
    ASSERT_TRUE(engine.compile(QStringLiteral("begin WriteLn('again'); end.")));
    engine.run();
    EXPECT_EQ(lines, QStringList{QStringLiteral("again")});
}

TEST(PascalLimits, DeepRecursionIsAScriptError)
{
    ScriptEngine engine;
    // Unlike the step budget and cancellation, exceeding the depth limit raises EStackOverflow,
    // which the script can catch.
    engine.setMaxDepth(50);
    ASSERT_TRUE(engine.compile(QStringLiteral(
        "function D(n: Integer): Integer; begin if n = 0 then Result := 0 else Result := D(n - 1) + 1; end;\n"
        "var r: Integer; begin try r := D(100); except on E: EStackOverflow do r := -1; end; r := r + D(40); end.")));
    engine.run();
    EXPECT_EQ(engine.variable(QStringLiteral("r")).toInt(), 39);
}

TEST(PascalLimits, StringsAndArraysCannotGrowWithoutBound)
{
    EXPECT_EQ(
        scripttest::run(QStringLiteral("var s: string;\nbegin\n  SetLength(s, 100000000);\nend.")).section(u':', 0, 0),
        QStringLiteral("!ERangeError@3"));
    EXPECT_EQ(scripttest::run(QStringLiteral("var a: array of Integer;\nbegin\n  SetLength(a, 10000000);\nend."))
                  .section(u':', 0, 0),
              QStringLiteral("!ERangeError@3"));
    // A modest SetLength works normally, and WriteLn output comes back as the result.
    EXPECT_EQ(scripttest::run(QStringLiteral(
                  "var a: array of Integer;\nbegin\n  SetLength(a, 1000);\n  WriteLn(Length(a));\nend.")),
              QStringLiteral("1000"));
}

// Format weighs its result before it makes it: a width or precision given by '*' or a long argument used
// many times stops at the length cap inside the call, as a string grown any other way does.
TEST(PascalLimits, FormatCannotGrowPastTheStringCap)
{
    const struct {
        const char *name;
        const char *call;
        const char *expected;
    } cases[] = {
        {"a width by '*'", "Format('%*d', [70000000, 1])", "!ERangeError@4"},
        {"a precision by '*'", "Format('%.*d', [70000000, 1])", "!ERangeError@4"},
        {"a width beyond the integers", "Format('%*d', [5000000000, 1])", "!ERangeError@4"},
        {"a long argument twice", "Format('%0:s%0:s', [a])", "!ERangeError@4"},
        {"a width within the cap", "IntToStr(Length(Format('%*d|%-*s|', [5, 42, 3, 'ab'])))", "10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The 40000000-character SetLength on a must succeed, so a alone fits under the cap, while
        // printing it twice would not.
        const QString result = scripttest::run(
            QStringLiteral("var s, a: string;\nbegin\n  SetLength(a, 40000000);\n  s := %1;\n  WriteLn(s);\nend.")
                .arg(QString::fromLatin1(c.call)));
        // Only the first 200 characters are shown, because a failing case could print tens of
        // millions of characters.
        EXPECT_EQ(result.section(u':', 0, 0), QString::fromLatin1(c.expected)) << result.left(200).toStdString();
    }
}

} // namespace

// The first script doubles s twenty times to 1048576 characters and stores 400 copies. The other
// two size 400 strings or arrays to 1048576 elements each. Far more than 64 MB is requested, one
// step at a time.
TEST(PascalLimits, ManyLongStringsUseUpTheMemoryBudget)
{
    // Each string stays under the length cap and each statement is one step: only the budget stops them.
    const char *hoarders[] = {
        "var a: array of string; s: string; i: Integer; begin s := 'x'; for i := 1 to 20 do s := s + s; "
        "SetLength(a, 400); for i := 0 to 399 do a[i] := s + IntToStr(i); end.",
        "var a: array of string; i: Integer; begin SetLength(a, 400); for i := 0 to 399 do SetLength(a[i], 1048576); end.",
        "var a: array of array of Integer; i: Integer; begin SetLength(a, 400); for i := 0 to 399 do SetLength(a[i], 1048576); end.",
    };
    for (const char *source : hoarders) {
        ScriptEngine engine;
        // The budget is given in bytes: 64 MB.
        engine.setMemoryLimit(64LL * 1024 * 1024);
        ASSERT_TRUE(engine.compile(QString::fromLatin1(source))) << source;
        try {
            engine.run();
            ADD_FAILURE() << "the run was not aborted: " << source;
        } catch (const ScriptAborted &a) {
            EXPECT_EQ(a.reason(), ScriptAborted::Reason::Memory) << source;
            // The abort message shown to users must name the 64 MB limit that was set.
            EXPECT_EQ(a.message(), QStringLiteral("Сценарий превысил предел памяти в 64 МБ и был остановлен"));
        }
        // A small script runs on the same engine afterwards.
        ASSERT_TRUE(engine.compile(QStringLiteral("var s: string; begin s := 'ok'; end.")));
        EXPECT_NO_THROW(engine.run());
    }
    // An engine that has not been configured allows 1 GiB (2^30 bytes).
    EXPECT_EQ(ScriptEngine().memoryLimit(), qint64(1) << 30);
}
