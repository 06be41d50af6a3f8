/*
 * Tests how SqlText scans SQL text and how ProcedureCall reads EXEC texts, using tables of cases.
 * SqlText must find parameter names, split a script into statements and tell whether text holds
 * anything besides comments and whitespace. In every case quotes, comments and dollar-quoted
 * bodies must be skipped. ProcedureCall cases are compared through describe, which flattens a
 * parsed call into one string, so a single equality check covers the name, each argument's kind,
 * text, name and OUT flag, and the return variable.
 */
#include "platform/data/connection/procedurecall.h"
#include "platform/data/connection/sqltext.h"

#include <gtest/gtest.h>

using namespace qv::data;

TEST(SqlText, FindsParametersOutsideQuotesCommentsAndBodies)
{
    // One row of the parameter table; an empty names string means the text must yield no
    // parameters at all.
    struct Case {
        const char *text;
        const char *names; // joined by '|'
    } cases[] = {
        {"SELECT * FROM t WHERE IdAction = :IdAction", "IdAction"},
        {"select :A, :b,:C)", "A|b|C"},
        {"select ':NotAParam', \":Nor\" , [x:y] from t where a=:Real", "Real"},
        {"select * from [dbo].[t:x] where a = any(ARRAY[:A, :B]) and c[:I] = 1", "A|B|I"},
        {"select array [:A] from t", "A"},
        {"select x::int, :P::text from t", "P"},
        {"-- :Commented\nselect /* :also */ :Live /* nested /* :x */ still */", "Live"},
        {"do $$ begin perform :inside; end $$; select $tag$ :y $tag$, :Outside", "Outside"},
        {"select :IdBaseType:integer, :Created:datetime", "IdBaseType:integer|Created:datetime"},
        {"select :A, :a, :B", "A|B"},
        {"select 'it''s :x' || :Y", "Y"},
        {"select $1, :Z", "Z"},
        {"select : , :=", ""},
    };
    // Comparing joined strings checks order as well as content. The cases require a name to be
    // reported once even when it repeats with other letter case (":A, :a" gives only A), "::"
    // casts to be ignored, and a ":type" suffix to stay part of the name.
    for (const Case &c : cases) {
        const QString expected = QString::fromUtf8(c.names);
        // Streaming the SQL into the failure message shows which row of the table failed.
        EXPECT_EQ(SqlText::parameterNames(QString::fromUtf8(c.text)).join(u'|'), expected) << c.text;
    }
}

TEST(SqlText, SplitsStatementsOnlyAtTopLevelSemicolons)
{
    // The script puts a semicolon inside a string, inside a line comment and inside a
    // dollar-quoted body, then adds an empty statement and trailing blanks. Only the three real
    // statements may come back.
    const QStringList parts = SqlText::splitStatements(
        QStringLiteral("insert into t values (';'); -- a; b\nselect 1;\n do $$ begin x; end $$ ;  ; "));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].trimmed(), QStringLiteral("insert into t values (';')"));
    // A comment before a statement stays in that statement's text rather than being split off.
    EXPECT_EQ(parts[1].trimmed(), QStringLiteral("-- a; b\nselect 1"));
    EXPECT_TRUE(parts[2].contains(QLatin1String("begin x; end")));
    // The apostrophe inside the line comment must not open a string, so text made only of comments
    // and whitespace has no content.
    EXPECT_FALSE(SqlText::hasContent(QStringLiteral(" -- it's only a comment\n /* 'q' */ ")));
}

namespace {

// A compact picture of a parsed call: name(arg, arg) with each argument as [@name=]kind:text[ OUT].
QString describe(const ProcedureCall &call)
{
    QStringList args;
    for (const ProcedureArgument &a : call.arguments) {
        QString s;
        if (!a.name.isEmpty())
            s += u'@' + a.name + u'=';
        // Each kind becomes a one-letter prefix (p, l, v, d), so the expected strings in the table
        // can state an argument's kind compactly.
        switch (a.kind) {
        case ProcedureArgument::Kind::Parameter: s += QStringLiteral("p:"); break;
        case ProcedureArgument::Kind::Literal: s += QStringLiteral("l:"); break;
        case ProcedureArgument::Kind::Variable: s += QStringLiteral("v:"); break;
        case ProcedureArgument::Kind::Default: s += QStringLiteral("d:"); break;
        }
        s += a.text;
        if (a.output)
            s += QStringLiteral(" OUT");
        args.append(s);
    }
    // A return variable is put in front as "@rc = ", matching the "EXEC @rc = sp" form of the
    // input.
    QString out = call.name + u'(' + args.join(QStringLiteral(", ")) + u')';
    if (!call.returnVariable.isEmpty())
        out = u'@' + call.returnVariable + QStringLiteral(" = ") + out;
    return out;
}

} // namespace

TEST(ProcedureCall, ReadsExecTexts)
{
    struct Case {
        const char *text;
        const char *parsed; // nullptr: not a procedure call
    } cases[] = {
        {"EXEC st_USR_Actions :IdAction OUTPUT , :ActionDescription, :ActionAlias, :ObjectName, 0",
         "st_USR_Actions(p:IdAction OUT, p:ActionDescription, p:ActionAlias, p:ObjectName, l:0)"},
        {"exec st_USR_Permissions :IdRole, :IdAction, 2", "st_USR_Permissions(p:IdRole, p:IdAction, l:2)"},
        {"EXECUTE dbo.sp_X;1 @IdInstance = :IdInstance, @Action = 2",
         "dbo.sp_X;1(@IdInstance=p:IdInstance, @Action=l:2)"},
        {"EXEC st_PG_MD_InFile @Action = 2", "st_PG_MD_InFile(@Action=l:2)"},
        {"  exec [dbo].[sp y] N'текст', 'it''s', -1.5e3, NULL, DEFAULT, 0x0A0B, word ; ",
         "dbo.sp y(l:N'текст', l:'it''s', l:-1.5e3, l:NULL, d:DEFAULT, l:0x0A0B, l:word)"},
        {"EXEC @rc = sp_Z @Out = @v OUT", "@rc = sp_Z(@Out=v:v OUT)"},
        {"EXEC sp_databases", "sp_databases()"},
        {"/* c */ EXEC sp_A :X:integer out -- tail", "sp_A(p:X:integer OUT)"},
        {"SELECT * FROM t", nullptr},
        {"EXEC sp_A 1; SELECT 2", nullptr},
        {"EXECsp_A", nullptr},
        {"EXEC sp_A 'unterminated", nullptr},
        {"EXEC sp_A 1 2", nullptr},
    };
    for (const Case &c : cases) {
        const auto call = ProcedureCall::parse(QString::fromUtf8(c.text));
        // A null expected string marks texts that must be refused: another statement after the
        // semicolon, no space after EXEC, an unterminated string, and two arguments without a
        // comma. A lone trailing semicolon is still accepted.
        if (!c.parsed) {
            EXPECT_FALSE(call.has_value()) << c.text;
            continue;
        }
        // ASSERT stops this test before *call is dereferenced when parse returned nothing.
        ASSERT_TRUE(call.has_value()) << c.text;
        EXPECT_EQ(describe(*call), QString::fromUtf8(c.parsed)) << c.text;
    }
}
