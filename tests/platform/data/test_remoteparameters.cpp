/*
 * Tests how output parameters of a procedure call are rewritten into a batch: references are found
 * and replaced by name, each output written with OUT becomes a declared variable seeded from its
 * reference and selected at the end, and SendParameters adds null-to-literal rewriting and returns
 * the names still sent as markers. ReadOutputs then copies the trailing result row back into the
 * caller's Parameters and clears OutputPending, so it follows SendParameters on the same
 * RemoteParameters. The last two tests use the live test database from qvtest: EAdoOleException
 * must record the data set that failed, and a refused filter must throw.
 */
#include "qvtest.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/eadooleexception.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/recordset.h"
#include "platform/data/connection/remoteparameters.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Returns the Parameters that parseSql derives from the text, the starting point for each
// rewriting case.
Parameters parametersOf(const QString &text)
{
    Parameters params;
    params.parseSql(text);
    return params;
}

} // namespace

TEST(RemoteParameters, FindsReferencesFollowedByADelimiter)
{
    // Positions are 1-based and point at the colon; 0 means no match. In the first case the colon
    // of ":Idx" is at 11 but "x" follows the name, so the match is the colon at 17, where the end
    // of text ends the name.
    struct Case {
        const char *text;
        const char *name;
        int from;
        int expected;
    };
    const Case cases[] = {
        {"EXEC st_X :Idx, :Id", "Id", 1, 17},       // Idx is no reference to Id; the end counts as a blank
        {"EXEC st_X :Id, :Idx", "Id", 1, 11},
        {"EXEC st_X (:Id)", "Id", 1, 12},
        {"select :Id;\r\n:Id\n", "Id", 9, 14},
        {"select :id", "Id", 1, 0},                // case matters
        {"select :Id", "Id", 9, 0},
        {"select :Id:integer", "Id", 1, 0},
    };
    // In the fourth case the first colon is at 8, before the start at 9, so the reference after
    // the line break, at 14, is found. A colon after the name, as in ":Id:integer", does not end
    // it.
    for (const Case &c : cases)
        EXPECT_EQ(FindParamRef(QString::fromLatin1(c.text), QString::fromLatin1(c.name), c.from), c.expected) << c.text;

    QString result;
    // Only whole references are replaced: ":AB" stays while both ":A" become "null".
    ReplaceParamRef(QStringLiteral("f(:A, :AB, :A)"), QStringLiteral("A"), QStringLiteral("null"), result);
    EXPECT_EQ(result, QStringLiteral("f(null, :AB, null)"));
    // The inserted "(:A)" is not replaced again, so a replacement may contain the reference it
    // replaces.
    ReplaceParamRef(QStringLiteral("f(:A)"), QStringLiteral("A"), QStringLiteral("(:A)"), result);
    EXPECT_EQ(result, QStringLiteral("f((:A))"));
}

TEST(RemoteParameters, OutputParametersBecomeBatchVariablesSelectedAtTheEnd)
{
    struct Case {
        const char *name;
        const char *text;
        QList<std::pair<const char *, FieldType>> outputs;
        const char *expected;
    };
    // Each rewrite puts its declaration in front of the text, so with two outputs the later
    // parameter's declaration comes first, while the one select lists them in parameter order.
    // String maps to varchar(8000) here. The last case shows that the direction alone changes
    // nothing without OUT in the text.
    const Case cases[] = {
        {"integer key", "EXEC st_X :Id OUT, :Name", {{"Id", FieldType::Integer}},
         " declare @Id int set @Id = :Id EXEC st_X @Id OUT, :Name select @Id as Id"},
        {"OUTPUT with a blank before the comma", "EXEC st_X :Id OUTPUT , :Name", {{"Id", FieldType::LargeInt}},
         " declare @Id bigint set @Id = :Id EXEC st_X @Id OUTPUT , :Name select @Id as Id"},
        {"two outputs share one select", "EXEC st_X :A OUT, :B OUT", {{"A", FieldType::DateTime}, {"B", FieldType::String}},
         " declare @B varchar(8000) set @B = :B  declare @A datetime set @A = :A EXEC st_X @A OUT, @B OUT select @A as A, @B as B"},
        {"an output without OUT stays", "EXEC st_X :Id, :Name", {{"Id", FieldType::Integer}}, "EXEC st_X :Id, :Name"},
    };
    for (const Case &c : cases) {
        Parameters params = parametersOf(QString::fromLatin1(c.text));
        for (const auto &[name, type] : c.outputs) {
            // The OUT keyword in the text decides the rewrite only together with this type and
            // direction.
            params.paramByName(QString::fromLatin1(name))->setDataType(type);
            params.paramByName(QString::fromLatin1(name))->setDirection(ParameterDirection::InputOutput);
        }
        RemoteParameters remote;
        QString text = QString::fromLatin1(c.text);
        bool changed = false;
        // The call comes before "|| changed" so that short-circuiting never skips a parameter
        // after the first change.
        for (int i = 0; i < params.count(); ++i)
            changed = remote.RewriteOutParam(text, params, i) || changed;
        EXPECT_EQ(text.toStdString(), std::string(c.expected)) << c.name;
        EXPECT_EQ(changed, text != QString::fromLatin1(c.text)) << c.name;
        // OutputPending tells the caller that a result row with outputs is still to be read.
        EXPECT_EQ(remote.OutputPending, changed) << c.name;
    }
}

