// Compile errors: where they are reported and what they say.

#include "scripttest.h"

#include <gtest/gtest.h>

namespace {

// One source that must fail with exactly one message. A column of 0 skips the column check, for
// errors whose column depends on where a depth limit is reached.
struct CompileCase {
    const char *name;
    QString source;
    int line;
    int column;
    const char *fragment; // part of the message
};

// Wraps the literal 1 in depth pairs of parentheses: depth 2 gives "var x: Integer; begin x :=
// ((1)) end.". With 300 the parser must report too deep nesting instead of recursing until it
// fails.
QString deepExpression(int depth)
{
    return QStringLiteral("var x: Integer; begin x := ") + QString(depth, u'(') + u'1' + QString(depth, u')') +
           QStringLiteral(" end.");
}

TEST(PascalCompile, ErrorsArePlacedAndWorded)
{
    // Line and column count from 1, and the column marks the start of the offending token: in "  x
    // := 1;" the unknown x is at 2:3 after two spaces. The fragments are parts of the Russian
    // message text, matched verbatim.
    const CompileCase cases[] = {
        {"unknown identifier", QStringLiteral("begin\n  x := 1;\nend."), 2, 3, "Неизвестный идентификатор 'x'"},
        {"type mismatch", QStringLiteral("var i: Integer;\nbegin\n  i := 'abc';\nend."), 3, 8,
         "Несовместимые типы: 'Integer' и 'string'"},
        {"missing semicolon", QStringLiteral("var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend."), 4, 3,
         "Ожидается ';'"},
        {"external declarations are refused",
         QStringLiteral("function MessageBox(h: Integer): Integer; external 'user32.dll';\nbegin end."), 1, 43,
         "external запрещены"},
        {"external after forward-style directives",
         QStringLiteral("procedure Beep; stdcall;\n  external 'kernel32.dll' name 'Beep';\nbegin end."), 2, 3,
         "external"},
        {"too many arguments", QStringLiteral("procedure P(a: Integer); begin end;\nbegin\n  P(1, 2);\nend."), 3, 8,
         "Слишком много параметров"},
        {"too few arguments", QStringLiteral("procedure P(a, b: Integer); begin end;\nbegin\n  P(1);\nend."), 3, 3,
         "Недостаточно параметров"},
        {"break outside a loop", QStringLiteral("begin\n  Break;\nend."), 2, 3, "только внутри цикла"},
        {"forward routine never defined", QStringLiteral("procedure P; forward;\nbegin P end."), 1, 11,
         "объявлена, но не описана"},
        {"duplicate identifier", QStringLiteral("var a: Integer;\n    a: string;\nbegin end."), 2, 5, "уже объявлен"},
        {"unterminated string", QStringLiteral("var s: string;\nbegin\n  s := 'abc;\nend."), 3, 8, "Незакрытая строка"},
        {"unterminated comment", QStringLiteral("begin { never closed\nend."), 1, 7, "Незакрытый комментарий"},
        {"assignment to a const parameter",
         QStringLiteral("procedure P(const s: string); begin s := 'x'; end;\nbegin end."), 1, 37, "нельзя присвоить"},
        {"with is not supported", QStringLiteral("begin\n  with x do;\nend."), 2, 3, "with"},
        {"var parameter needs a variable",
         QStringLiteral("procedure P(var n: Integer); begin end;\nbegin\n  P(5);\nend."), 3, 5, "нужна переменная"},
        {"var parameter of another type",
         QStringLiteral("procedure P(var n: Integer); begin end;\nvar b: Byte;\nbegin\n  P(b);\nend."), 4, 5,
         "должен совпадать"},
        {"a procedure has no value", QStringLiteral("procedure P; begin end;\nvar i: Integer;\nbegin\n  i := P;\nend."),
         4, 8, "не возвращает значения"},
        {"invalid character", QStringLiteral("var x: Integer;\nbegin\n  x := 1 ? 2;\nend."), 3, 10,
         "Недопустимый символ '?'"},
        {"an expression is no statement", QStringLiteral("var i: Integer;\nbegin\n  i;\nend."), 3, 3,
         "значение выражения не используется"},
        {"set of a range too large", QStringLiteral("type T = set of 0..1000;\nbegin end."), 1, 10, "Множество"},
        {"operator on wrong types", QStringLiteral("var s: string;\nbegin\n  s := 'a' - 1;\nend."), 3, 12,
         "неприменим"},
        {"unknown type", QStringLiteral("var x: TFoo;\nbegin end."), 1, 8, "Неизвестный тип 'TFoo'"},
        {"raise needs an exception", QStringLiteral("begin\n  raise 5;\nend."), 2, 9, "raise"},
        {"missing then", QStringLiteral("begin\n  if True WriteLn(1);\nend."), 2, 11, "Ожидается 'then'"},
        {"nesting too deep", deepExpression(300), 1, 0, "Слишком глубокая вложенность"},
        {"an operator chain too long",
         QStringLiteral("var x: Integer; begin x := x") + QStringLiteral(" + 1").repeated(600) +
             QStringLiteral(" end."),
         1, 0, "Слишком глубокая вложенность"},
        {"array too large", QStringLiteral("var a: array[0..100000000] of Integer;\nbegin end."), 1, 8,
         "Слишком большой массив"},
        {"nested array too large",
         QStringLiteral("type TRow = array[0..9999] of Integer;\n  TGrid = array[0..999] of TRow;\nbegin end."), 2, 11,
         "Слишком большой массив"},
        {"constant index out of bounds", QStringLiteral("var a: array[1..3] of Integer;\nbegin\n  a[4] := 0;\nend."), 3,
         5, "вне границ"},
        {"goto is not supported", QStringLiteral("label 1;\nbegin end."), 1, 1, "goto"},
    };
    // A fresh engine per case, so nothing from an earlier compile changes the next one.
    for (const CompileCase &c : cases) {
        qv::ps::ScriptEngine engine;
        EXPECT_FALSE(engine.compile(c.source)) << c.name;
        // ASSERT stops the test here because front() below needs at least one message; more than
        // one would mean the compiler went on past the first error.
        ASSERT_EQ(engine.messages().size(), 1) << c.name;
        const qv::ps::CompileMessage &m = engine.messages().front();
        EXPECT_EQ(m.line, c.line) << c.name << ": " << m.text.toStdString();
        if (c.column > 0) {
            EXPECT_EQ(m.column, c.column) << c.name << ": " << m.text.toStdString();
        }
        // contains is used instead of equality so the full wording may grow around the fixed
        // fragment.
        EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.fragment))) << c.name << ": " << m.text.toStdString();
        // After a failed compile the engine must hold no program at all.
        EXPECT_FALSE(engine.isCompiled()) << c.name;
    }
}

