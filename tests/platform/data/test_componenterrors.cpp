/*
 * Checks that errors say where they arose. A failing statement run through a Query's open or
 * execSql, or through a Command's executeNoRecords, must raise an EAdoOleException whose
 * Component() is that same Query or Command and which carries the server's text. A value that an
 * integer Parameter refuses must raise a DataError whose message ends with the parameter's name.
 */
#include "qvtest.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/eadooleexception.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Runs f and returns the component of the EAdoOleException it must raise.
template <typename F> QObject *componentOfError(F &&f)
{
    // Only an EAdoOleException is caught here; any other exception leaves the test as an error.
    try {
        f();
    } catch (const EAdoOleException &e) {
        EXPECT_FALSE(e.serverText().isEmpty());
        return e.Component();
    }
    // When f returns without an error, the failure is recorded and nullptr makes the caller's
    // comparison fail as well.
    ADD_FAILURE() << "no EAdoOleException";
    return nullptr;
}

} // namespace

// The error report finds the data set or command behind a server error through its component.
TEST(ComponentErrors, ServerErrorsCarryTheDataSetOrCommandTheyAroseOn)
{
    Connection conn;
    conn.setConnectionString(qvtest::database().connectionString());
    conn.open();

    Query query;
    query.setConnection(&conn);
    query.setSqlText(QStringLiteral("select * from no_such_table"));
    EXPECT_EQ(componentOfError([&] { query.open(); }), &query);

    Query exec;
    exec.setConnection(&conn);
    exec.setSqlText(QStringLiteral("update no_such_table set x = 1"));
    EXPECT_EQ(componentOfError([&] { exec.execSql(); }), &exec);

    Command cmd;
    cmd.setConnection(&conn);
    cmd.setCommandText(QStringLiteral("select 1/0"));
    EXPECT_EQ(componentOfError([&] { cmd.executeNoRecords(); }), &cmd);
}

TEST(ComponentErrors, AParameterErrorNamesTheParameter)
{
    Parameter id(QStringLiteral("IdAction"), FieldType::Integer, ParameterDirection::Input, 0, QVariant());
    try {
        id.setValue(QStringLiteral("не число"));
        FAIL() << "no error for a text in an integer parameter";
    } catch (const DataError &e) {
        // After the reason's final full stop, the message has a CR LF line and then the
        // parameter's name.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(".\r\nПараметр: IdAction"))) << e.message().toStdString();
    }
    // A text that holds an integer is accepted, where the text above was refused.
    id.setValue(QStringLiteral("42"));
    EXPECT_EQ(id.value().toInt(), 42);
}