TEST(RemoteParameters, SendingLeavesNullsAsLiteralsAndOutputsAsInputs)
{
    const QString own = QStringLiteral("EXEC st_USR_Actions :IdAction OUTPUT , :ActionDescription, :ActionAlias, :ObjectName, 0");
    Parameters params = parametersOf(own);
    // RETURN_VALUE has no reference in the text; the sent list below drops it.
    params.add(QStringLiteral("RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    params.paramByName(u"IdAction")->setDataType(FieldType::Integer);
    params.paramByName(u"IdAction")->setDirection(ParameterDirection::InputOutput);
    // A null output is seeded with the literal null, while the null input ActionAlias is written
    // as null in place of its marker.
    params.paramByName(u"IdAction")->setValue(qv::nullVariant());
    params.paramByName(u"ActionDescription")->setValue(QStringLiteral("Просмотр"));
    params.paramByName(u"ActionAlias")->setValue(qv::nullVariant());
    params.paramByName(u"ObjectName")->setValue(QStringLiteral("sp_view"));

    // Each run starts from the data set's own text, so the prefixes never pile up.
    for (int run = 0; run < 2; ++run) {
        // Only the copy is cut down to the parameters still sent; the full list in params is what
        // ReadOutputs fills.
        Parameters sending = params;
        RemoteParameters remote;
        QString text = own;
        const QStringList sent = remote.SendParameters(text, sending);
        EXPECT_EQ(text, QStringLiteral(" declare @IdAction int set @IdAction = null EXEC st_USR_Actions @IdAction OUTPUT , "
                                       ":ActionDescription, null, :ObjectName, 0 select @IdAction as IdAction"))
            << run;
        EXPECT_EQ(sent, (QStringList{QStringLiteral("ActionDescription"), QStringLiteral("ObjectName")}));
        EXPECT_EQ(sending.count(), 2);
        // The size matches the eight characters of the value.
        EXPECT_EQ(sending.paramByName(u"ActionDescription")->size(), 8);
        EXPECT_TRUE(remote.OutputPending);

        // The result row gives the output back to the caller's parameter.
        auto row = std::make_shared<RowStore>(QList<ColumnInfo>{ColumnInfo{QStringLiteral("IdAction"), FieldType::Integer}});
        // The column is named after the output parameter, which is how ReadOutputs finds its
        // target.
        row->setValue(row->appendRow(), 0, 17);
        remote.ReadOutputs(Recordset(row), params);
        EXPECT_EQ(params.paramByName(u"IdAction")->value().toInt(), 17);
        EXPECT_FALSE(remote.OutputPending);
        // Resetting to null makes the second run start as the first did.
        params.paramByName(u"IdAction")->setValue(qv::nullVariant());
    }

    // An output parameter with a value keeps it and goes as an input.
    Parameters withValue = parametersOf(QStringLiteral("EXEC st_X :Id OUT"));
    withValue.paramByName(u"Id")->setDataType(FieldType::Integer);
    // Unlike the null case, the value is kept: the variable is set from the marker and Id is sent,
    // now as an input.
    withValue.paramByName(u"Id")->setDirection(ParameterDirection::Output);
    withValue.paramByName(u"Id")->setValue(5);
    RemoteParameters remote;
    QString text = QStringLiteral("EXEC st_X :Id OUT");
    EXPECT_EQ(remote.SendParameters(text, withValue), QStringList{QStringLiteral("Id")});
    EXPECT_EQ(text, QStringLiteral(" declare @Id int set @Id = :Id EXEC st_X @Id OUT select @Id as Id"));
    EXPECT_EQ(withValue.paramByName(u"Id")->direction(), ParameterDirection::Input);
}

TEST(EAdoOleException, CarriesTheComponentOnWhichTheErrorArose)
{
    Connection conn;
    conn.setConnectionString(qvtest::database().connectionString());
    auto query = std::make_unique<Query>();
    query->setConnection(&conn);
    query->setSqlText(QStringLiteral("select * from no_such_table"));
    try {
        // guard runs the call and turns a database error raised in it into EAdoOleException naming
        // the given component.
        EAdoOleException::guard(query.get(), [&] { query->open(); });
        FAIL() << "no error";
    } catch (const EAdoOleException &e) {
        EXPECT_EQ(e.Component(), query.get());
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table")));
        EAdoOleException copy = e;
        // After the query is destroyed, a copy of the exception reports no component rather than
        // the old pointer.
        query.reset();
        EXPECT_EQ(copy.Component(), nullptr);
    }
    // Other failures pass unchanged.
    EXPECT_THROW(EAdoOleException::guard(nullptr, [] { throw DataError(QStringLiteral("x")); }), DataError);
    EXPECT_EQ(EAdoOleException::guard(nullptr, [] { return 4; }), 4);
}

TEST(DataSetFilter, ARefusedFilterRaisesInsteadOfShowingAllRows)
{
    Connection conn;
    conn.setConnectionString(qvtest::database().connectionString());
    Query q;
    q.setConnection(&conn);
    q.setSqlText(QStringLiteral("select n from generate_series(1, 5) n"));
    q.open();
    // Of the five rows only 4 and 5 pass "n > 3".
    q.setFilter(QStringLiteral("n > 3"));
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 2);
    // An unknown field or bad syntax throws DataError; the count check after it ensures the data
    // set did not fall back to all five rows.
    EXPECT_THROW(q.setFilter(QStringLiteral("no_such_field = 1")), DataError);
    EXPECT_THROW(q.setFilter(QStringLiteral("n >>> (")), DataError);
    EXPECT_NE(q.recordCount(), 5);
}
