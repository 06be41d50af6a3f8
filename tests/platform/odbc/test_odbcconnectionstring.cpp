/*
 * Checks how OdbcConnectionString::build turns parsed client settings and connect parameters into
 * one ODBC connection string, and that driver names that look like library files are refused. A
 * shared helper puts a fixed host, port, database, user and password over a parsed client string.
 * Each test changes one input and checks either the whole output or its fixed prefix, the PWD
 * piece and the APP suffix. Values holding separators, braces or blanks at the ends are expected
 * inside braces with each closing brace doubled, so they cannot start a new keyword.
 */
#include "platform/data/connection/connectionstring.h"
#include "platform/data/drivers/providerfactory.h"
#include "platform/odbc/odbcconnectionstring.h"

#include <gtest/gtest.h>

using namespace qv::data;
using qv::odbc::OdbcConnectionString;

namespace {

// Port 1433 is written as given for every driver, including the PostgreSQL one, as the second
// expectation in the first test shows.
ConnectParams params(const QString &clientString)
{
    ConnectParams p;
    p.settings = ConnectionString::parse(clientString);
    p.host = QStringLiteral("db.example");
    p.port = 1433;
    p.database = QStringLiteral("Space");
    p.user = QStringLiteral("editor");
    p.password = QStringLiteral("secret");
    return p;
}

} // namespace

TEST(OdbcConnectionString, MapsTheClientSettingsToTheDriversKeywords)
{
    // Provider SQLOLEDB with no driver setting picks FreeTDS and ends with an APP keyword; with
    // integrated security, Trusted_Connection=Yes takes the place of UID and PWD.
    EXPECT_EQ(OdbcConnectionString::build(params(QStringLiteral("Provider=SQLOLEDB"))),
              QStringLiteral("DRIVER={FreeTDS};SERVER=db.example;PORT=1433;DATABASE=Space;UID=editor;PWD=secret;APP=Quorvane"));
    // An explicit ODBC Driver setting names the driver, and for this driver three fixed switches
    // end the string in place of APP.
    EXPECT_EQ(OdbcConnectionString::build(params(QStringLiteral("Provider=PostgreSQL;ODBC Driver=PostgreSQL Unicode"))),
              QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.example;PORT=1433;DATABASE=Space;UID=editor;PWD=secret;"
                             "BoolsAsChar=0;CommLog=0;Debug=0"));
    EXPECT_EQ(OdbcConnectionString::build(params(QStringLiteral("Provider=SQLOLEDB;Integrated Security=SSPI"))),
              QStringLiteral("DRIVER={FreeTDS};SERVER=db.example;PORT=1433;DATABASE=Space;Trusted_Connection=Yes;APP=Quorvane"));
}

TEST(OdbcConnectionString, HostileValuesStayInsideTheirSetting)
{
    struct Case {
        const char *name;
        QString password;
        QString expected; // the PWD setting as written
    };
    // Braces appear only when a value needs them: the quotes case stays bare, while blanks at the
    // ends force braces. For a}b;c the } becomes }} and the whole value is wrapped, giving
    // {a}}b;c}.
    const Case cases[] = {
        {"semicolon adds no setting", QStringLiteral("x;DATABASE=master"), QStringLiteral("PWD={x;DATABASE=master}")},
        {"closing brace is doubled", QStringLiteral("a}b;c"), QStringLiteral("PWD={a}}b;c}")},
        {"opening brace", QStringLiteral("{x}"), QStringLiteral("PWD={{x}}}")},
        {"equals sign", QStringLiteral("a=b"), QStringLiteral("PWD={a=b}")},
        {"quotes need nothing", QStringLiteral("it's \"x\""), QStringLiteral("PWD=it's \"x\"")},
        {"blanks at the ends are kept", QStringLiteral(" pw "), QStringLiteral("PWD={ pw }")},
    };
    for (const Case &c : cases) {
        ConnectParams p = params(QStringLiteral("Provider=SQLOLEDB"));
        p.password = c.password;
        const QString built = OdbcConnectionString::build(p);
        // The PWD piece must sit between two semicolons, and the fixed prefix and APP suffix must
        // be unchanged, so the password has added no keyword of its own.
        EXPECT_TRUE(built.contains(QStringLiteral(";") + c.expected + u';')) << c.name << ": " << built.toStdString();
        EXPECT_TRUE(built.endsWith(QStringLiteral(";APP=Quorvane"))) << c.name;
        EXPECT_TRUE(built.startsWith(QStringLiteral("DRIVER={FreeTDS};SERVER=db.example;PORT=1433;DATABASE=Space;UID=editor;")))
            << c.name;
    }
    // The driver name and the host go through the same quoting as the password, so the host's
    // ;UID=sa stays inside SERVER.
    ConnectParams p = params(QStringLiteral("Provider=SQLOLEDB;ODBC Driver={Odd}Name}"));
    p.host = QStringLiteral("srv;UID=sa");
    const QString built = OdbcConnectionString::build(p);
    EXPECT_TRUE(built.startsWith(QStringLiteral("DRIVER={Odd}}Name};SERVER={srv;UID=sa};"))) << built.toStdString();
}

// A driver is named as the driver manager has it registered; one named by a file is refused, since the
// driver manager would load that file.
TEST(OdbcConnectionString, ADriverNamedByAFileIsRefused)
{
    // Names with a path separator of either kind, or ending in .so (with or without version
    // numbers, in any letter case), .dll or .dylib, are refused whether braced or not;
    // Driver.sound, with another suffix, is accepted.
    const struct {
        const char *driver;
        bool refused;
    } drivers[] = {
        {"PostgreSQL Unicode", false},
        {"{ODBC Driver 18 for SQL Server}", false},
        {"FreeTDS", false},
        {"Driver.sound", false},
        {"/tmp/libevil.so", true},
        {"{/tmp/libevil.so}", true},
        {"libtdsodbc.so", true},
        {"libtdsodbc.so.0", true},
        {"LIBX.SO.1.2", true},
        {"..\\evil.dll", true},
        {"sub/driver", true},
        {"evil.dylib", true},
    };
    for (const auto &d : drivers) {
        SCOPED_TRACE(d.driver);
        const QString driver = QString::fromUtf8(d.driver);
        ConnectParams p = params(QStringLiteral("Provider=SQLOLEDB"));
        p.settings.setValue(QStringLiteral("ODBC Driver"), driver);
        // An empty refusal text means the name is accepted; for a refused name, both build and
        // ProviderFactory::create throw DriverRefused.
        EXPECT_EQ(ProviderFactory::odbcDriverRefusal(driver).isEmpty(), !d.refused);
        if (d.refused) {
            EXPECT_THROW(OdbcConnectionString::build(p), DriverRefused);
            EXPECT_THROW(ProviderFactory::create(p.settings), DriverRefused);
        } else {
            EXPECT_NO_THROW(OdbcConnectionString::build(p));
        }
    }
}
