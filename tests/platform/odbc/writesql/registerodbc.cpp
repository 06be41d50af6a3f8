/*
 * Registers the ODBC driver with the data layer while static objects are set up, then checks that
 * the registry holds it and that the test database's connection string ends with the driver's
 * name.
 */
#include "platform/data/drivers/driverregistry.h"
#include "platform/odbc/odbcdriver.h"

#include <gtest/gtest.h>

namespace {

const bool registered = (qv::odbc::OdbcDriver::registerWithDataLayer(), true);

} // namespace

TEST(OdbcRoute, TheWriteSqlTestsRunThroughTheOdbcDriver)
{
    EXPECT_TRUE(registered);
    EXPECT_TRUE(qv::data::DriverRegistry::contains(qv::data::DriverRegistry::Odbc));
    const QString cs = qvtest::database().connectionString();
    EXPECT_TRUE(cs.endsWith(QStringLiteral(";ODBC Driver=PostgreSQL Unicode"))) << cs.toStdString();
}
