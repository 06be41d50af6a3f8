// The write path of the system's data windows (an EXEC text per action, the key returned through an
// OUTPUT parameter, a return code) run over the ODBC driver against the reference database, side by
// side with the libpq route: both must leave the same rows.

#include "qvtest.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/odbc/odbcdriver.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// A label used in failure messages, paired with the connection string for one route.
struct Route {
    const char *name;
    QString connectionString;
};

std::vector<Route> routes()
{
    // Registering here makes the ODBC route usable whichever test calls routes() first. Both
    // strings reach the same database; the second only adds the driver setting.
    qv::odbc::OdbcDriver::registerWithDataLayer();
    return {{"libpq", qvtest::database().connectionString()},
            {"odbc", qvtest::database().connectionString() + QStringLiteral(";ODBC Driver=PostgreSQL Unicode")}};
}

QVariant queryScalar(Connection &c, const QString &sql)
{
    Command cmd;
    cmd.setConnection(&c);
    cmd.setCommandText(sql);
    Recordset rs = cmd.open();
    return rs.count() > 0 ? rs.valueAt(0, 0) : QVariant();
}

// Runs one write text with the given parameter values and returns the command (for its outputs).
std::unique_ptr<Command> write(Connection &c, const QString &text, const QVariantMap &values)
{
    auto cmd = std::make_unique<Command>();
    cmd->setConnection(&c);
    cmd->setCommandText(text);
    // Sets each given value on the parameter of the same name parsed from the text.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        cmd->parameters().paramByName(it.key())->setValue(it.value());
    cmd->executeNoRecords();
    return cmd;
}

} // namespace

TEST(OdbcWrites, InsertUpdateDeleteThroughWriteProceduresOnBothRoutes)
{
    // The last argument picks the action (0 for insert, 1 for update, 2 for delete, as the three
    // texts are used below); only the insert marks the key OUTPUT, so the new key comes back in
    // IdMenuParam.
    const QString insert = QStringLiteral("EXEC st_APP_MenuParams :IdMenuParam OUTPUT , :ParamName, :ParamValue, 0");
    const QString update = QStringLiteral("EXEC st_APP_MenuParams :IdMenuParam, :ParamName, :ParamValue, 1");
    const QString remove = QStringLiteral("EXEC st_APP_MenuParams :IdMenuParam, :ParamName, :ParamValue, 2");
    for (const Route &route : routes()) {
        Connection c;
        c.setConnectionString(route.connectionString);
        c.open();
        // Putting the route's label in the parameter name keeps the two routes' rows apart.
        const QString name = QStringLiteral("Параметр %1").arg(QLatin1String(route.name));

        // The key goes in as null and is filled in by the procedure; the single quotes inside the
        // value must come back unchanged.
        auto ins = write(c, insert, {{QStringLiteral("IdMenuParam"), qv::nullVariant()},
                                     {QStringLiteral("ParamName"), name},
                                     {QStringLiteral("ParamValue"), QStringLiteral("значение 'в кавычках'")}});
        const QVariant id = ins->parameters().paramByName(u"IdMenuParam")->value();
        ASSERT_FALSE(qv::isNullOrEmpty(id)) << route.name;
        EXPECT_EQ(queryScalar(c, QStringLiteral("select ParamValue from APP_MenuParams where IdMenuParam = %1").arg(id.toInt())).toString(),
                  QStringLiteral("значение 'в кавычках'"))
            << route.name;

        write(c, update, {{QStringLiteral("IdMenuParam"), id}, {QStringLiteral("ParamName"), name},
                          {QStringLiteral("ParamValue"), QStringLiteral("новое")}});
        EXPECT_EQ(queryScalar(c, QStringLiteral("select ParamValue from APP_MenuParams where IdMenuParam = %1").arg(id.toInt())).toString(),
                  QStringLiteral("новое"))
            << route.name;

        // An update of a row that is not there is refused by the procedure with its own text.
        try {
            // Key -1 matches no row, so the procedure raises its own message. ADD_FAILURE does not
            // stop the test, so the delete below still runs even when no error comes.
            write(c, update, {{QStringLiteral("IdMenuParam"), -1}, {QStringLiteral("ParamName"), name},
                              {QStringLiteral("ParamValue"), QStringLiteral("x")}});
            ADD_FAILURE() << route.name << ": no error";
        } catch (const ServerError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не найдена запись \"Параметр меню\" с кодом -1")))
                << route.name << ": " << e.message().toStdString();
        }

        write(c, remove, {{QStringLiteral("IdMenuParam"), id}, {QStringLiteral("ParamName"), name},
                          {QStringLiteral("ParamValue"), QStringLiteral("новое")}});
        // Counting by the key shows the row is gone before the next route runs.
        EXPECT_EQ(queryScalar(c, QStringLiteral("select count(*) from APP_MenuParams where IdMenuParam = %1").arg(id.toInt())).toInt(), 0)
            << route.name;
    }
}

TEST(OdbcWrites, BinaryValuesNullsAndReturnCodes)
{
    // A 70000-byte value computed from each index, so any lost, cut or reordered part would fail
    // the byte-for-byte comparison below.
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 31) ^ (i >> 8));
    for (const Route &route : routes()) {
        Connection c;
        c.setConnectionString(route.connectionString);
        c.open();
        Command cmd;
        cmd.setConnection(&c);
        // This command is a stored procedure whose parameters are added by hand, return value
        // first, instead of being parsed from a text; the input-output key starts out null.
        cmd.setCommandType(CommandType::StoredProc);
        cmd.setCommandText(QStringLiteral("sp_APP_Icons"));
        cmd.parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
        cmd.parameters().add(QStringLiteral("@IdIcon"), FieldType::Integer, ParameterDirection::InputOutput, 0,
                             qv::nullVariant());
        cmd.parameters().add(QStringLiteral("@IconValue"), FieldType::Blob, ParameterDirection::Input, 0, picture);
        cmd.parameters().add(QStringLiteral("@IdGroup"), FieldType::Integer, ParameterDirection::Input, 0, qv::nullVariant());
        cmd.parameters().add(QStringLiteral("@Action"), FieldType::Integer, ParameterDirection::Input, 0, 0);
        // After the call, @IdIcon holds the new key and @RETURN_VALUE holds the procedure's return
        // code, which must be 0.
        cmd.executeNoRecords();
        const QVariant id = cmd.parameters().paramByName(u"@IdIcon")->value();
        ASSERT_FALSE(qv::isNullOrEmpty(id)) << route.name;
        EXPECT_EQ(cmd.parameters().paramByName(u"@RETURN_VALUE")->value().toInt(), 0) << route.name;

        Command read;
        read.setConnection(&c);
        // Reading back by key compares the picture byte for byte and checks that the null IdGroup
        // stayed null.
        read.setCommandText(QStringLiteral("select IconValue, IdGroup from APP_Icons where IdIcon = :Id"));
        read.parameters().paramByName(u"Id")->setValue(id);
        Recordset rs = read.open();
        ASSERT_EQ(rs.count(), 1) << route.name;
        EXPECT_EQ(rs.valueAt(0, 0).toByteArray(), picture) << route.name;
        EXPECT_TRUE(qv::isNull(rs.valueAt(0, 1))) << route.name;
        // Removes the row this route inserted before the next route runs.
        c.execute(QStringLiteral("delete from APP_Icons where IdIcon = %1").arg(id.toInt()));
    }
}