TEST(PascalCompile, MessagesReadAsTheHostShowsThem)
{
    qv::ps::ScriptEngine engine;
    ASSERT_FALSE(engine.compile(QStringLiteral("begin\n  Foo;\nend.")));
    // toString formats a message as "[Ошибка] (line:column): text".
    EXPECT_EQ(engine.messages().front().toString(), QStringLiteral("[Ошибка] (2:3): Неизвестный идентификатор 'Foo'"));
}

TEST(PascalCompile, CompilingDoesNotRun)
{
    int calls = 0;
    qv::ps::ScriptEngine engine;
    engine.host().addRoutine(QStringLiteral("procedure Touch;"), [&calls](qv::ps::HostCall &) {
        ++calls;
        return QVariant();
    });
    // A bare statement list without begin or end is accepted as a program; compiling must not call
    // host routines, only run does, once per call.
    ASSERT_TRUE(engine.compile(QStringLiteral("Touch; Touch;")));
    EXPECT_EQ(calls, 0);
    engine.run();
    EXPECT_EQ(calls, 2);
}

TEST(PascalCompile, AFailedCompilationLeavesNothingToRun)
{
    qv::ps::ScriptEngine engine;
    ASSERT_TRUE(engine.compile(QStringLiteral("begin end.")));
    // The failed second compile discards the program from the first one, so run throws instead of
    // running "begin end.".
    ASSERT_FALSE(engine.compile(QStringLiteral("begin x end.")));
    EXPECT_THROW(engine.run(), qv::Exception);
}

} // namespace
